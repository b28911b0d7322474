// Every action and setting of the command `gatesim`, declared once: its
// option names, the kind of value it takes and how that value is checked
// and parsed (once, into the typed fields of Action), which actions a
// setting applies to, the role of the file it reads, and its help line.
// The parser, the help, the checks of a command line and the walk over the
// files a command reads and writes all read this table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault_run.h"

namespace gatesim {

struct Action {
  enum class Kind {
    kLoad,
    kOutput,
    kExpect,
    kVcd,
    kRun,
    kDump,
    kImport,
    kFormat,
    kCount,
    kSeed,
    kRandomVectors,
    kExhaustiveVectors,
    kTest,
    kReference,
    kReferenceFormat,
    kTestAll,
    kTestRandom,
    kProve,
    kCounterexample,
    kProveLimit,
    kFaults,
    kFaultsFormat,
    kFaultList,
    kFaultShard,
  };
  Kind kind;
  std::string file;  // the value as given ("" for a flag; "" turns some settings off)
  // The value parsed: --count, --seed, --test-random and --prove-limit take
  // `number`, --fault-shard `shard`.
  std::uint64_t number = 0;
  FaultShard shard = {};
};

enum class ValueKind {
  kNone,    // a flag
  kFile,    // FILE: shown quoted as a file name
  kNumber,  // N: a whole number
  kName,    // NAME: one of a few words
  kShard,   // K/N
};

struct ActionEntry {
  Action::Kind kind;
  const char* names;  // "-l,--load": the short name first, if any
  ValueKind value;
  const char* help;
  // A setting changes what the actions after it do; it reads and writes
  // nothing itself.
  bool setting = false;
  // For a setting: the actions it applies to, always named in a message
  // about it, then those named only when the command has them, and what a
  // setting after the last of them applies to ("no run").
  std::vector<Action::Kind> applies_to = {};
  std::vector<Action::Kind> also_to = {};
  const char* applies_to_none = "";
  // The role in which an action reads its file ("description"), or "".
  const char* read_role = "";
  // Whether "-" stands for standard input or output.
  bool takes_stdio = false;
  // Checks `action.file` and fills in the typed value; a usage message, or
  // "" when it is fine. nullptr: any value.
  std::string (*parse)(Action& action) = nullptr;
};

// Every action and setting, in the order --help lists them.
const std::vector<ActionEntry>& ActionTable();
const ActionEntry& SpecOf(Action::Kind kind);

// The long option of an action, such as "--test".
const char* ActionOptionName(Action::Kind kind);

inline bool IsTest(Action::Kind kind) {
  return kind == Action::Kind::kTest || kind == Action::Kind::kTestAll ||
         kind == Action::Kind::kTestRandom;
}

inline constexpr const char* kDefaultFormat = "auto";
// A reference network in this format is a description, not an import.
inline constexpr const char* kDescriptionFormat = "description";
inline constexpr std::uint64_t kDefaultVectorCount = 1000;
inline constexpr std::uint64_t kDefaultSeed = 1;
inline constexpr const char* kDefaultFaultsFormat = "json";
inline constexpr const char* kDefaultOutputFile = "Vystup.txt";

}  // namespace gatesim
