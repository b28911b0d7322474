// Opening a file that is to be read: the one place that decides what counts
// as readable, so the description, the vector file and the expected file
// fail the same way.
#pragma once

#include <string>

#include "io/file_error.h"

namespace gatesim {

// Opens `path` read-only (close-on-exec) into `fd`. A folder is refused with
// "Is a directory" before anything is read from it; on any error `fd` is -1.
FileStatus OpenForReading(const std::string& path, int& fd);

// The error OpenForReading would give, found without opening: opening a
// FIFO to look would take its writer's one connection.
FileStatus CheckReadable(const std::string& path);

// True when `path` leads to a regular file (or a block device): reading it
// once more gives the bytes a run read. False for what must not be opened a
// second time (a pipe, a FIFO, a terminal, /dev/stdin from a pipe) and for
// a name that leads nowhere.
bool CanReadAgain(const std::string& path);

// False when `path` leads to a FIFO, a terminal, a socket or another
// character device such as /dev/null: a file written there cannot be read
// back. True for a name that leads nowhere yet (writing creates a regular
// file) and for a folder, whose opening fails with its own reason.
bool CanReadBackAfterWriting(const std::string& path);

// True for a pipe, a FIFO, a terminal or a socket: bytes that arrive over
// time, where a read returns what has come so far.
bool IsStreaming(int fd);

}  // namespace gatesim
