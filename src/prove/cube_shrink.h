// A counterexample widened from one row to a cube: inputs that cannot
// change whether two swept literals differ are set free (`*`), so that
// every row of the cube shows the difference.
//
// A caller may rely on: fixed inputs keep the row's values; an input is
// free only when it is outside both literals' cones or the solver proved
// that the literals differ in every row of the cube without it fixed; at
// most `most_free` inputs are free; a solver call that reaches the limit
// keeps its input fixed.
#pragma once

#include <cstdint>
#include <vector>

#include "prove/sweeper.h"

namespace gatesim::prove {

inline constexpr std::int8_t kFree = -1;

std::vector<std::int8_t> ShrinkCounterexample(Sweeper& sweeper, Literal a, Literal b,
                                              const std::vector<bool>& row, std::size_t most_free,
                                              std::int64_t conflict_limit);

}  // namespace gatesim::prove
