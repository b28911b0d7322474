/*
 * The handler does no more than store the signal's number in caught, which the run polls through
 * Flag. Nothing here sets caught back to 0, so a later guard sees an earlier signal too, and
 * EndLikeCaughtSignal can still act on it after the guards are gone.
 */
#include "cli/interrupt.h"

namespace gatesim {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void NoteSignal(int signal) { caught = signal; }

// A signal ignored when the command started (a background job of a script,
// nohup) stays ignored.
void Catch(int signal, struct sigaction& previous) {
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read that waits returns EINTR
  sigaction(signal, &action, &previous);
}

}  // namespace

InterruptGuard::InterruptGuard() {
  Catch(SIGINT, previous_interrupt_);
  Catch(SIGTERM, previous_terminate_);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &previous_interrupt_, nullptr);
  sigaction(SIGTERM, &previous_terminate_, nullptr);
}

const volatile std::sig_atomic_t* InterruptGuard::Flag() { return &caught; }

int CaughtSignal() { return caught; }

int ReportInterrupted(std::FILE* out, std::FILE* err) {
  std::fflush(out);
  std::fputs("gatesim: interrupted\n", err);
  std::fflush(err);
  return 128 + caught;
}

int EndLikeCaughtSignal(int status) {
  const int signal = caught;
  if (signal == 0) return status;
  std::fflush(stdout);
  std::fflush(stderr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // The default action must be back before the raise, or a handler still installed would only note
  // the signal again.
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  // A blocked signal would stay pending, and raise would return without ending the process.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(signal);
  return status;
}

}  // namespace gatesim
