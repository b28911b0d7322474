/*
 * Turns each button click into one guarded piece of work, so that an exception ends in the error
 * box and not in Qt's event loop. The work asks its file dialog for a name, returns with nothing
 * changed on a cancel, and otherwise puts the name into a field. Loading and running take their
 * paths from the fields and share tables_: a run uses what the last load left there.
 */
#include "shell/tform1.h"

#include <QFile>
#include <QFont>
#include <cstdio>
#include <string>

#include "io/file_error.h"
#include "network/description_reader.h"
#include "run/vector_run.h"
#include "shell/guarded_call.h"

using gatesim::shell::CallGuarded;
using gatesim::shell::DialogKind;
using gatesim::shell::FileDialog;

namespace {

// A field's text as the file name the operating system is given.
std::string PathOf(const QLineEdit* field) {
  return QFile::encodeName(field->text()).toStdString();
}

}  // namespace

TForm1::TForm1(gatesim::NetworkTables& tables, gatesim::shell::FileChooser& chooser,
               gatesim::shell::ErrorBox& errors, QWidget* parent)
    : QWidget(parent), tables_(tables), errors_(errors) {
  // Creates the fields the slots use, so it comes before everything else here.
  setupUi(this);
  move(kFramePosition);
  // Where the stored face is missing, take the nearest sans-serif one rather
  // than whatever the platform's default face is.
  QFont stored = font();
  stored.setStyleHint(QFont::SansSerif);
  setFont(stored);
  // The window is the QObject parent of all three dialogs and deletes them.
  OpenDialog1 = new FileDialog(DialogKind::kOpen, chooser, this, QStringLiteral("OpenDialog1"));
  OpenDialog2 = new FileDialog(DialogKind::kOpen, chooser, this, QStringLiteral("OpenDialog2"));
  SaveDialog1 = new FileDialog(DialogKind::kSave, chooser, this, QStringLiteral("SaveDialog1"));
}

void TForm1::Button1Click() {
  CallGuarded([this] { LoadChosenDescription(); }, errors_, this);
}

void TForm1::Button2Click() {
  CallGuarded([this] { RunChosenVectors(); }, errors_, this);
}

void TForm1::Button3Click() {
  CallGuarded([this] { ChooseOutputFile(); }, errors_, this);
}

void TForm1::LoadChosenDescription() {
  if (!OpenDialog1->Execute()) return;
  // Set before loading, so the field shows the chosen name even when the load fails.
  EditPopis->setText(OpenDialog1->FileName());
  if (gatesim::FileStatus error = gatesim::LoadDescription(tables_, PathOf(EditPopis))) {
    errors_.Show(this, QString::fromLocal8Bit(error->Message()));
  }
}

void TForm1::RunChosenVectors() {
  if (!OpenDialog2->Execute()) return;
  EditVstup->setText(OpenDialog2->FileName());
  // Taken from the field as it stands; the run is started even when it is empty.
  const std::string output = PathOf(EditVystup);
  const std::string input = PathOf(EditVstup);
  gatesim::RunOptions copy_to_stdout;
  copy_to_stdout.echo = stdout;
  // Standard output to a pipe is normally buffered in blocks; flushing lets a reader follow the
  // run line by line.
  copy_to_stdout.flush_echo_each_line = true;
  gatesim::RunResult result = gatesim::RunVectors(tables_, input, output, copy_to_stdout);
  if (result.error) errors_.Show(this, QString::fromLocal8Bit(result.error->Message()));
}

void TForm1::ChooseOutputFile() {
  // Only the name is recorded here; RunChosenVectors() picks it up from the field later.
  if (!SaveDialog1->Execute()) return;
  EditVystup->setText(SaveDialog1->FileName());
}
