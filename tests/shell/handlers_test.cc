// The three click handlers driven through the buttons, with the dialogs
// answered from a script and the error box recorded: what each changes in
// the fields, the tables and the files, and what each leaves alone.
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "network/network_tables.h"
#include "paused_fifo.h"
#include "scripted_dialogs.h"
#include "shell/file_dialog.h"
#include "shell/tform1.h"
#include "shell_suites.h"
#include "test_support.h"

// Needed for the "throws" column of exceptionIsShown, and placed at global scope because the macro
// specializes a Qt template.
Q_DECLARE_METATYPE(gatesim::shell::testing::ScriptedChooser::Throws)

namespace gatesim::shell::testing {
namespace {

using gatesim::testing::kExampleDescription;

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file is not
// mistaken for an empty one in a comparison.
QByteArray Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// QVERIFY returns from the function it stands in, so a failed open is recorded and ends this
// helper, not the calling test. The bytes reach the disk when the local QFile is destroyed on
// return.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// One window over its own tables, shown, with scripted dialogs.
struct Window {
  NetworkTables tables;
  ScriptedChooser chooser;
  RecordingErrorBox errors;
  // Declared last because it is built from the three members above; they are constructed before it
  // and destroyed after it.
  TForm1 form{tables, chooser, errors};

  Window() {
    form.show();
    // A window that is not exposed in time gives a warning and the test still goes on.
    if (!QTest::qWaitForWindowExposed(&form)) qWarning("window not exposed");
  }
  // The tests look at fields, tables and files right after this call, so a handler has to finish
  // its work before the click returns.
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // The order is description, output, vectors, which is also the order of the fields from top to
  // bottom.
  QStringList Fields() const {
    return {form.EditPopis->text(), form.EditVystup->text(), form.EditVstup->text()};
  }
};

class HandlersSuite : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString previous_folder_;

  QString Path(const QString& name) const { return dir_->filePath(name); }
  QStringList Listing() const {
    // Hidden entries are listed too, so that a stray hidden file left behind by a handler shows up
    // as a change.
    return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  // The example files under the names the window starts with, and an
  // output file that already holds something.
  void WriteExampleFiles() {
    Write(Path("Popis site.txt"), kExampleDescription);
    // Two vectors come from this text: 110, which gives 0, and an undefined one after the line
    // end, which keeps that 0. A run therefore writes "0\n0\n", easily told from "old\n".
    Write(Path("Vstupy.txt"), "110\n");
    Write(Path("Vystup.txt"), "old\n");
  }
  void LoadExample(Window& window) {
    // The answer has to be scripted before the click, because the handler asks for it during the
    // click.
    window.chooser.Confirm(Path("Popis site.txt"));
    window.Click(window.form.Button1);
  }

 private slots:
  // Every test works in a fresh current folder, where "Vystup.txt" lands.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Taken before the change of folder so that cleanup() can return to it.
    previous_folder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
  }
  void cleanup() {
    // Leaves the temporary folder before it is deleted; otherwise the process would stay in a
    // folder that no longer exists and relative names would stop resolving.
    QDir::setCurrent(previous_folder_);
    dir_.reset();
  }

  void cancelledDialogChangesNothing_data() { AddButtonDialogRows(); }
  void cancelledDialogChangesNothing() {
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    WriteExampleFiles();
    Window window;
    LoadExample(window);
    // The snapshots are taken after a load, so the tables and EditPopis hold something that a
    // cancelled dialog could wrongly clear or replace.
    const NetworkTables loaded = window.tables;
    const QStringList fields = window.Fields();
    const QStringList listing = Listing();
    window.chooser.Cancel();
    window.Click(window.form.findChild<QPushButton*>(button));
    // back() is the request of this click; the one before it belongs to LoadExample.
    QCOMPARE(window.chooser.requests.back().dialog, dialog);
    QCOMPARE(window.Fields(), fields);
    QCOMPARE(gatesim::testing::Describe(window.tables), gatesim::testing::Describe(loaded));
    QCOMPARE(Listing(), listing);
    QCOMPARE(Read(Path("Vystup.txt")), QByteArray("old\n"));
    QVERIFY(window.errors.messages.isEmpty());
  }

  void loadFillsTablesAndNothingElse() {
    WriteExampleFiles();
    const QStringList listing = Listing();
    Window window;
    window.chooser.Confirm(Path("Popis site.txt"));
    window.Click(window.form.Button1);
    QCOMPARE(window.form.EditPopis->text(), Path("Popis site.txt"));
    // The other two fields keep the relative names they started with, since a load sets the field
    // of its own button alone.
    QCOMPARE(window.form.EditVystup->text(), QString("Vystup.txt"));
    QCOMPARE(window.form.EditVstup->text(), QString("Vstupy.txt"));
    QCOMPARE(gatesim::testing::Describe(window.tables),
             gatesim::testing::Describe(gatesim::testing::Load(kExampleDescription)));
    QCOMPARE(Listing(), listing);
    QVERIFY(window.errors.messages.isEmpty());
  }

  void secondLoadAddsToTables() {
    WriteExampleFiles();
    Write(Path("more.txt"), "<input id='C'/>\n<output id='Z'/>\n");
    Window window;
    LoadExample(window);
    window.chooser.Confirm(Path("more.txt"));
    window.Click(window.form.Button1);
    QCOMPARE(window.form.EditPopis->text(), Path("more.txt"));
    // New names follow those of the first description, in order. The second description has no
    // gates, so the count of 2 below is what the example brought.
    QCOMPARE(window.tables.InputNames, (NameList{"A", "B", "M", "C"}));
    QCOMPARE(window.tables.OutputNames, (NameList{"Y", "Z"}));
    QCOMPARE(window.tables.GateList.size(), size_t(2));
  }

  void outputChoiceOnlySetsField_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << "chosen.out" << false;
    QTest::newRow("existing file, no question") << "Vystup.txt" << true;
  }
  void outputChoiceOnlySetsField() {
    QFETCH(QString, name);
    QFETCH(bool, exists);
    WriteExampleFiles();
    const QStringList listing = Listing();
    Window window;
    window.chooser.Confirm(Path(name));
    window.Click(window.form.Button3);
    QCOMPARE(window.chooser.requests.back().kind, DialogKind::kSave);
    QCOMPARE(window.form.EditVystup->text(), Path(name));
    // Choosing a name must not create the file: "chosen.out" is still missing afterwards, while
    // "Vystup.txt" was there before.
    QCOMPARE(QFile::exists(Path(name)), exists);
    QCOMPARE(Listing(), listing);
    QCOMPARE(Read(Path("Vystup.txt")), QByteArray("old\n"));
    QVERIFY(window.tables.Signals.empty());
    QVERIFY(window.errors.messages.isEmpty());
  }

  void runWritesStoredOutputNameInCurrentFolder() {
    WriteExampleFiles();
    Window window;
    LoadExample(window);
    window.chooser.Confirm(Path("Vstupy.txt"));
    window.Click(window.form.Button2);
    QCOMPARE(window.form.EditVstup->text(), Path("Vstupy.txt"));
    // The field holds the bare name "Vystup.txt", which resolves in the folder set by init(). The
    // old content is replaced, not extended.
    QCOMPARE(Read(Path("Vystup.txt")), QByteArray("0\n0\n"));
    QVERIFY(window.errors.messages.isEmpty());
  }

  // Typed text in EditPopis and EditVstup is replaced before it is read;
  // typed text in EditVystup is the next run's output file.
  void typedNames() {
    WriteExampleFiles();
    Write(Path("typed.desc"), "<input id='T'/>\n<output id='U'/>\n");
    Write(Path("typed.vec"), "000\n");
    Window window;
    // Had this name been read, T would be among the inputs; the list below holds the example's
    // names alone.
    window.form.EditPopis->setText(Path("typed.desc"));
    LoadExample(window);
    QCOMPARE(window.tables.InputNames, (NameList{"A", "B", "M"}));

    window.form.EditVstup->setText(Path("typed.vec"));
    // A relative name on purpose: typed.out has to appear in the current folder, and the stored
    // default name must stay unused.
    window.form.EditVystup->setText("typed.out");
    window.chooser.Confirm(Path("Vstupy.txt"));
    window.Click(window.form.Button2);
    QCOMPARE(window.form.EditVstup->text(), Path("Vstupy.txt"));
    QCOMPARE(Read(Path("typed.out")), QByteArray("0\n0\n"));  // "000" would give 1
    QCOMPARE(Read(Path("Vystup.txt")), QByteArray("old\n"));
    QVERIFY(window.errors.messages.isEmpty());
  }

  // Each dialog offers the name last confirmed in it: nothing at first, not
  // a cancelled name, not the field's text, not another dialog's name.
  void dialogsRememberConfirmedNames_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::newRow("Button1") << "Button1"
                             << "EditPopis";
    QTest::newRow("Button2") << "Button2"
                             << "EditVstup";
    QTest::newRow("Button3") << "Button3"
                             << "EditVystup";
  }
  void dialogsRememberConfirmedNames() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    Window window;
    auto* pressed = window.form.findChild<QPushButton*>(button);
    auto* edit = window.form.findChild<QLineEdit*>(field);
    ScriptedChooser& chooser = window.chooser;
    // The four answers are used up in order. Click 1 is offered nothing and confirms "first";
    // click 2 is offered "first" although the field says "typed", and is cancelled; click 3 is
    // offered "first" again and confirms "second"; click 4 is offered "second" and is cancelled.
    // No file has these names, so loading or running them fails, and the confirmed name must be
    // remembered all the same.
    chooser.Confirm(Path("first"));
    chooser.Cancel();
    chooser.Confirm(Path("second"));
    chooser.Cancel();
    window.Click(pressed);
    edit->setText(Path("typed"));
    window.Click(pressed);
    window.Click(pressed);
    window.Click(pressed);
    QCOMPARE(chooser.requests.size(), size_t(4));
    QCOMPARE(chooser.requests[0].offered, QString());
    QCOMPARE(chooser.requests[1].offered, Path("first"));
    QCOMPARE(chooser.requests[2].offered, Path("first"));
    QCOMPARE(chooser.requests[3].offered, Path("second"));
    // The typed text went when "second" was confirmed, and the cancelled fourth dialog left the
    // field as it was.
    QCOMPARE(edit->text(), Path("second"));
    for (QPushButton* other : {window.form.Button1, window.form.Button2, window.form.Button3}) {
      if (other == pressed) continue;
      window.Click(other);
      // Dialogs that were never confirmed still offer nothing, so the remembered name is kept per
      // dialog.
      QCOMPARE(chooser.requests.back().offered, QString());
    }
  }

  void loadErrorIsShown_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.desc"
                             << "No such file or directory";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
  }
  void loadErrorIsShown() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    Window window;
    window.chooser.Confirm(Path(name));
    window.Click(window.form.Button1);
    // The field takes the chosen name even though the load then fails.
    QCOMPARE(window.form.EditPopis->text(), Path(name));
    QCOMPARE(window.errors.messages, QStringList{Path(name) + ": " + reason});
    QCOMPARE(window.errors.windows.front(), &window.form);
    QVERIFY(window.tables.Signals.empty());
  }

  // The failure is shown with the file's name and reason; an output file
  // that the run did not name is never touched, nor is the output file when
  // the input cannot be opened. A later run still works.
  void runErrorIsShown_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    // %1 stands for the temporary folder, whose path is not known until init() has run. Chosen
    // inputs appear with their full path, while the output name appears as it was typed, so the
    // last two rows have no %1.
    QTest::newRow("missing input") << "missing.vec"
                                   << "Vystup.txt"
                                   << "%1/missing.vec: No such file or directory";
    QTest::newRow("input is a folder") << "folder"
                                       << "Vystup.txt"
                                       << "%1/folder: Is a directory";
    QTest::newRow("output in a missing folder") << "Vstupy.txt"
                                                << "nowhere/out.txt"
                                                << "nowhere/out.txt: No such file or directory";
    QTest::newRow("output name emptied") << "Vstupy.txt"
                                         << ""
                                         << "'': No such file or directory";
  }
  void runErrorIsShown() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, message);
    WriteExampleFiles();
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    Window window;
    LoadExample(window);
    // Set after the load and before Button2, because confirming the vectors starts the run at
    // once.
    window.form.EditVystup->setText(output);
    window.chooser.Confirm(Path(input));
    window.Click(window.form.Button2);
    QCOMPARE(window.form.EditVstup->text(), Path(input));
    QCOMPARE(window.errors.messages, QStringList{message.arg(dir_->path())});
    // Holds for all four rows: either the input failed before the output was opened, or the run
    // named another output.
    QCOMPARE(Read(Path("Vystup.txt")), QByteArray("old\n"));

    window.form.EditVystup->setText("Vystup.txt");
    window.chooser.Confirm(Path("Vstupy.txt"));
    window.Click(window.form.Button2);
    QCOMPARE(Read(Path("Vystup.txt")), QByteArray("0\n0\n"));
    // The recorder keeps earlier messages, so a size still at 1 means that the second run added
    // none.
    QCOMPARE(window.errors.messages.size(), 1);
  }

  // An exception inside a handler is shown, not passed to Qt's event loop,
  // and the window goes on working.
  void exceptionIsShown_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<ScriptedChooser::Throws>("throws");
    QTest::addColumn<QString>("message");
    QTest::newRow("Button1, out of memory")
        << "Button1" << ScriptedChooser::Throws::kBadAlloc << "std::bad_alloc";
    QTest::newRow("Button2, std::runtime_error")
        << "Button2" << ScriptedChooser::Throws::kRuntimeError << "thrown from the dialog";
    // An int carries no text of its own, so the handler has to fall back to a fixed message; the
    // other two rows show what() of the exception.
    QTest::newRow("Button3, not a std::exception")
        << "Button3" << ScriptedChooser::Throws::kInt << "Unknown exception";
  }
  void exceptionIsShown() {
    QFETCH(QString, button);
    QFETCH(ScriptedChooser::Throws, throws);
    QFETCH(QString, message);
    Window window;
    window.chooser.Throw(throws);
    window.Click(window.form.findChild<QPushButton*>(button));
    QCOMPARE(window.errors.messages, QStringList{message});
    QCOMPARE(window.errors.windows.front(), &window.form);

    // Button3 is used for the follow-up in all rows because it needs no loaded tables and leaves a
    // visible result in its field.
    window.chooser.Confirm(Path("after.out"));
    window.Click(window.form.Button3);
    QCOMPARE(window.form.EditVystup->text(), Path("after.out"));
  }

  // Each line of the copy reaches standard output (here a file, where it
  // would be fully buffered) while the run goes on, not when it ends: the
  // vectors come through a FIFO whose writer stops after 64 of them until
  // their 64 lines have arrived.
  void standardOutputCopyIsFlushedPerLine() {
    WriteExampleFiles();
    Window window;
    LoadExample(window);
    // Text still buffered from before must go to the real standard output; flushed after the
    // switch, it would land in the capture and spoil the comparison.
    std::fflush(stdout);
    // Keeps the real standard output open under a second descriptor, so that it can be put back
    // after descriptor 1 is pointed at the capture file.
    const int saved = ::dup(1);
    QFile capture(Path("stdout"));
    QVERIFY(capture.open(QIODevice::ReadWrite));
    ::dup2(capture.handle(), 1);
    // 64 lines of two bytes make 128 bytes, the size the capture file must reach before the writer
    // sends the last vector.
    const QByteArray first_lines = QByteArray("0\n").repeated(64);
    // Constructed before the click, because the run blocks inside Click() while it waits for
    // input. The condition opens the capture file anew by name, so it counts bytes that have
    // really left the stdio buffer.
    PausedFifoWriter vectors(
        Path("slow.vec").toStdString(), QByteArray("110\n").repeated(64).toStdString(),
        [&] { return Read(Path("stdout")).size() >= first_lines.size(); }, "110\n");
    window.chooser.Confirm(Path("slow.vec"));
    window.Click(window.form.Button2);
    vectors.Join();
    // Flushed while descriptor 1 still leads to the capture, so that bytes left in the buffer are
    // counted here and do not reach the real standard output.
    std::fflush(stdout);
    const QByteArray copied = Read(Path("stdout"));
    ::dup2(saved, 1);
    ::close(saved);
    // The checks wait until standard output is restored: a failing QVERIFY returns at once and
    // would leave descriptor 1 redirected for the tests that follow.
    QVERIFY2(vectors.ReaderCame(), "the run did not open the vector FIFO");
    QVERIFY2(vectors.ReadyInTime(),
             "the lines of the first 64 vectors did not reach standard output while the run "
             "waited for more");
    QVERIFY(window.errors.messages.isEmpty());
    // 66 lines in all: 64 before the pause, one for the last "110", and one for the undefined
    // vector after its line end.
    QCOMPARE(copied, first_lines + "0\n0\n");  // one more vector, then the end of the file
  }

  // The same steps through the window and through the command give the same
  // output file.
  void sameOutputAsCommand_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("vectors");
    // The examples folder and the command's path are macros set by the build, not paths relative
    // to the current folder, which init() has changed.
    const QString examples = GATESIM_EXAMPLES_DIR;
    QTest::newRow("two-gate example") << examples + "/Popis site.txt" << examples + "/Vstupy.txt";
    QTest::newRow("4-bit adder") << examples + "/adder4/description.txt"
                                 << examples + "/adder4/vectors.txt";
  }
  void sameOutputAsCommand() {
    QFETCH(QString, description);
    QFETCH(QString, vectors);
    Window window;
    // The output is chosen first because confirming the vectors with Button2 runs them straight
    // away into whatever EditVystup holds.
    window.chooser.Confirm(Path("window.out"));
    window.Click(window.form.Button3);
    window.chooser.Confirm(description);
    window.Click(window.form.Button1);
    window.chooser.Confirm(vectors);
    window.Click(window.form.Button2);
    QVERIFY(window.errors.messages.isEmpty());

    QProcess command;
    command.start(GATESIM_BINARY,
                  {"-q", "-l", description, "-o", Path("command.out"), "-r", vectors});
    QVERIFY2(command.waitForFinished(10000),
             qPrintable("gatesim did not finish within 10 s: " + command.errorString()));
    // Checked before the files are compared, so a failed command is reported as such and not as a
    // difference in output.
    QCOMPARE(command.exitCode(), 0);
    const QByteArray expected = Read(Path("command.out"));
    // Guards the comparison below: if neither side had written a file, both reads would give the
    // same "<missing>" and compare equal. That marker has no line feed, so it fails here.
    QVERIFY(expected.count('\n') >= 2);
    QCOMPARE(Read(Path("window.out")), expected);
  }
};

}  // namespace

// Hands the file-local suite out as a QObject that the caller owns.
std::unique_ptr<QObject> MakeHandlersSuite() { return std::make_unique<HandlersSuite>(); }

}  // namespace gatesim::shell::testing

#include "handlers_test.moc"
