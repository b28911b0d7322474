/*
 * Stands in for the real file dialog by playing back queued answers while recording each request,
 * and supplies the table rows that pair each button with its dialog.
 */
#include "scripted_dialogs.h"

#include <QtTest>
#include <new>
#include <stdexcept>

namespace gatesim::shell::testing {

std::optional<QString> ScriptedChooser::Choose(QWidget* window, const QString& dialog,
                                               DialogKind kind, const QString& offered) {
  // Recorded before the script is consulted, so unscripted and throwing calls are listed too.
  requests.push_back({dialog, kind, offered});
  last_window = window;
  if (script_.empty()) {
    ++unscripted;
    return std::nullopt;
  }
  // Copied and removed before it is acted on, so an answer that throws is used up as well.
  const Answer answer = script_.front();
  script_.pop_front();
  switch (answer.step) {
    case Step::kConfirm:
      return answer.name;
    case Step::kCancel:
      return std::nullopt;
    case Step::kThrow:
      switch (answer.throws) {
        case Throws::kBadAlloc:
          throw std::bad_alloc();
        case Throws::kRuntimeError:
          throw std::runtime_error("thrown from the dialog");
        case Throws::kInt:
          throw 42;
      }
  }
  // Reached only with an enum value outside the cases above.
  return std::nullopt;
}

// Must be called from a _data slot, whose test then fetches "button" and "dialog".
void AddButtonDialogRows() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("dialog");
  QTest::newRow("Button1") << "Button1"
                           << "OpenDialog1";
  QTest::newRow("Button2") << "Button2"
                           << "OpenDialog2";
  QTest::newRow("Button3") << "Button3"
                           << "SaveDialog1";
}

}  // namespace gatesim::shell::testing
