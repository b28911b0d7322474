/*
 * Ranks gates by flipping the result of one at a time in simulation and seeing which failing rows
 * come right. FindSuspects() simulates both networks on the same rows, FindMismatch() collects
 * what differs, SplitCones() picks the gates to try, Weigh() scores them and Better() orders the
 * scores. When no defined output differs there is nothing to flip for, and UndefinedRoots()
 * supplies the gates instead. Row sets are bit masks throughout, 64 rows to a word.
 */
#include "prove/suspects.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "prove/word_simulation.h"

namespace gatesim::prove {
namespace {

constexpr std::uint32_t kNoGate = 0xffffffffU;

// local and kind_fits are judged only for a gate that explains all failing rows; for others they
// stay false.
struct Score {
  std::uint32_t gate = 0;  // compiled index
  bool explains_all = false;
  bool kind_fits = false;
  bool local = false;
  std::uint64_t explained = 0;
  std::uint64_t evidence = 0;
};

// The first field that differs decides, so a gate whose kind fits beats one with more evidence.
// The gate index comes last and is unique, which makes the order the same on each run.
bool Better(const Score& a, const Score& b) {
  if (a.explains_all != b.explains_all) return a.explains_all;
  if (a.kind_fits != b.kind_fits) return a.kind_fits;
  if (a.local != b.local) return a.local;
  if (a.explained != b.explained) return a.explained > b.explained;
  if (a.evidence != b.evidence) return a.evidence > b.evidence;
  return a.gate < b.gate;
}

std::uint64_t Count(const std::vector<std::uint64_t>& words) {
  std::uint64_t count = 0;
  for (std::uint64_t word : words) count += static_cast<std::uint64_t>(std::popcount(word));
  return count;
}

// Maps each signal to the gate that drives it, or kNoGate, as for a primary input. A gate's pins
// lie in one run, inputs first: with pin_begin[g] 4, out_begin[g] 6 and pin_begin[g + 1] 7, pins 4
// and 5 are read and pin 6 is driven.
std::vector<std::uint32_t> Drivers(const CompiledNetwork& network) {
  std::vector<std::uint32_t> driver(network.signal_count(), kNoGate);
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    for (std::uint32_t p = network.out_begin[g]; p < network.pin_begin[g + 1]; ++p) {
      driver[network.pins[p]] = g;
    }
  }
  return driver;
}

// The gates whose results reach any of `signals`, by compiled index.
std::vector<std::uint32_t> Cone(const CompiledNetwork& network,
                                const std::vector<std::uint32_t>& driver,
                                std::vector<std::uint32_t> signals) {
  std::vector<bool> seen(network.gate_count(), false);
  std::vector<std::uint32_t> gates;
  while (!signals.empty()) {
    const std::uint32_t g = driver[signals.back()];
    signals.pop_back();
    // Marking gates as seen also ends the walk when gates form a loop.
    if (g == kNoGate || seen[g]) continue;
    seen[g] = true;
    gates.push_back(g);
    for (std::uint32_t p = network.pin_begin[g]; p < network.out_begin[g]; ++p) {
      signals.push_back(network.pins[p]);
    }
  }
  std::sort(gates.begin(), gates.end());
  return gates;
}

// Whether the required results (per input combination, 0 or 1) are those
// of one of the gate kinds on `k` inputs.
bool KindFits(const std::unordered_map<std::uint64_t, bool>& required, std::size_t k) {
  // Only combinations that occurred are checked, so few rows can fit several kinds. With two
  // inputs, 00 to 0, 01 to 1 and 11 to 1 rules out and (01 would give 0) but fits or.
  auto fits = [&](auto function) {
    return std::all_of(required.begin(), required.end(),
                       [&](const auto& entry) { return function(entry.first) == entry.second; });
  };
  // Shifting a 64-bit value by 64 is undefined, hence the separate case.
  const std::uint64_t all = k >= 64 ? ~0ULL : (1ULL << k) - 1;
  auto parity = [](std::uint64_t x) { return (std::popcount(x) & 1) != 0; };
  return fits([&](std::uint64_t x) { return x == all; }) ||
         fits([&](std::uint64_t x) { return x != all; }) ||
         fits([&](std::uint64_t x) { return x != 0; }) ||
         fits([&](std::uint64_t x) { return x == 0; }) ||
         fits([&](std::uint64_t x) { return parity(x); }) ||
         fits([&](std::uint64_t x) { return !parity(x); });
}

// Rows where the gate must keep its result (`keep`) or take the other one
// (`invert`): consistent when its inputs' values decide which.
void JudgeLocally(const CompiledNetwork& network, const WordSimulation& simulation,
                  const std::vector<std::uint64_t>& invert, const std::vector<std::uint64_t>& keep,
                  Score& score) {
  const std::uint32_t g = score.gate;
  const std::size_t k = network.out_begin[g] - network.pin_begin[g];
  // The key holds one bit per input; a wider gate keeps local and kind_fits false.
  if (k > 63) return;
  const std::uint64_t* result = simulation.Result(g);
  std::unordered_map<std::uint64_t, bool> required;
  for (std::size_t w = 0; w < simulation.words(); ++w) {
    // Visits the set bits from the lowest up; rows & (rows - 1) clears the one just handled.
    for (std::uint64_t rows = invert[w] | keep[w]; rows != 0; rows &= rows - 1) {
      const int bit = std::countr_zero(rows);
      std::uint64_t key = 0;
      // Packs the row's input values into a number, input i at bit i: inputs 1, 0, 1 give key 5.
      for (std::size_t i = 0; i < k; ++i) {
        const std::uint32_t s = network.pins[network.pin_begin[g] + i];
        key |= ((simulation.Values(s)[w] >> bit) & 1U) << i;
      }
      // The value the gate ought to have: its simulated result, flipped in rows of invert and
      // unchanged in rows of keep.
      const bool value = (((result[w] >> bit) & 1U) != 0) != (((invert[w] >> bit) & 1U) != 0);
      auto [entry, added] = required.emplace(key, value);
      // Two rows with equal inputs need different results, so no function of these inputs can be
      // right; both flags stay false.
      if (!added && entry->second != value) return;
    }
  }
  score.local = true;
  score.kind_fits = KindFits(required, k);
}

}  // namespace

namespace {

struct Mismatch {
  std::vector<std::uint64_t> failing;       // rows where a defined output differs
  std::vector<std::uint32_t> failing_outs;  // network signals of such outputs
  std::vector<std::uint32_t> undefined;     // network signals defined in one network only
};

Mismatch FindMismatch(const SuspectSearch& search, const WordSimulation& net,
                      const WordSimulation& ref) {
  Mismatch found{std::vector<std::uint64_t>(net.words(), 0), {}, {}};
  for (auto [n, r] : search.outputs) {
    // An output undefined on either side has no values to compare and adds no failing row; it is
    // noted only when exactly one side defines it.
    if (net.Defined(n) != ref.Defined(r)) found.undefined.push_back(n);
    if (!net.Defined(n) || !ref.Defined(r)) continue;
    std::uint64_t any = 0;
    for (std::size_t w = 0; w < net.words(); ++w) {
      const std::uint64_t diff = net.Values(n)[w] ^ ref.Values(r)[w];
      // failing gathers rows over all outputs, while any tells whether this one output differs at
      // all.
      found.failing[w] |= diff, any |= diff;
    }
    if (any != 0) found.failing_outs.push_back(n);
  }
  return found;
}

// The rows where some compared output differs, as the simulation stands.
std::vector<std::uint64_t> Differing(const SuspectSearch& search, const WordSimulation& net,
                                     const WordSimulation& ref) {
  std::vector<std::uint64_t> rows(net.words(), 0);
  for (auto [n, r] : search.outputs) {
    if (!net.Defined(n) || !ref.Defined(r)) continue;
    for (std::size_t w = 0; w < net.words(); ++w) rows[w] |= net.Values(n)[w] ^ ref.Values(r)[w];
  }
  return rows;
}

// Scores gate g by simulating with its result inverted in all rows at once. The rows that change
// between right and wrong show where the result has to flip and where it has to stay. The gate
// must have a result, since it is copied through the pointer.
Score Weigh(const SuspectSearch& search, WordSimulation& net, const WordSimulation& ref,
            const std::vector<std::uint64_t>& failing, std::uint32_t g) {
  Score score;
  score.gate = g;
  const std::uint64_t* result = net.Result(g);
  std::vector<std::uint64_t> inverted(result, result + net.words());
  for (std::uint64_t& word : inverted) word = ~word;
  std::vector<std::uint64_t> invert(net.words()), keep(net.words());
  net.Replaced(g, inverted, [&](const WordSimulation& changed) {
    const std::vector<std::uint64_t> after = Differing(search, changed, ref);
    for (std::size_t w = 0; w < net.words(); ++w) {
      // With failing 0110 and after 1100, invert is 0010 (wrong before, right now) and keep is
      // 1000 (right before, wrong now). Row 2 stays wrong and counts for neither, so explained is
      // 1, evidence is 2 and explains_all is false.
      invert[w] = failing[w] & ~after[w];
      keep[w] = ~failing[w] & after[w];
    }
  });
  score.explained = Count(invert);
  score.evidence = score.explained + Count(keep);
  score.explains_all = invert == failing;
  // Done after Replaced() has returned, because the judgement needs the gate's own values and not
  // the inverted ones.
  if (score.explains_all) JudgeLocally(*search.network, net, invert, keep, score);
  return score;
}

// Gates that leave an output undefined although all they read is driven:
// the first gates of the undefined path, where the trouble starts.
std::vector<std::uint32_t> UndefinedRoots(const CompiledNetwork& network, const WordSimulation& net,
                                          const std::vector<std::uint32_t>& signals) {
  const std::vector<std::uint32_t> driver = Drivers(network);
  std::vector<std::uint32_t> roots;
  for (std::uint32_t g : Cone(network, driver, signals)) {
    if (net.Result(g) != nullptr) continue;
    for (std::uint32_t p = network.pin_begin[g]; p < network.out_begin[g]; ++p) {
      const std::uint32_t s = network.pins[p];
      // A root reads an undefined signal that no gate drives; gates that are undefined only
      // because another gate feeds them so are passed over.
      if (!net.Defined(s) && driver[s] == kNoGate) {
        roots.push_back(g);
        break;
      }
    }
  }
  // No gate qualifies, for example when the network defines the output and only the reference does
  // not; the gates that drive the outputs stand in.
  if (roots.empty()) {
    for (std::uint32_t s : signals) {
      if (driver[s] != kNoGate) roots.push_back(driver[s]);
    }
  }
  return roots;
}

// The gates in the cone of every differing output (only they can explain
// every differing row), and the other gates of those cones: weighing the
// first is often enough.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> SplitCones(
    const CompiledNetwork& network, const std::vector<std::uint32_t>& outputs) {
  const std::vector<std::uint32_t> driver = Drivers(network);
  std::vector<std::uint32_t> reached(network.gate_count(), 0);
  for (std::uint32_t output : outputs) {
    // Each cone lists a gate once, so reached counts the outputs that the gate can influence.
    for (std::uint32_t g : Cone(network, driver, {output})) ++reached[g];
  }
  std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> split;
  for (std::uint32_t g = 0; g < network.gate_count(); ++g) {
    // With three differing outputs, a gate reached 3 times goes first, one reached 1 or 2 times
    // second, and one never reached in neither list, as flipping it changes none of them.
    if (reached[g] == outputs.size()) split.first.push_back(g);
    if (reached[g] != 0 && reached[g] < outputs.size()) split.second.push_back(g);
  }
  return split;
}

Suspect Describe(const SuspectSearch& search, std::uint32_t g) {
  const CompiledNetwork& network = *search.network;
  Suspect suspect;
  // Scores use compiled indices; gate_numbers turns them into the numbers a reader sees.
  suspect.gate = (*search.gate_numbers)[g];
  suspect.type = network.gate_types[g];
  // A gate without output pins keeps an empty name.
  if (network.out_begin[g] < network.pin_begin[g + 1]) {
    suspect.output = std::string(network.names[network.pins[network.out_begin[g]]]);
  }
  return suspect;
}

}  // namespace

std::vector<Suspect> FindSuspects(const SuspectSearch& search) {
  const CompiledNetwork& network = *search.network;
  WordSimulation net(network, search.inputs, search.rows);
  const WordSimulation ref(*search.reference, search.inputs, search.rows);
  const Mismatch mismatch = FindMismatch(search, net, ref);
  std::vector<Suspect> suspects;
  // Undefined outputs are looked into only when no defined output differs.
  if (mismatch.failing_outs.empty()) {
    for (std::uint32_t g : UndefinedRoots(network, net, mismatch.undefined)) {
      if (suspects.size() < search.most) suspects.push_back(Describe(search, g));
    }
    return suspects;
  }
  std::vector<Score> scores;
  const auto [shared, others] = SplitCones(network, mismatch.failing_outs);
  for (const std::vector<std::uint32_t>* gates : {&shared, &others}) {
    std::size_t useful = 0;
    for (const Score& score : scores) useful += score.explained > 0 ? 1 : 0;
    // The second group is weighed only if the first gave fewer than `most` gates that explain some
    // row, which saves a simulation for each gate skipped.
    if (useful >= search.most) break;
    for (std::uint32_t g : *gates) {
      // An undefined gate has no result to invert.
      if (net.Result(g) != nullptr) scores.push_back(Weigh(search, net, ref, mismatch.failing, g));
    }
  }
  std::sort(scores.begin(), scores.end(), Better);
  for (const Score& score : scores) {
    // explains_all implies explained above 0, and gates without it are sorted by explained, so the
    // first 0 means the rest are 0 too.
    if (suspects.size() == search.most || score.explained == 0) break;
    suspects.push_back(Describe(search, score.gate));
  }
  return suspects;
}

}  // namespace gatesim::prove
