// One of the window's file-dialog objects (OpenDialog1, OpenDialog2,
// SaveDialog1). It lives as long as the window and remembers the name last
// confirmed in it.
//
// A caller may rely on: FileName() is empty until a name is confirmed; each
// Execute() offers FileName(), never a field's text; a cancelled Execute()
// leaves FileName() as it was.
#pragma once

#include <QObject>
#include <QString>

#include "shell/file_chooser.h"

class QWidget;

namespace gatesim::shell {

class FileDialog : public QObject {
  Q_OBJECT

 public:
  // Becomes a child of `window` named `name`; `chooser` must outlive it.
  FileDialog(DialogKind kind, FileChooser& chooser, QWidget* window, const QString& name);

  // Shows the dialog; true when the user confirmed a name.
  bool Execute();

  const QString& FileName() const { return file_name_; }
  DialogKind Kind() const { return kind_; }

 private:
  DialogKind kind_;
  FileChooser& chooser_;
  QWidget* window_;
  QString file_name_;
};

}  // namespace gatesim::shell
