// The faults of a loaded network: the full list of stem and branch faults,
// the collapsed list (one fault per class of faults that no vector file can
// tell apart), and a fault list read from text. docs/faults.md says which
// equivalences are used and why each holds under the evaluation's rules.
//
// A caller may rely on:
// - the full list holds, per signal name in byte order, NAME/0 and NAME/1,
//   then the branch faults NAME/0@G and NAME/1@G for each gate G that reads
//   it, in list order, where the name has more than one reader (gates of a
//   known type, and the output line when the name is in OutputNames);
// - signal names are those that InputNames, OutputNames or a gate of a
//   known type name;
// - the collapsed list is a sublist of the full list, in the same order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "faults/fault.h"
#include "network/network_tables.h"

namespace gatesim {

std::vector<Fault> FullFaultList(const NetworkTables& tables);

// Per fault of `faults`, the index of the first fault of `faults` that is
// equivalent to it (itself when none before it is).
std::vector<std::size_t> EquivalentFaults(const NetworkTables& tables,
                                          const std::vector<Fault>& faults);

// The faults of FullFaultList() that are first of their class.
std::vector<Fault> CollapsedFaultList(const NetworkTables& tables);

// Empty when `fault` names a site of the tables, else why not, naming the
// signal as messages do ("no signal 'Q' in the network").
std::string FaultSiteProblem(const NetworkTables& tables, const Fault& fault);

struct FaultListError {
  std::size_t line = 0;  // from 1
  std::string reason;
};

// One fault per line, in the forms ParseFault() reads (fault.h): "\n" ends a
// line; a UTF-8 byte order mark at the start, and blanks, tabs and CRs at a
// line's end (after the fault's digits) are passed over, and so are lines
// left empty; nothing else is trimmed, since names may hold blanks. Returns
// false at the first line that is no fault of the tables, with `error` set
// (the reason names the line or the signal, quoted as messages quote them).
bool ReadFaultList(std::string_view text, const NetworkTables& tables, std::vector<Fault>& faults,
                   FaultListError& error);

}  // namespace gatesim
