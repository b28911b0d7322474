#include "tables/name_suggestions.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace gatesim {
namespace {

// A letter in the other case is half a change: "Cin" is nearer "c0" than
// "a0".
std::size_t SubstitutionCost(char a, char b) {
  if (a == b) return 0;
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  return std::isalpha(static_cast<unsigned char>(a)) != 0 && lower(a) == lower(b) ? 1 : 2;
}

// Edit distance in half changes with two rows, stopping early once every entry of a row is
// above `bound` (the answer is then only known to be above it).
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t bound) {
  std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = 2 * j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = 2 * i;
    std::size_t row_min = current[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      current[j] = std::min({previous[j] + 2, current[j - 1] + 2,
                             previous[j - 1] + SubstitutionCost(a[i - 1], b[j - 1])});
      row_min = std::min(row_min, current[j]);
    }
    if (row_min > bound) return bound + 1;
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view name,
                                      const std::vector<std::string_view>& candidates,
                                      std::size_t limit) {
  struct Scored {
    std::size_t distance;
    std::size_t order;
    std::string_view name;
  };
  std::vector<Scored> scored;
  std::set<std::string_view> seen;
  std::size_t bound = static_cast<std::size_t>(-1) / 2;
  std::size_t order = 0;
  for (std::string_view candidate : candidates) {
    if (!seen.insert(candidate).second) continue;
    const std::size_t distance = EditDistance(name, candidate, bound);
    if (distance > bound) continue;
    scored.push_back({distance, order++, candidate});
    // Only the best `limit` matter: keep the bound at the worst of them.
    if (scored.size() >= limit) {
      std::nth_element(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(limit - 1),
                       scored.end(), [](const Scored& x, const Scored& y) {
                         return x.distance != y.distance ? x.distance < y.distance
                                                         : x.order < y.order;
                       });
      scored.resize(limit);
      bound = scored[limit - 1].distance;
      for (const Scored& s : scored) bound = std::max(bound, s.distance);
    }
  }
  std::sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.order < y.order;
  });
  std::vector<std::string> names;
  for (std::size_t i = 0; i < scored.size() && i < limit; ++i) names.emplace_back(scored[i].name);
  return names;
}

}  // namespace gatesim
