// A FIFO fed from a thread in two parts with a pause between them, to watch
// what a reader does with input that has arrived while more is still to
// come.
//
// A caller may rely on: the FIFO exists at `path` once the object does; the
// thread writes `first`, waits until `ready()` holds (checked every few
// milliseconds, `limit` at most), writes `rest` and closes, so the reader
// then sees the end of the file. No wait is unbounded: without a reader
// within `limit` the FIFO is closed empty and removed, so that no reader
// blocks on it later.
// A reader that goes away early costs the writer nothing (no SIGPIPE).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace gatesim::shell::testing {

class PausedFifoWriter {
 public:
  PausedFifoWriter(const std::string& path, std::string first, std::function<bool()> ready,
                   std::string rest,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  ~PausedFifoWriter() { Join(); }
  PausedFifoWriter(const PausedFifoWriter&) = delete;
  PausedFifoWriter& operator=(const PausedFifoWriter&) = delete;

  // Waits for the thread (it ends within about twice `limit`).
  void Join();
  // After Join(): a reader came; `ready()` held before the limit.
  bool ReaderCame() const { return reader_came_; }
  bool ReadyInTime() const { return ready_in_time_; }

 private:
  void Feed(const std::string& path, const std::string& first, const std::string& rest);

  std::function<bool()> ready_;
  std::chrono::milliseconds limit_;
  std::atomic<bool> reader_came_{false};
  std::atomic<bool> ready_in_time_{false};
  std::thread thread_;
};

}  // namespace gatesim::shell::testing
