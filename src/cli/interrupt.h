// Ctrl-C (SIGINT) and SIGTERM during a run. While a run goes on, the signal
// only sets a flag; the run stops at the next vector or block (also when it
// waits for input from a pipe), its output file and VCD file are written
// out with every whole line and time step computed so far, and the command
// then ends by the same signal, so that a shell or make sees an interrupted
// command (exit status 130 or 143 as a shell reports it). Outside runs the
// signals keep their default action: loads and imports simply end.
#pragma once

#include <csignal>
#include <cstdio>

namespace gatesim {

// Catches SIGINT and SIGTERM while it lives, without SA_RESTART so that a
// blocked system call returns; puts back the previous actions when it ends.
// Guards may nest.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // For RunOptions::stop: non-zero once a signal was caught.
  static const volatile std::sig_atomic_t* Flag();

 private:
  struct sigaction previous_interrupt_ {};
  struct sigaction previous_terminate_ {};
};

// The signal caught while a guard lived, or 0.
int CaughtSignal();

// The command's end after a caught signal: flushes `out` (the copy of the
// lines), writes "gatesim: interrupted" on `err` and returns the exit status
// a shell shows for it, 128 + the signal.
int ReportInterrupted(std::FILE* out, std::FILE* err);

// When a signal was caught: ends the process by that signal with its default
// action (standard output flushed first). Otherwise, or should the signal not
// end the process, returns `status`.
int EndLikeCaughtSignal(int status);

}  // namespace gatesim
