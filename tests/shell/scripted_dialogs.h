// Test stand-ins for the window's seams: a FileChooser that answers from a
// script and records every question, and an ErrorBox that records every
// message instead of showing it.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "shell/error_box.h"
#include "shell/file_chooser.h"

namespace gatesim::shell::testing {

struct ChooserRequest {
  QString dialog;
  DialogKind kind;
  QString offered;
};

class ScriptedChooser final : public FileChooser {
 public:
  enum class Throws { kBadAlloc, kRuntimeError, kInt };

  void Confirm(const QString& name) { script_.push_back({Step::kConfirm, name, {}}); }
  void Cancel() { script_.push_back({Step::kCancel, {}, {}}); }
  void Throw(Throws what) { script_.push_back({Step::kThrow, {}, what}); }

  std::optional<QString> Choose(QWidget* window, const QString& dialog, DialogKind kind,
                                const QString& offered) override;

  // Every question asked, in order. A question beyond the script is
  // cancelled and counted in `unscripted`.
  std::vector<ChooserRequest> requests;
  int unscripted = 0;
  QWidget* last_window = nullptr;

 private:
  enum class Step { kConfirm, kCancel, kThrow };
  struct Answer {
    Step step;
    QString name;
    Throws throws;
  };
  std::deque<Answer> script_;
};

// Adds the data columns "button" and "dialog" and one row per button of the
// window with the dialog it asks.
void AddButtonDialogRows();

class RecordingErrorBox final : public ErrorBox {
 public:
  void Show(QWidget* window, const QString& message) override {
    messages << message;
    windows.push_back(window);
  }

  QStringList messages;
  std::vector<QWidget*> windows;
};

}  // namespace gatesim::shell::testing
