// gatesim-gui: the desktop window. The process-wide tables exist before the
// window and until the program ends; the program reads no arguments and
// returns 0 when the window is closed, also after a failure at start-up, and
// 1 when no window system can be reached.
#include <QApplication>
#include <csignal>
#include <cstdio>

#include "network/network_tables.h"
#include "shell/application_setup.h"
#include "shell/application_start.h"
#include "shell/guarded_call.h"
#include "shell/qt_error_box.h"
#include "shell/qt_file_chooser.h"
#include "shell/tform1.h"

namespace {

// Created during static initialisation, before main and so before the window.
gatesim::NetworkTables process_tables;

// Qt's own options (-style, -platform, ...) are not read either: the
// application object sees only the program's name.
int fixed_argc = 1;
char program_name[] = "gatesim-gui";
char* fixed_argv[] = {program_name, nullptr};

// Without an application object no box can be shown: standard error it is.
class StandardErrorBox final : public gatesim::shell::ErrorBox {
 public:
  void Show(QWidget*, const QString& message) override {
    std::fprintf(stderr, "gatesim-gui: %s\n", message.toLocal8Bit().constData());
  }
};

}  // namespace

int main(int, char**) {
  // The copy of the output lines on standard output is only a copy: when its
  // reader goes away, writing fails with EPIPE instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  StandardErrorBox no_application_yet;
  gatesim::shell::CallGuarded(
      [] {
        std::unique_ptr<QApplication> application =
            gatesim::shell::StartApplication(fixed_argc, fixed_argv);
        gatesim::shell::SetUpApplication(*application);
        gatesim::shell::QtFileChooser chooser;
        gatesim::shell::QtErrorBox errors;
        gatesim::shell::CallGuarded(
            [&] {
              TForm1 Form1(process_tables, chooser, errors);
              Form1.show();
              application->exec();
            },
            errors, nullptr);
      },
      no_application_yet, nullptr);
  return 0;
}
