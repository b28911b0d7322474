/*
 * Blocks in QMessageBox::critical(), which runs its own event loop until the box is closed.
 */
#include "shell/qt_error_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace gatesim::shell {

void QtErrorBox::Show(QWidget* window, const QString& message) {
  QMessageBox::critical(window, QCoreApplication::applicationName(), message);
}

}  // namespace gatesim::shell
