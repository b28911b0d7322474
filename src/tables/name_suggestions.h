// The names a misspelt name most probably meant, for messages such as
// "'Sum' is not an input or output name; nearest: 's0', 's1'".
//
// A caller may rely on: at most `limit` names, each distinct, in order of
// growing edit distance (insertions, deletions and substitutions of bytes,
// a letter in the other case counting half),
// ties in the order the candidates came; an empty list only when there are
// no candidates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gatesim {

std::vector<std::string> NearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates,
                                      std::size_t limit = 3);

}  // namespace gatesim
