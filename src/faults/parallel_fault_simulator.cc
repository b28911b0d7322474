#include "faults/parallel_fault_simulator.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "faults/fault_groups.h"
#include "faults/fault_lanes.h"
#include "faults/pattern_faults.h"
#include "network/driving_order.h"
#include "simulation/logic_text.h"

namespace gatesim {
namespace {

using fault_lanes::FaultGroups;
using fault_lanes::kGroupLanes;
using fault_lanes::PatternFaults;

// The file a chunk of vectors at a time: stretches of 0/1 vectors by
// patterns where the network allows, the others by parallel faults.
class Simulation {
 public:
  // `result` holds an outcome per fault already.
  Simulation(NetworkTables& tables, const std::vector<Fault>& faults, FaultSimulationResult& result)
      : lanes_(fault_lanes::BuildFaultLanes(tables, faults)),
        result_(result),
        groups_(lanes_, result_.outcomes) {
    if (PatternFaults::Apply(lanes_.network, InDrivingOrder(tables))) {
      patterns_.emplace(lanes_, result_.outcomes);
    }
    // With patterns the groups are built when a vector needs them.
    groups_stale_ = patterns_.has_value();
    if (!groups_stale_) groups_.Start({});
  }

  void Run(TextInput& in, const FaultSimulationOptions& options) {
    progress_ = &options.progress;
    stop_ = options.stop;
    told_ = std::chrono::steady_clock::now();
    in.StopWhen(options.stop);
    const std::size_t chunk = std::max<std::size_t>(options.chunk_vectors, 1);
    while (!in.AtEnd()) {
      const std::size_t count = ReadChunk(in, chunk);
      if (options.stop && *options.stop) {
        result_.stopped = true;
        return;
      }
      if (!RunChunk(count)) return;
      result_.vectors += count;
      Tell(result_.vectors);
    }
  }

 private:
  // Up to `most` vectors into `inputs_`, each marked in `defined_` when
  // every character is 0 or 1; returns how many.
  std::size_t ReadChunk(TextInput& in, std::size_t most) {
    const std::size_t inputs = lanes_.network.input_signals.size();
    inputs_.clear();
    defined_.clear();
    while (defined_.size() < most && !in.AtEnd()) {
      int c = in.Get();
      bool all_defined = true;
      for (std::size_t i = 0; i < inputs; ++i) {
        const std::int8_t value =
            c == kEndOfFile ? kUndefined : ValueOfCharacter(static_cast<unsigned char>(c));
        all_defined = all_defined && value != kUndefined;
        inputs_.push_back(value);
        c = in.Get();
      }
      defined_.push_back(all_defined);
    }
    return defined_.size();
  }

  // Stretches of 0/1 vectors by patterns, the others by parallel faults;
  // false once stopped.
  bool RunChunk(std::size_t count) {
    const std::size_t inputs = lanes_.network.input_signals.size();
    auto by_patterns = [&](std::size_t k) { return patterns_ && defined_[k]; };
    for (std::size_t first = 0; first < count;) {
      std::size_t end = first;
      const bool patterns = by_patterns(first);
      while (end < count && by_patterns(end) == patterns) ++end;
      const std::int8_t* vectors = inputs_.data() + first * inputs;
      if (patterns) {
        RunPatternStretch(vectors, end - first, result_.vectors + first);
        result_.pattern_vectors += end - first;
      } else {
        if (groups_stale_) groups_.Start(last_vector_);
        groups_stale_ = false;
        groups_.RunStretch(vectors, end - first, result_.vectors + first,
                           [this](std::uint64_t vectors) { return Pause(vectors); });
      }
      first = end;
      if (stopping_) {
        result_.vectors = stopped_at_;
        result_.stopped = true;
        return false;
      }
    }
    return true;
  }

  // `count` vectors after the first `before` of the file, by patterns.
  void RunPatternStretch(const std::int8_t* vectors, std::size_t count, std::uint64_t before) {
    const std::size_t inputs = lanes_.network.input_signals.size();
    for (std::size_t first = 0; first < count; first += kGroupLanes) {
      patterns_->RunBlock(vectors + first * inputs, std::min(kGroupLanes, count - first),
                          before + first + 1);
      if (Pause(before + std::min(count, first + kGroupLanes))) return;
    }
    last_vector_.assign(vectors + (count - 1) * inputs, vectors + count * inputs);
    groups_stale_ = true;
  }

  // Between blocks: tells the progress, and true once stopped.
  bool Pause(std::uint64_t vectors) {
    Tell(vectors);
    return StopAt(vectors);
  }

  // Tells the progress sink how far the simulation is, at most every
  // tenth of a second; `vectors` have been read.
  void Tell(std::uint64_t vectors) {
    if (!*progress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - told_ < std::chrono::milliseconds(100)) return;
    told_ = now;
    FaultSimulationProgress progress;
    for (const FaultOutcome& outcome : result_.outcomes) {
      if (outcome.status == FaultStatus::kDetected) ++progress.faults_detected;
    }
    progress.faults_done = progress.faults_detected;
    progress.vectors = vectors;
    (*progress_)(progress);
  }

  // A signal stops the simulation within a few vectors, not a chunk: c6288
  // with undefined characters takes seconds per chunk. True once stopped,
  // with the vectors whose outcomes are in.
  bool StopAt(std::uint64_t vectors) {
    if (!stopping_ && stop_ && *stop_) {
      stopping_ = true;
      stopped_at_ = vectors;
    }
    return stopping_;
  }

  fault_lanes::FaultLanes lanes_;
  FaultSimulationResult& result_;
  FaultGroups groups_;
  std::optional<PatternFaults> patterns_;
  bool groups_stale_ = false;  // vectors went by patterns since the groups ran
  std::vector<std::int8_t> last_vector_;
  std::vector<std::int8_t> inputs_;  // the chunk's vectors, a value per input name
  std::vector<bool> defined_;        // per vector of the chunk: every character 0 or 1
  const std::function<void(const FaultSimulationProgress&)>* progress_ = nullptr;
  std::chrono::steady_clock::time_point told_;
  const volatile std::sig_atomic_t* stop_ = nullptr;
  bool stopping_ = false;
  std::uint64_t stopped_at_ = 0;  // once stopping: the vectors simulated
};

}  // namespace

FaultSimulationResult SimulateFaults(NetworkTables& tables, TextInput& in,
                                     const std::vector<Fault>& faults,
                                     const FaultSimulationOptions& options) {
  FaultSimulationResult result;
  result.outcomes.assign(faults.size(), {});
  Simulation simulation(tables, faults, result);
  simulation.Run(in, options);
  return result;
}

}  // namespace gatesim
