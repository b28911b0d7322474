// Whether two networks give the same outputs on every row of 0 and 1 over
// the primary inputs they share, proved rather than sampled: both go into
// one and-inverter graph, SAT sweeping merges what is equal, the solver
// decides each output pair that is left. A difference comes back as
// counterexample rows widened to cubes (`*` where an input does not
// matter), each simulated with the engine before it is reported, and the
// gates of the network that best explain it.
//
// A caller may rely on:
// - the networks are compared as a made table compares them (--test-all):
//   every output of the reference with the network's output of the same
//   name, an undefined output differing from a defined one, the inputs
//   that are no shared primary input left undefined;
// - a network whose outputs may depend on earlier rows is refused
//   (`refused` names the network and the gate), nothing else is done;
// - kEquivalent only when every output pair was proved equal, and the
//   engine agrees on random rows; kDiffers only with counterexamples on
//   which the engine shows the difference in every row it ran; else
//   kUndecided (a limit or a stop);
// - the tables keep their structure; their values are left as the last
//   rows the engine ran leave them.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/network_tables.h"
#include "prove/suspects.h"
#include "tables/table_check.h"

namespace gatesim::prove {

inline constexpr std::int64_t kDefaultConflictLimit = 100000;
// A counterexample row repeats over at most this many inputs, as a test
// table row may.
inline constexpr std::size_t kMostFreeInputs = 20;

enum class Verdict { kEquivalent, kDiffers, kUndecided };

struct ProofSetup {
  NetworkTables* network = nullptr;
  NetworkTables* reference = nullptr;
  std::vector<std::string> inputs;  // the shared primary inputs, in column order
  // The most conflicts one output pair may take (negative: no limit).
  std::int64_t conflict_limit = kDefaultConflictLimit;
  std::uint64_t seed = 1;
  const volatile std::sig_atomic_t* stop = nullptr;
  // Told the engine's verdict on each counterexample's example row.
  std::function<void(const TestTable&, const RowVerdict&)> example;
};

struct CounterexampleRow {
  std::vector<std::int8_t> values;  // per input: 0, 1, or -1 for `*`
  std::string output;               // an output that differs in its example row
  std::vector<bool> example;        // one row of it, the one the message shows
};

struct ProofResult {
  Verdict verdict = Verdict::kUndecided;
  std::size_t outputs = 0;        // compared
  std::size_t proved_equal = 0;   // of them
  std::size_t differing = 0;      // of them
  std::vector<std::string> open;  // outputs the limit left open
  std::vector<CounterexampleRow> counterexamples;
  std::vector<Suspect> suspects;
  std::uint64_t engine_rows = 0;  // rows the engine ran to confirm the verdict
  std::uint64_t solver_calls = 0;
  std::uint64_t merges = 0;
  bool stopped = false;
};

struct ProofError {
  bool refused = false;  // out of scope (else: the engine disagreed with the proof)
  bool in_reference = false;
  std::string message;
};

std::optional<ProofError> Prove(const ProofSetup& setup, ProofResult& result);

}  // namespace gatesim::prove
