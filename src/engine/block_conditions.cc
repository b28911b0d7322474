/*
 * Walks the gates once in list order to predict, from the starting values alone, which of them can
 * run in a block, then answers two questions about list order from that record. FindLiveGates has
 * to come first and on the same network, since both questions compare a reader's index with the
 * last live driver it stored. No gate is evaluated here and the values are left unchanged.
 */
#include "engine/block_conditions.h"

namespace gatesim {
namespace {

// Calls visit(reader, signal, last live driver) for every input of every
// gate whose signal some live gate drives.
template <typename Visit>
bool AnyDrivenRead(const CompiledNetwork& net, const Liveness& liveness, Visit visit) {
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    for (std::uint32_t p = net.pin_begin[g]; p < net.out_begin[g]; ++p) {
      const std::uint32_t signal = net.pins[p];
      const std::uint32_t driver = liveness.last_live_driver[signal];
      // kNoGate is the largest index, so without this test an undriven signal would look driven by
      // a later gate.
      if (driver != kNoGate && visit(static_cast<std::uint32_t>(g), signal, driver)) return true;
    }
  }
  return false;
}

}  // namespace

Liveness FindLiveGates(const CompiledNetwork& net, const std::vector<std::int8_t>& values) {
  const std::size_t signals = net.signal_count();
  Liveness found{std::vector<bool>(net.gate_count()),
                 std::vector<bool>(signals),
                 std::vector<bool>(signals),
                 std::vector<bool>(signals),
                 std::vector<std::uint32_t>(signals, kNoGate),
                 std::vector<std::uint32_t>(signals),
                 std::vector<bool>(signals)};
  for (std::size_t s = 0; s < signals; ++s) found.defined[s] = values[s] != kUndefined;
  for (std::uint32_t s : net.input_signals) {
    found.defined[s] = found.dynamic[s] = found.is_input[s] = true;
  }
  for (std::size_t g = 0; g < net.gate_count(); ++g) {
    bool ready = true;
    for (std::uint32_t p = net.pin_begin[g]; p < net.out_begin[g]; ++p) {
      // No early exit: a gate that stays dead must still mark the signals it reads.
      if (!found.defined[net.pins[p]]) ready = false;
      if (found.last_live_driver[net.pins[p]] == kNoGate)
        found.read_from_vector[net.pins[p]] = true;
    }
    // There is no second pass: if gate 0 reads an undefined signal that gate 1 drives, gate 0
    // stays dead.
    if (!ready) continue;
    found.live[g] = true;
    for (std::uint32_t p = net.out_begin[g]; p < net.pin_begin[g + 1]; ++p) {
      found.defined[net.pins[p]] = found.dynamic[net.pins[p]] = true;
      found.last_live_driver[net.pins[p]] = static_cast<std::uint32_t>(g);
      ++found.live_drivers[net.pins[p]];
    }
  }
  return found;
}

// An input name is set afresh by every vector, so a reader before its driver
// saw this vector's value; anything else would be the last vector's.
bool HasStaleRead(const CompiledNetwork& net, const Liveness& liveness) {
  return AnyDrivenRead(net, liveness,
                       [&](std::uint32_t reader, std::uint32_t signal, std::uint32_t driver) {
                         // Dead readers count too, because the value a later driver leaves behind
                         // can make them ready for the next vector.
                         return driver > reader && !liveness.is_input[signal];
                       });
}

bool ReadsInputNameBeforeLiveDriver(const CompiledNetwork& net, const Liveness& liveness) {
  return AnyDrivenRead(
      net, liveness, [&](std::uint32_t reader, std::uint32_t signal, std::uint32_t driver) {
        return driver > reader && liveness.is_input[signal] && liveness.live[reader];
      });
}

}  // namespace gatesim
