#include "cli/file_roles.h"

namespace gatesim {
namespace {

FileError Clash(const RoleFile& written, const RoleFile& other) {
  return FileError{written.name,
                   "Is both the " + written.role + " and the " + other.role + "; left as it was",
                   written.is_stream};
}

}  // namespace

std::optional<FileError> FindRoleClash(const std::vector<RoleFile>& written,
                                       const std::vector<RoleFile>& read) {
  for (std::size_t w = 0; w < written.size(); ++w) {
    for (const RoleFile& other : read) {
      if (SameFile(written[w].identity, other.identity)) return Clash(written[w], other);
    }
    for (std::size_t v = w + 1; v < written.size(); ++v) {
      if (SameFile(written[w].identity, written[v].identity)) return Clash(written[w], written[v]);
    }
  }
  return std::nullopt;
}

}  // namespace gatesim
