// The real seams, answered the way a user would: the QFileDialog behind
// QtFileChooser, the QMessageBox behind QtErrorBox, and CallGuarded.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <new>
#include <stdexcept>

#include "modal_answer.h"
#include "scripted_dialogs.h"
#include "shell/dialog_placement.h"
#include "shell/guarded_call.h"
#include "shell/qt_error_box.h"
#include "shell/qt_file_chooser.h"
#include "shell_suites.h"

// Lets a QTest column hold a DialogKind. The macro has to stand outside any namespace and before
// the first addColumn<DialogKind>.
Q_DECLARE_METATYPE(gatesim::shell::DialogKind)

namespace gatesim::shell::testing {
namespace {

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, so a
// new case usually needs only a new row. QFETCH finds a column by its name and exact type.
class QtDialogsSuite : public QObject {
  Q_OBJECT

 private slots:
  void fileDialog_data() {
    QTest::addColumn<DialogKind>("kind");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("answer");  // empty: the user cancels
    // This file is never created, so the row shows that the chooser hands back a typed name
    // without checking that it exists.
    QTest::newRow("open, first time, file that does not exist") << DialogKind::kOpen << ""
                                                                << "missing.txt";
    QTest::newRow("open, offering the last name") << DialogKind::kOpen << "exists.txt"
                                                  << "exists.txt";
    QTest::newRow("open, cancelled") << DialogKind::kOpen << "exists.txt"
                                     << "";
    // A question about overwriting would be a second modal window, which AnswerModal rejects and
    // counts, so the check for zero unexpected windows would fail.
    QTest::newRow("save over an existing file, no question") << DialogKind::kSave << ""
                                                             << "exists.txt";
    QTest::newRow("save, new file") << DialogKind::kSave << "exists.txt"
                                    << "new.txt";
    QTest::newRow("save, cancelled") << DialogKind::kSave << ""
                                     << "";
  }
  void fileDialog() {
    QFETCH(DialogKind, kind);
    QFETCH(QString, offered);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    QFile existing(dir.filePath("exists.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // An empty column becomes a null QString, not the path of the directory itself.
    const QString offered_path = offered.isEmpty() ? QString() : dir.filePath(offered);

    QWidget window;
    window.show();
    QtFileChooser chooser;
    std::optional<QString> chosen;
    // The callback only records what it sees, and the checks follow after the call. A failing
    // QCOMPARE merely returns from the function it stands in, so inside the lambda it would not
    // end the test.
    QString seen_name, seen_offer;
    QFileDialog::AcceptMode seen_accept{};
    QFileDialog::FileMode seen_mode{};
    bool seen_no_question = false, seen_modal = false;
    QWidget* seen_parent = nullptr;
    const ModalOutcome outcome =
        AnswerModal([&] { chosen = chooser.Choose(&window, "SaveDialog1", kind, offered_path); },
                    [&](QWidget* modal) {
                      auto* dialog = qobject_cast<QFileDialog*>(modal);
                      // A modal window of another kind gets no answer here; AnswerModal rejects it
                      // after its limit and reports the failure.
                      if (dialog == nullptr) return;
                      seen_name = dialog->objectName();
                      seen_parent = dialog->parentWidget();
                      seen_modal = dialog->isModal();
                      seen_accept = dialog->acceptMode();
                      seen_mode = dialog->fileMode();
                      seen_no_question = dialog->testOption(QFileDialog::DontConfirmOverwrite);
                      // This is the object name of the name field in Qt's own file dialog. If the
                      // field is not found, the dialog is left unanswered unless the row cancels.
                      auto* name_field = dialog->findChild<QLineEdit*>("fileNameEdit");
                      if (name_field != nullptr) seen_offer = name_field->text();
                      if (answer.isEmpty()) {
                        dialog->reject();
                      } else if (name_field != nullptr) {
                        // Typed as a user would (selectFile() leaves a field
                        // that has the focus alone).
                        name_field->setFocus();
                        // The full path makes the result independent of the directory the dialog
                        // is showing.
                        name_field->setText(dir.filePath(answer));
                        // QFileDialog declares accept() protected, so it is invoked by name as a
                        // slot.
                        QMetaObject::invokeMethod(dialog, "accept");
                      }
                    });
    // Checked first, because a dialog that had to be rejected would make the later comparisons
    // misleading.
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    QCOMPARE(outcome.unexpected, 0);
    QCOMPARE(seen_name, QString("SaveDialog1"));
    QCOMPARE(seen_parent, &window);
    QVERIFY(seen_modal);
    // AnyFile is expected for opening too; it is the mode that accepts a name that does not exist.
    QCOMPARE(seen_mode, QFileDialog::AnyFile);
    QCOMPARE(seen_accept,
             kind == DialogKind::kSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(seen_no_question, kind == DialogKind::kSave);
    // A full path was passed in, but the field is expected to show the bare file name.
    QCOMPARE(seen_offer, offered);  // the offered name, or an empty name field
    if (answer.isEmpty()) {
      QVERIFY(!chosen.has_value());
    } else {
      QVERIFY(chosen.has_value());
      QCOMPARE(*chosen, dir.filePath(answer));
    }
    // Choosing a name must not create the file, neither for opening nor for saving.
    QVERIFY(!QFile::exists(dir.filePath("missing.txt")));
    QVERIFY(!QFile::exists(dir.filePath("new.txt")));
  }

  // The file dialog is 624 x 412 where nothing limits it; twm's frame is 4
  // pixels wide with a 19-pixel title bar; the window's frame is 266 x 142
  // at 195, 120.
  void dialogGeometry_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");  // the client geometry
    const QSize dialog(624, 412), minimum(300, 200);
    const QRect window(195, 120, 266, 142);
    // With its frame the dialog is 632 x 439. Centred on the window's centre at 327, 190, the
    // frame would start at 11, -29; the top is moved to 0, which puts the client area at 15, 23.
    QTest::newRow("taller than the room above the window: title bar moved onto the screen")
        << dialog << minimum << window << QRect(0, 0, 1024, 768) << QRect(15, 23, 624, 412);
    // The frame is 208 x 127, so it starts at 327 - 104 = 223 and 190 - 63 = 127; adding the
    // borders of 4 and 23 gives 227, 150.
    QTest::newRow("room enough: centred over the window")
        << QSize(200, 100) << QSize(100, 50) << window << QRect(0, 0, 1024, 768)
        << QRect(227, 150, 200, 100);
    // The frame takes 8 pixels across and 27 down, which leaves 472 x 273 of 480 x 300.
    QTest::newRow("screen smaller than the dialog: shrunk to the screen")
        << dialog << minimum << window << QRect(0, 0, 480, 300) << QRect(4, 23, 472, 273);
    // The minimum wins over the 472 x 273 that would fit, so the dialog runs off the right and
    // bottom edges while its top left corner stays visible.
    QTest::newRow("minimum larger than the screen: the title bar stays on it")
        << dialog << QSize(500, 320) << window << QRect(0, 0, 480, 300) << QRect(4, 23, 500, 320);
    // The frame is 408 x 327, so its last possible start is 616, 441, and the client area begins
    // at 620, 464.
    QTest::newRow("window near the bottom right: kept inside")
        << QSize(400, 300) << minimum << QRect(900, 700, 266, 142) << QRect(0, 0, 1024, 768)
        << QRect(620, 464, 400, 300);
    // The limits are those of the area, not of the origin: the top is held at 30, so the client
    // area starts at 30 + 23 = 53.
    QTest::newRow("available area below a panel and on a second screen")
        << dialog << minimum << QRect(1300, 40, 266, 142) << QRect(1024, 30, 1280, 994)
        << QRect(1120, 53, 624, 412);
  }
  void dialogGeometry() {
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QRect, over);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    const QMargins frame(4, 23, 4, 4);
    const QRect placed = DialogGeometry(size, minimum, over, frame, area);
    QCOMPARE(placed, expected);
    // The sums add the frame's 4 + 4 and 23 + 4. Containment is required only where the minimum
    // size fits; the row with minimum 500 x 320 needs 508 of 480 pixels and is left out.
    if (minimum.width() + 8 <= area.width() && minimum.height() + 27 <= area.height()) {
      QVERIFY(area.contains(placed.marginsAdded(frame)));
    }
  }

  void errorBoxIsModalCriticalWithOneButton() {
    QWidget window;
    window.show();
    QtErrorBox box;
    QString text, title;
    QMessageBox::Icon icon{};
    qsizetype buttons = 0;
    bool modal = false;
    QWidget* parent = nullptr;
    const ModalOutcome outcome =
        AnswerModal([&] { box.Show(&window, "in.vec: No such file or directory"); },
                    [&](QWidget* shown) {
                      auto* message = qobject_cast<QMessageBox*>(shown);
                      if (message == nullptr) return;
                      text = message->text();
                      title = message->windowTitle();
                      icon = message->icon();
                      buttons = message->buttons().size();
                      modal = message->isModal();
                      parent = message->parentWidget();
                      // Clicking the button closes the box as a user would, which lets Show()
                      // return.
                      message->buttons().front()->click();
                    });
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    QCOMPARE(outcome.unexpected, 0);
    QCOMPARE(text, QString("in.vec: No such file or directory"));
    QCOMPARE(title, QCoreApplication::applicationName());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(modal);
    QCOMPARE(parent, &window);
  }

  void callGuarded_data() {
    // A number stands for the exception because the row cannot carry a throw; the lambda in
    // callGuarded() turns it back into one.
    QTest::addColumn<int>("throws");  // 0 nothing, 1 bad_alloc, 2 runtime_error, 3 int
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no exception") << 0 << true << QStringList{};
    QTest::newRow("out of memory") << 1 << false << QStringList{"std::bad_alloc"};
    QTest::newRow("std::exception") << 2 << false << QStringList{"no such gate"};
    QTest::newRow("anything else") << 3 << false << QStringList{"Unknown exception"};
  }
  void callGuarded() {
    QFETCH(int, throws);
    QFETCH(bool, completed);
    QFETCH(QStringList, shown);
    RecordingErrorBox errors;
    QWidget window;
    const bool result = CallGuarded(
        [&] {
          if (throws == 1) throw std::bad_alloc();
          if (throws == 2) throw std::runtime_error("no such gate");
          // An int has no what(), so the expected message is a fixed text.
          if (throws == 3) throw 7;
        },
        errors, &window);
    QCOMPARE(result, completed);
    QCOMPARE(errors.messages, shown);
    // When no box was shown the list is expected to be empty and nothing is compared here.
    for (QWidget* shown_over : errors.windows) QCOMPARE(shown_over, &window);
  }

  // Even an error box that fails does not let the exception out.
  void callGuardedSurvivesFailingErrorBox() {
    // The box throws while the first exception is being handled. The call must still return false,
    // here also with a null window.
    class FailingBox final : public ErrorBox {
     public:
      void Show(QWidget*, const QString&) override { throw std::bad_alloc(); }
    } failing;
    QVERIFY(!CallGuarded([] { throw std::runtime_error("first"); }, failing, nullptr));
  }
};

}  // namespace

// The suite class is local to this file, so this function is how other code obtains one; the
// caller owns it.
std::unique_ptr<QObject> MakeQtDialogsSuite() { return std::make_unique<QtDialogsSuite>(); }

}  // namespace gatesim::shell::testing

#include "qt_dialogs_test.moc"
