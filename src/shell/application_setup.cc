#include "shell/application_setup.h"

#include <QApplication>
#include <QIcon>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace gatesim::shell {

void SetUpApplication(QApplication& application) {
  InitShellResources();
  application.setWindowIcon(QIcon(QStringLiteral(":/gatesim/gatesim-gui.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("gatesim-gui"));
}

}  // namespace gatesim::shell
