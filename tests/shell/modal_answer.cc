/*
 * Runs a blocking call while a 10 ms timer, firing inside that call's own event loop, inspects the
 * active modal window. Each tick takes one step at most: it hands over the first window, rejects a
 * different one, or acts on an expired limit.
 */
#include "modal_answer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace gatesim::shell::testing {
namespace {

void Reject(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

// Looks at the active modal window every few milliseconds while the blocking
// call runs its event loop.
class ModalWatch {
 public:
  ModalWatch(const std::function<void(QWidget*)>& answer, std::chrono::milliseconds limit)
      : answer_(answer), limit_ms_(limit.count()) {
    clock_.start();
  }

  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    // A modal window that is not active yet is left for a later tick, while the limit keeps
    // running.
    if (modal != nullptr && answered_ == nullptr && modal->isActiveWindow()) {
      answered_ = modal;
      // The limit starts afresh here: with a limit of 5000, a window answered at 300 ms may stay
      // open until about 5300.
      since_ms_ = clock_.elapsed();
      answer_(modal);
      return;
    }
    if (modal != nullptr && answered_ != nullptr && modal != answered_) {
      ++outcome_.unexpected;
      Reject(modal);
      return;
    }
    if (clock_.elapsed() - since_ms_ < limit_ms_) return;
    // The first expiry rejects the window and grants one more limit; if the call is still running
    // after that, the next expiry reaches qFatal.
    if (modal != nullptr && modal == answered_ && !rescued_) {
      outcome_.failure =
          QStringLiteral("the dialog was still open %1 ms after it was answered").arg(limit_ms_);
      rescued_ = true;
      since_ms_ = clock_.elapsed();
      Reject(modal);
      return;
    }
    qFatal(answered_ == nullptr
               ? "no modal window opened and became active within %lld ms"
               : "the call did not return within %lld ms after its dialog was answered",
           static_cast<long long>(limit_ms_));
  }

  const ModalOutcome& Outcome() const { return outcome_; }

 private:
  // Held by reference, so the function must outlive the watch, as the parameter of AnswerModal
  // does.
  const std::function<void(QWidget*)>& answer_;
  const qint64 limit_ms_;
  QElapsedTimer clock_;
  qint64 since_ms_ = 0;  // when the call began, or when its window was answered or rejected
  QWidget* answered_ = nullptr;
  bool rescued_ = false;
  ModalOutcome outcome_;
};

}  // namespace

ModalOutcome AnswerModal(const std::function<void()>& blocking,
                         const std::function<void(QWidget*)>& answer,
                         std::chrono::milliseconds limit) {
  ModalWatch watch(answer, limit);
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&watch] { watch.Look(); });
  poll.start();
  blocking();
  poll.stop();
  return watch.Outcome();
}

}  // namespace gatesim::shell::testing
