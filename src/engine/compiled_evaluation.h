// Evaluates one vector on a compiled network, sequentially, with exactly the
// rules of the literal evaluation: passes in list order, a gate runs only when
// every input is defined, its result is visible at once to later gates of the
// same pass, the later of two drivers wins; passes end when every output is
// defined or when a pass turned no undefined signal into a defined one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/compiled_network.h"

namespace gatesim {

// One pass over every compiled gate. Returns true when some signal went from
// -1 to defined.
bool EvaluateCompiledPass(const CompiledNetwork& network, std::int8_t* values);

// Runs passes as EvaluateNetwork does; returns the number of passes.
std::uint64_t EvaluateCompiled(const CompiledNetwork& network, std::vector<std::int8_t>& values);

}  // namespace gatesim
