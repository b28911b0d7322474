/*
 * Reduces a path or descriptor to a small record that can be compared for identity. Paths also get
 * a normalised form, which decides only when neither side exists. The records are snapshots: a
 * file created or replaced afterwards is not noticed.
 */
#include "io/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace gatesim {
namespace {

FileIdentity FromStat(const struct stat& info) {
  FileIdentity identity;
  identity.exists = true;
  identity.is_character_device = S_ISCHR(info.st_mode);
  identity.is_pipe = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  return identity;
}

// A symbolic link whose target does not exist yet leads where writing it
// would create the file: the target, followed through further links.
std::filesystem::path FollowDanglingLinks(std::filesystem::path path) {
  // The bound ends a cycle such as a -> b -> a, which would otherwise be followed forever.
  constexpr int kMostLinks = 40;
  std::error_code error;
  for (int i = 0; i < kMostLinks && std::filesystem::is_symlink(path, error); ++i) {
    std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    // A relative target counts from the link's own folder: /d/a pointing to b gives /d/b.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace

FileIdentity IdentifyPath(const std::string& path) {
  struct stat info {};
  FileIdentity identity;
  // stat follows links, so a link to an existing file gets its target's device and inode.
  if (::stat(path.c_str(), &info) == 0) identity = FromStat(info);
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(
      identity.exists ? std::filesystem::path(path) : FollowDanglingLinks(path), error);
  if (!error) {
    std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, error);
    identity.normal_path = (error ? absolute.lexically_normal() : normal).string();
  }
  return identity;
}

FileIdentity IdentifyDescriptor(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? FromStat(info) : FileIdentity{};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) {
    return a.device == b.device && a.inode == b.inode && !a.is_character_device;
  }
  // Two empty paths must not match, or two descriptors whose fstat failed would count as one file.
  return !a.exists && !b.exists && !a.normal_path.empty() && a.normal_path == b.normal_path;
}

}  // namespace gatesim
