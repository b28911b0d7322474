/*
 * Feeds a FIFO from a thread of its own, which opens the write end, sends the first part, polls a
 * condition and then sends the rest. The constructor creates the FIFO before it starts the thread,
 * and the two result flags are final only after Join().
 */
#include "paused_fifo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace gatesim::shell::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A non-blocking open fails with ENXIO until a reader has the FIFO open.
int OpenWhenRead(const std::string& path, Clock::time_point deadline) {
  for (;;) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    // Success and errors other than ENXIO both end the wait; the caller tells them apart by the
    // sign.
    if (fd >= 0 || errno != ENXIO) return fd;
    if (Clock::now() >= deadline) {
      // A reader that is just opening sees the end of the file; one that
      // comes later finds no FIFO instead of waiting for a writer forever.
      const int both_ends = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
      ::unlink(path.c_str());
      if (both_ends >= 0) ::close(both_ends);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // Once the reader has gone, write() fails with EPIPE and the remaining bytes are dropped
    // without a report.
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

PausedFifoWriter::PausedFifoWriter(const std::string& path, std::string first,
                                   std::function<bool()> ready, std::string rest,
                                   std::chrono::milliseconds limit)
    : ready_(std::move(ready)), limit_(limit) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path);
  thread_ = std::thread(
      [this, path, first = std::move(first), rest = std::move(rest)] { Feed(path, first, rest); });
}

void PausedFifoWriter::Join() {
  if (thread_.joinable()) thread_.join();
}

void PausedFifoWriter::Feed(const std::string& path, const std::string& first,
                            const std::string& rest) {
  // Blocked for this thread alone: a write without a reader then returns an error instead of
  // ending the process.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  const int fd = OpenWhenRead(path, Clock::now() + limit_);
  if (fd < 0) return;
  reader_came_ = true;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  WriteAll(fd, first);
  // The pause gets a full limit of its own, however long the reader took to come.
  const Clock::time_point deadline = Clock::now() + limit_;
  while (!ready_() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more, so a condition met during the last sleep still counts; the rest is written
  // either way.
  ready_in_time_ = ready_();
  WriteAll(fd, rest);
  ::close(fd);
}

}  // namespace gatesim::shell::testing
