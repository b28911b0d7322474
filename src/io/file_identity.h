// Whether two names, or a name and an open descriptor, lead to one file: by
// device and inode where the file exists (so symbolic and hard links,
// /dev/fd/N and /dev/stdin count as the file they lead to), by the absolute,
// normalised path (links in its existing folders resolved) where it does not
// exist yet. Character devices (a terminal, /dev/null) are never the same
// file as anything: writing to one does not destroy what another name reads.
#pragma once

#include <sys/types.h>

#include <string>

namespace gatesim {

struct FileIdentity {
  bool exists = false;
  bool is_character_device = false;
  bool is_pipe = false;  // a pipe, FIFO or socket: its bytes can be read once
  dev_t device = 0;
  ino_t inode = 0;
  std::string normal_path;  // empty for a descriptor
};

FileIdentity IdentifyPath(const std::string& path);
FileIdentity IdentifyDescriptor(int fd);

bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace gatesim
