// The properties the fuzz targets hold the library to, as plain functions so
// that the fuzzers and the regression test replaying their findings share
// them. Each returns the empty text when every property holds, otherwise a
// line saying which one broke.
#pragma once

#include <string>
#include <string_view>

#include "network/network_tables.h"

namespace gatesim::fuzz {

// Loads `bytes` as a description into fresh tables, checks the tables and
// dumps them as JSON.
std::string CheckDescription(std::string_view bytes);

// Splits `bytes` into a description, a vector text and a script of steps
// (load, run, evaluate once, dump) carried out on one set of tables, and
// checks the tables and the output after every step. The description and the
// vector text each run up to a backslash followed by any other byte (two
// backslashes stand for one); every byte after them is one step, its value
// modulo 4 choosing which. A run step whose upper bits are not 0 runs the
// vector text repeated to more than two blocks of 64 vectors, with undefined
// characters at a rate (0.1% to 50%) or in a column that the bits choose.
// Every run compares the compiled engine with the literal run: bytes, passes
// and gate evaluations, tables.
std::string CheckSession(std::string_view bytes);

// What every set of tables must look like, whatever was loaded or run:
// listed names are signals, values are -1, 0 or 1, and every record holds
// "typ" and otherwise only the roles "in" and "out".
std::string CheckTables(const NetworkTables& tables);

}  // namespace gatesim::fuzz
