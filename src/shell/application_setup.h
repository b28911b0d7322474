// What the window needs from the application object before it is created:
// the application icon (32 x 32, 16 colours, built into the program), which
// the window and the task bar show since the window has none of its own, and
// the name of the desktop entry that launches it.
#pragma once

class QApplication;

namespace gatesim::shell {

void SetUpApplication(QApplication& application);

}  // namespace gatesim::shell
