// A counterexample widened from one row to a cube: inputs that cannot
// make `differ` (a swept literal, 1 where the networks differ) false are
// set free (`*`), so that every row of the cube shows a difference.
//
// A caller may rely on: fixed inputs keep the row's values; an input is
// free only when it is outside the cone of `differ` or the solver proved
// `differ` true in every row of the cube without it fixed; at
// most `most_free` inputs are free; a solver call that reaches the limit
// keeps its input fixed.
#pragma once

#include <cstdint>
#include <vector>

#include "prove/sweeper.h"

namespace gatesim::prove {

inline constexpr std::int8_t kFree = -1;

std::vector<std::int8_t> ShrinkCounterexample(Sweeper& sweeper, Literal differ,
                                              const std::vector<bool>& row, std::size_t most_free,
                                              std::int64_t conflict_limit);

}  // namespace gatesim::prove
