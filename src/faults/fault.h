// A stuck-at fault and its written form. A stem fault NAME/0 or NAME/1 holds
// the signal at that value at every moment, for every reader; a branch fault
// NAME/0@G or NAME/1@G holds it only where gate G (numbered from 1 in
// GateList order, as --explain numbers gates) reads it. docs/faults.md
// gives the rules.
//
// A caller may rely on: ParseFault(ShownFaultName(f)) == f for every fault,
// and ParseFault(FaultName(f)) == f for every fault whose name does not
// start with a single quote; a name may hold any bytes, '/' and '@'
// included, since a fault is read from the right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/network_tables.h"

namespace gatesim {

struct Fault {
  std::string signal;
  LogicValue stuck = 0;    // 0 or 1
  std::uint32_t gate = 0;  // a branch fault's gate, from 1; 0 for a stem fault
  bool operator==(const Fault&) const = default;
};

// "NAME/0", "NAME/1@7", the name's bytes as they are.
std::string FaultName(const Fault& fault);

// FaultName() where the name prints as itself; else the name between single
// quotes, escaped as messages show names (io/quoting.h: 'A\xffB'/0,
// 'x\\y'/1@3), also when it starts with a single quote. Distinct faults
// give distinct texts, all valid UTF-8 without control characters.
std::string ShownFaultName(const Fault& fault);

// The fault a line names, or nothing when it is not of the form above (the
// value not 0 or 1, the gate not a number from 1 to 2^32 - 1 in plain digits).
// A name that starts with a single quote is read as ShownFaultName() writes
// it when it is a whole quoted name with valid escapes, and as its bytes
// otherwise.
std::optional<Fault> ParseFault(std::string_view text);

}  // namespace gatesim
