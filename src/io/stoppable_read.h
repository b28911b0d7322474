// A read from a pipe, a FIFO or a terminal that a caller's stop flag (set by
// a signal handler, say) can end while it waits for bytes that may never
// come. A handler cannot make a blocked read return reliably by itself: a
// signal that arrives just before the read begins is missed, so the wait
// wakes up now and then to look at the flag.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>

namespace gatesim {

// As ::read(fd, buffer, size), except that once *stop is non-zero (before
// or while waiting) it reads nothing and returns -1 with errno EINTR, within
// a tenth of a second. With `stop` nullptr it is ::read().
ssize_t ReadUnlessStopped(int fd, char* buffer, std::size_t size,
                          const volatile std::sig_atomic_t* stop);

}  // namespace gatesim
