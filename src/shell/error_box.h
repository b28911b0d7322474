// The seam through which the window reports a failure: the real QtErrorBox
// shows a modal critical message box with one button, tests record the text.
//
// A caller may rely on: Show() returns only after the user has closed the box.
#pragma once

#include <QString>

class QWidget;

namespace gatesim::shell {

class ErrorBox {
 public:
  virtual ~ErrorBox() = default;

  // `window` may be null (a failure before the window exists).
  virtual void Show(QWidget* window, const QString& message) = 0;
};

}  // namespace gatesim::shell
