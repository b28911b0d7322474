// The command line of `gatesim`: an ordered list of actions, each doing what
// the window's matching button does, checked as a whole before any runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gatesim {

struct Action {
  enum class Kind {
    kLoad,
    kOutput,
    kExpect,
    kVcd,
    kRun,
    kDump,
    kImport,             // file: a circuit in the format that kFormat chose last
    kFormat,             // file: "bench", "aiger", "blif" or "auto" for the imports after it
    kCount,              // file: the number of vectors the random writes after it write
    kSeed,               // file: the seed of the random writes after it
    kRandomVectors,      // file: where to write random vectors for the current inputs
    kExhaustiveVectors,  // file: where to write every vector of the current inputs
    kTest,               // file: a test table whose rows run and are checked
    kReference,          // file: the network the tests after it compare with ('' for none)
    kReferenceFormat,    // file: "description", "bench", "aiger", "blif" or "auto"
    kTestAll,            // file empty: every value of the inputs shared with the reference
    kTestRandom,         // file: the number of random rows to compare with the reference
    kFaults,             // file: the fault report of the runs after it ('' for none)
    kFaultsFormat,       // file: "json" or "text", the form of the reports after it
    kFaultList,          // file: the faults of the runs after it ('' for the full list)
    kFaultShard,         // file: "K/N", the share of the fault list the runs after it take
  };
  Kind kind;
  std::string file;  // empty for kDump, kTestAll; empty for kExpect, kVcd, kReference turns
                     // that off
};

inline constexpr const char* kDefaultFormat = "auto";
// A reference network in this format is a description, not an import.
inline constexpr const char* kDescriptionFormat = "description";
inline constexpr std::uint64_t kDefaultVectorCount = 1000;
inline constexpr std::uint64_t kDefaultSeed = 1;
inline constexpr const char* kDefaultFaultsFormat = "json";

// "K/N" with K < N, both whole numbers, N at least 1; false otherwise.
bool ParseFaultShard(const std::string& text, std::uint64_t& index, std::uint64_t& count);

struct CommandLine {
  bool quiet = false;
  bool warnings = false;                // lint every description that is loaded
  bool explain = false;                 // tell why outputs stay undefined
  bool stats = false;                   // a summary of every run on standard error
  std::string report;                   // where the tests' report goes; empty: none
  std::string report_format = "junit";  // or "json"
  std::vector<Action> actions;
};

// Either the actions to carry out, or what to print and the exit status
// (help, version, or a usage error with exit status 2).
struct ParseOutcome {
  std::optional<CommandLine> command;
  std::string message;
  bool message_is_error = false;
  int exit_status = 0;
};

ParseOutcome ParseCommandLine(int argc, const char* const* argv);

// The long option of an action, such as "--test".
const char* ActionOptionName(Action::Kind kind);

// `text` as a whole number without sign that fits in 64 bits; false when it
// is not one.
bool ParseWholeNumber(const std::string& text, std::uint64_t& value);

}  // namespace gatesim
