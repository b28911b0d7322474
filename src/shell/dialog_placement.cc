/*
 * Computes where a dialog's client area goes so that its frame stays on the screen, then applies
 * it. DialogGeometry() works on outer sizes, frame included, and takes the frame off again at the
 * end, because QWidget::setGeometry() expects the client area. PlaceDialog() collects the inputs
 * from the live widgets.
 */
#include "shell/dialog_placement.h"

#include <QPoint>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace gatesim::shell {
namespace {

// Keeps [start, start + length) within [low, high), or starts it at `low`
// when it is longer.
int Clamp(int start, int length, int low, int high) {
  // The lower bound is applied last, so it wins. Within [0, 1000) a start of 900 becomes 700 for
  // length 300, and 0 for length 1200, where high - length is -200.
  return std::max(low, std::min(start, high - length));
}

QMargins FrameOf(const QWidget* window) {
  const QRect inner = window->geometry();
  const QRect outer = window->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

QRect DialogGeometry(QSize size, QSize minimum, const QRect& over, const QMargins& frame,
                     const QRect& area) {
  const QSize frame_size(frame.left() + frame.right(), frame.top() + frame.bottom());
  // The minimum comes after the bound to the area, so a dialog may end up larger than the area but
  // never below its minimum.
  size = size.boundedTo(area.size() - frame_size).expandedTo(minimum);
  const QSize outer = size + frame_size;
  const QPoint centre = over.center();
  // QRect::right() is the last column inside the rectangle, hence the + 1 for Clamp()'s exclusive
  // end.
  const int x = Clamp(centre.x() - outer.width() / 2, outer.width(), area.left(), area.right() + 1);
  const int y =
      Clamp(centre.y() - outer.height() / 2, outer.height(), area.top(), area.bottom() + 1);
  return {QPoint(x + frame.left(), y + frame.top()), size};
}

void PlaceDialog(QWidget* dialog, const QWidget* window) {
  // A child widget has no frame of its own; the top-level window around it is what gets measured.
  if (window != nullptr) window = window->window();
  const bool over_window = window != nullptr && window->isVisible();
  const QScreen* screen = over_window ? window->screen() : dialog->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // Only a dialog whose size was not set explicitly is fitted to its contents.
  if (!dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
  dialog->setGeometry(DialogGeometry(dialog->size(), dialog->minimumSize(),
                                     over_window ? window->frameGeometry() : area,
                                     over_window ? FrameOf(window) : QMargins(), area));
}

}  // namespace gatesim::shell
