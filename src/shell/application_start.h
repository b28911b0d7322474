// Creates the program's application object, or ends the program with one
// line on standard error when no window system can be reached (no display,
// a display that does not answer, a platform that cannot start), where Qt
// itself would print several lines and abort.
//
// A caller may rely on: the returned object is ready to show windows; the
// messages Qt gives while it starts a working platform still reach standard
// error, after it has started; when it cannot start, the program exits with
// status 1 after one line "gatesim-gui: cannot show the window: REASON",
// without running destructors (nothing has been written yet).
#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace gatesim::shell {

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// The reason given when the platform named by QT_QPA_PLATFORM (empty: the
// default, X11) could not start with the display named by DISPLAY.
std::string NoWindowSystemReason(const std::string& platform, const std::string& display);

}  // namespace gatesim::shell
