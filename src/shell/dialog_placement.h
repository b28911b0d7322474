// Where the window's dialogs appear: centred over the window they belong to,
// then moved, and shrunk when need be, so that the whole frame, title bar
// included, lies in the screen's available area. Qt's own placement centres
// the dialog and keeps its client area on the screen, which leaves the title
// bar above the top edge when the dialog is taller than the room above and
// below the window.
//
// A caller may rely on: PlaceDialog() is called before the dialog is shown;
// it gives the dialog its size and its client area's place on the screen.
// The dialog's frame is taken to be as wide as the window's (the same window
// manager draws both). When even the dialog's minimum size does not fit, the
// frame's top-left corner, and so the title bar, stays on the screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace gatesim::shell {

// The client geometry for a dialog of `size` (never below `minimum`) with a
// frame of `frame` around it, centred over `over` (a frame geometry) within
// `area`.
QRect DialogGeometry(QSize size, QSize minimum, const QRect& over, const QMargins& frame,
                     const QRect& area);

// Places `dialog` over `window` (null: the middle of the dialog's screen).
void PlaceDialog(QWidget* dialog, const QWidget* window);

}  // namespace gatesim::shell
