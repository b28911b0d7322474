/*
 * Passes the object's name and the last confirmed file name to the chooser; only a returned name
 * replaces the stored one, so a chooser that throws leaves it unchanged.
 */
#include "shell/file_dialog.h"

#include <QWidget>

namespace gatesim::shell {

FileDialog::FileDialog(DialogKind kind, FileChooser& chooser, QWidget* window, const QString& name)
    : QObject(window), kind_(kind), chooser_(chooser), window_(window) {
  setObjectName(name);
}

bool FileDialog::Execute() {
  std::optional<QString> chosen = chooser_.Choose(window_, objectName(), kind_, file_name_);
  if (!chosen) return false;
  file_name_ = *chosen;
  return true;
}

}  // namespace gatesim::shell
