// The real answer to the window's file dialogs: a modal QFileDialog.
//
// A caller may rely on: the dialog is named like the form's dialog object
// and is a child of the window while it is shown; it sets no filter, title,
// folder or default suffix; an open dialog takes a name that does not exist
// (QFileDialog::AnyFile) and a save dialog never asks before overwriting.
// With nothing offered the dialog opens in the platform's default folder
// with an empty name; otherwise in the offered name's folder with that name.
// It is placed over the window, frame and title bar on the screen
// (dialog_placement.h).
#pragma once

#include "shell/file_chooser.h"

namespace gatesim::shell {

class QtFileChooser final : public FileChooser {
 public:
  std::optional<QString> Choose(QWidget* window, const QString& dialog, DialogKind kind,
                                const QString& offered) override;
};

}  // namespace gatesim::shell
