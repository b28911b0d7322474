// Files written for the user whole or not at all: a report is written under
// a temporary name in the folder of its destination and renamed onto it
// only once every byte is written and flushed, so that a full disk, an
// error or a signal leaves the earlier file (or none), never a cut one.
//
// A caller may rely on:
// - the destination of a symbolic link is the link's target, which keeps
//   the link;
// - a regular file that is replaced keeps its permission bits; a new one
//   gets 0666 less the umask, as a plain create would;
// - a destination that is not a regular file (/dev/null, /dev/full, a
//   terminal) is written directly, as there is nothing to rename onto; a
//   folder, a FIFO or a socket is refused;
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT are held back while the file is
//   written (and a file size limit fails the write instead of ending the
//   process), so the file is either renamed into place or the temporary
//   removed before a signal ends the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/file_error.h"

namespace gatesim {

// Refuses what can never take the file (a folder, a FIFO, a socket, a
// folder that does not exist or cannot be written), before any work: the
// check creates and removes a temporary file beside the destination.
FileStatus CheckWholeFileDestination(const std::string& path);

// Writes `contents` to `path` as described above; a new file gets `mode`
// when given (that of an earlier file the caller removed).
FileStatus WriteWholeFile(const std::string& path, std::string_view contents,
                          std::optional<unsigned> mode = std::nullopt);

// Removes the regular file at `path` (a link's target), so that no earlier
// file stands for one this command did not write; nothing else is removed.
// A file that is not there is no error. `mode`, when given, receives the
// permission bits of the file removed, for the file that replaces it.
FileStatus RemoveStaleFile(const std::string& path, std::optional<unsigned>* mode = nullptr);

}  // namespace gatesim
