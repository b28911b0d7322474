#include "io/stoppable_read.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace gatesim {
namespace {

constexpr int kLookEveryMilliseconds = 100;

}  // namespace

ssize_t ReadUnlessStopped(int fd, char* buffer, std::size_t size,
                          const volatile std::sig_atomic_t* stop) {
  if (stop == nullptr) return ::read(fd, buffer, size);
  for (;;) {
    if (*stop != 0) {
      errno = EINTR;
      return -1;
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kLookEveryMilliseconds);
    // Readable, at its end, failed, or not pollable: the read tells which.
    if (polled > 0 || (polled < 0 && errno != EINTR)) return ::read(fd, buffer, size);
  }
}

}  // namespace gatesim
