/*
 * Creates the application object while a temporary message handler is in place. Ordinary messages
 * are queued and replayed through the previous handler once construction succeeds; a fatal one
 * ends the process with a single line giving the likely reason.
 */
#include "shell/application_start.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace gatesim::shell {
namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

// Messages Qt gives while the platform starts: held back, and shown only
// once it has started, so that a failed start prints nothing of them.
QList<HeldMessage>* held_messages = nullptr;

void HoldOrStop(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const std::string reason =
        NoWindowSystemReason(qEnvironmentVariable("QT_QPA_PLATFORM").toStdString(),
                             qEnvironmentVariable("DISPLAY").toStdString());
    std::fprintf(stderr, "gatesim-gui: cannot show the window: %s\n", reason.c_str());
    std::fflush(stderr);
    // Leaves at once, without destructors or exit handlers, so the held messages are dropped.
    std::_Exit(1);
  }
  held_messages->append({type, QByteArray(context.category), text});
}

}  // namespace

std::string NoWindowSystemReason(const std::string& platform, const std::string& display) {
  // An unset platform counts as X11, as does any name starting with "xcb".
  const bool x11 = platform.empty() || platform.rfind("xcb", 0) == 0;
  if (x11 && display.empty()) return "no display (DISPLAY is not set)";
  if (x11) return "cannot connect to the display '" + display + "'";
  return "the platform '" + platform + "' could not be started";
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  QList<HeldMessage> held;
  held_messages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(HoldOrStop);
  auto application = std::make_unique<QApplication>(argc, argv);
  // The old handler must be back before the pointer is cleared and the replay starts; otherwise
  // messages would reach HoldOrStop() with no list.
  qInstallMessageHandler(previous);
  held_messages = nullptr;
  for (const HeldMessage& message : held) {
    QMessageLogContext context;
    context.category = message.category.isNull() ? nullptr : message.category.constData();
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

}  // namespace gatesim::shell
