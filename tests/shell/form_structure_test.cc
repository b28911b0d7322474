// The window as built from tform1.ui: names, kinds, geometry, texts, tab
// order, initial focus, the buttons' bindings, the dialogs and the icon.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include "network/network_tables.h"
#include "scripted_dialogs.h"
#include "shell/file_dialog.h"
#include "shell/tform1.h"
#include "shell_suites.h"

// Lets a DialogKind travel through the test data columns and QFETCH. The macro specializes a Qt
// template, so it has to stand outside the namespaces below.
Q_DECLARE_METATYPE(gatesim::shell::DialogKind)

namespace gatesim::shell::testing {
namespace {

// QtTest runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. The tests build their own form, while the tables, chooser and error box
// are shared, so a test that counts requests needs its own chooser.
class FormStructureSuite : public QObject {
  Q_OBJECT

 private:
  NetworkTables tables_;
  ScriptedChooser chooser_;
  RecordingErrorBox errors_;

 private slots:
  void windowAsStored() {
    TForm1 form(tables_, chooser_, errors_);
    QCOMPARE(form.objectName(), QString("Form1"));
    QCOMPARE(form.metaObject()->className(), "TForm1");
    QVERIFY(form.isWindow());
    QCOMPARE(form.windowTitle(), QString("Form1"));
    QCOMPARE(form.size(), QSize(258, 115));  // the client area
    QCOMPARE(form.pos(), QPoint(195, 120));  // the frame's corner
    // QFont gives back the family that was asked for, not the one the system substitutes, so this
    // holds on machines without the font.
    QCOMPARE(form.font().family(), QString("MS Sans Serif"));
    QCOMPARE(form.font().pointSize(), 8);
    QCOMPARE(form.font().styleHint(), QFont::SansSerif);
  }

  void componentsAsStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // The field covers x from 8 to 184 and the button starts at 184, so the two share one pixel
    // column. The fields stand at y 8, 32 and 56, which puts EditVystup between the other two on
    // screen although it comes later in these rows.
    QTest::newRow("EditPopis") << "EditPopis"
                               << "QLineEdit" << QRect(8, 8, 177, 21) << "Popis site.txt";
    QTest::newRow("EditVstup") << "EditVstup"
                               << "QLineEdit" << QRect(8, 56, 177, 21) << "Vstupy.txt";
    QTest::newRow("Button1") << "Button1"
                             << "QPushButton" << QRect(184, 8, 25, 25) << "...";
    QTest::newRow("Button2") << "Button2"
                             << "QPushButton" << QRect(184, 56, 25, 25) << "...";
    QTest::newRow("EditVystup") << "EditVystup"
                                << "QLineEdit" << QRect(8, 32, 177, 21) << "Vystup.txt";
    QTest::newRow("Button3") << "Button3"
                             << "QPushButton" << QRect(184, 32, 25, 25) << "...";
  }

  void componentsAsStored() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    TForm1 form(tables_, chooser_, errors_);
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    // Geometry is relative to the parent, so the rectangles below mean window coordinates only for
    // direct children of the form.
    QCOMPARE(widget->parentWidget(), &form);
    QCOMPARE(widget->metaObject()->className(), kind.toLatin1());
    QCOMPARE(widget->geometry(), geometry);
    // Both widget classes have a "text" property, which lets one check serve the fields and the
    // buttons.
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->font(), form.font());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // An ampersand in the button text would create a shortcut.
      QVERIFY(button->shortcut().isEmpty());
      QVERIFY(!button->isDefault());
    }
  }

  void dialogsAsStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<DialogKind>("kind");
    QTest::newRow("OpenDialog1") << "OpenDialog1" << DialogKind::kOpen;
    QTest::newRow("OpenDialog2") << "OpenDialog2" << DialogKind::kOpen;
    QTest::newRow("SaveDialog1") << "SaveDialog1" << DialogKind::kSave;
  }

  void dialogsAsStored() {
    QFETCH(QString, name);
    QFETCH(DialogKind, kind);
    TForm1 form(tables_, chooser_, errors_);
    // Looking among direct children alone also proves that the form is the dialog's parent.
    auto* dialog = form.findChild<FileDialog*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->Kind(), kind);
    QVERIFY(dialog->FileName().isEmpty());
  }

  // The .ui connections: each button asks its own dialog.
  void buttonsBoundToHandlers_data() { AddButtonDialogRows(); }

  void buttonsBoundToHandlers() {
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    // A fresh chooser starts without requests, so a count of 1 means that one click asked exactly
    // one dialog.
    ScriptedChooser chooser;
    TForm1 form(tables_, chooser, errors_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(chooser.requests.size(), size_t(1));
    QCOMPARE(chooser.requests[0].dialog, dialog);
    QCOMPARE(chooser.last_window, &form);
  }

  void focusStartsOnEditPopisAndTabsInStoredOrder() {
    TForm1 form(tables_, chooser_, errors_);
    form.show();
    // Keyboard focus exists only in the active window; without this and the wait below,
    // focusWidget() could be null.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.EditPopis);
    // The list ends where the focus started, so the loop proves that the order closes into a ring.
    // Shift+Tab from EditPopis must then lead back to Button3.
    const QList<QWidget*> forward = {form.EditVstup,  form.Button1, form.Button2,
                                     form.EditVystup, form.Button3, form.EditPopis};
    for (QWidget* expected : forward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), expected->objectName());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.Button3);
  }

  void iconIs32By32In16Colours() {
    const QImage picture(":/gatesim/gatesim-gui.png");
    QCOMPARE(picture.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
      // Pixel values include alpha, so one colour at two opacities counts as two.
      for (int x = 0; x < 32; ++x) colours.insert(picture.pixel(x, y));
    }
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
    TForm1 form(tables_, chooser_, errors_);
    QVERIFY(!form.windowIcon().isNull());
    // Images in different pixel formats compare unequal, hence the conversion of both sides to one
    // format.
    QCOMPARE(form.windowIcon().pixmap(32, 32).toImage().convertToFormat(
                 QImage::Format_ARGB32_Premultiplied),
             picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
};

}  // namespace

// The suite class is local to this source file, so code elsewhere gets it through this factory as
// a plain QObject.
std::unique_ptr<QObject> MakeFormStructureSuite() { return std::make_unique<FormStructureSuite>(); }

}  // namespace gatesim::shell::testing

#include "form_structure_test.moc"
