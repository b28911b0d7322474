// Answers the modal window that a blocking call opens, for tests of the real
// dialogs, and never lets the call wait forever.
//
// A caller may rely on: the first modal window during `blocking` is handed
// to `answer` once it is the active window (so its focus is where a user
// would start typing); any later one is rejected and counted.
// When the answered window is still open `limit` after the answer, it is
// rejected and the outcome says so. When no modal window opens within
// `limit`, or the call has not returned `limit` after its window was
// answered or rejected, the test program stops at once with a message (a
// call stuck in an event loop of its own cannot be ended from outside).
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace gatesim::shell::testing {

struct ModalOutcome {
  int unexpected = 0;  // modal windows after the first, rejected
  QString failure;     // empty when the answered window closed in time
};

ModalOutcome AnswerModal(const std::function<void()>& blocking,
                         const std::function<void(QWidget*)>& answer,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace gatesim::shell::testing
