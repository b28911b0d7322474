#include "shell/qt_file_chooser.h"

#include <QFileDialog>
#include <QStringList>

#include "shell/dialog_placement.h"

namespace gatesim::shell {

std::optional<QString> QtFileChooser::Choose(QWidget* window, const QString& dialog,
                                             DialogKind kind, const QString& offered) {
  // A fresh dialog each time, so nothing typed into a cancelled one is offered
  // again: what is remembered is the confirmed name, held by the caller.
  QFileDialog box(window);
  box.setObjectName(dialog);
  box.setFileMode(QFileDialog::AnyFile);
  if (kind == DialogKind::kSave) {
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    box.setAcceptMode(QFileDialog::AcceptOpen);
  }
  if (!offered.isEmpty()) box.selectFile(offered);
  PlaceDialog(&box, window);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = box.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace gatesim::shell
