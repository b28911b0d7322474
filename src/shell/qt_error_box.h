// The real error report: a modal QMessageBox of the critical kind, titled
// with the application's name, showing the message and one OK button.
#pragma once

#include "shell/error_box.h"

namespace gatesim::shell {

class QtErrorBox final : public ErrorBox {
 public:
  void Show(QWidget* window, const QString& message) override;
};

}  // namespace gatesim::shell
