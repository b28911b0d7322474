// The seam between the window's file dialogs and whoever answers them: the
// real QtFileChooser shows a QFileDialog, tests answer from a script.
//
// A caller may rely on: Choose() blocks until the question is answered and
// returns the confirmed full name, or nothing when the dialog was cancelled,
// closed or failed. It may throw (out of memory, say); the window catches.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace gatesim::shell {

enum class DialogKind {
  kOpen,  // accepts a name whether or not the file exists
  kSave,  // never asks before an existing file is chosen
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;

  // Shows a modal file dialog over `window` for the form's dialog named
  // `dialog` ("OpenDialog1", ...), offering the name `offered` (empty: no
  // name offered).
  virtual std::optional<QString> Choose(QWidget* window, const QString& dialog, DialogKind kind,
                                        const QString& offered) = 0;
};

}  // namespace gatesim::shell
