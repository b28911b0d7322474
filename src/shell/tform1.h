// The main window, Form1: three file-name fields with a browse button each,
// built from tform1.ui. Button1 chooses and loads a network description,
// Button3 chooses the output file, Button2 chooses an input vector file and
// runs it into the output file. Nothing is shown when a load or run succeeds;
// a file that cannot be opened, read or written, or any exception, is shown
// in the error box and the window stays usable.
//
// A caller may rely on: the fields hold the only copy of the file names; a
// handler writes the chosen name into its field and then reads the field;
// EditVystup is read only by Button2Click and written only by Button3Click.
// The class is in the global namespace so that its meta-object class name is
// the form's stored class name, "TForm1".
#pragma once

#include <QWidget>

#include "network/network_tables.h"
#include "shell/error_box.h"
#include "shell/file_chooser.h"
#include "shell/file_dialog.h"
#include "ui_tform1.h"

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // The window's frame goes to this position on the screen.
  static constexpr QPoint kFramePosition{195, 120};

  // `tables`, `chooser` and `errors` must outlive the window.
  TForm1(gatesim::NetworkTables& tables, gatesim::shell::FileChooser& chooser,
         gatesim::shell::ErrorBox& errors, QWidget* parent = nullptr);

  gatesim::shell::FileDialog* OpenDialog1;  // of Button1
  gatesim::shell::FileDialog* OpenDialog2;  // of Button2
  gatesim::shell::FileDialog* SaveDialog1;  // of Button3

 public slots:
  void Button1Click();
  void Button2Click();
  void Button3Click();

 private:
  void LoadChosenDescription();
  void RunChosenVectors();
  void ChooseOutputFile();

  gatesim::NetworkTables& tables_;
  gatesim::shell::ErrorBox& errors_;
};
