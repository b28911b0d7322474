// The built gatesim-gui as a program: how it starts where no window system
// can be reached, and what it sets up before it shows anything.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "shell_suites.h"

extern char** environ;

namespace gatesim::shell::testing {
namespace {

constexpr int kWaitMs = 10000;

// True when the process `pid` ignores signal `number`, read from the
// SigIgn mask in /proc/PID/status.
bool Ignores(pid_t pid, int number) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigIgn:")) continue;
    bool ok = false;
    const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
    return ok && (mask >> (number - 1) & 1) != 0;
  }
  return false;
}

// Ends `pid` and reaps it, with SIGKILL when SIGTERM is not enough.
void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  QElapsedTimer clock;
  clock.start();
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (clock.elapsed() > kWaitMs) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    QThread::msleep(10);
  }
}

class ProgramSuite : public QObject {
  Q_OBJECT

 private slots:
  void withoutDisplay_data() {
    QTest::addColumn<QString>("platform");  // empty: not set
    QTest::addColumn<QString>("display");   // empty: not set
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << QByteArray(
                                        "gatesim-gui: cannot show the window: no display "
                                        "(DISPLAY is not set)\n");
    QTest::newRow("xcb, no DISPLAY") << "xcb"
                                     << ""
                                     << QByteArray(
                                            "gatesim-gui: cannot show the window: no "
                                            "display (DISPLAY is not set)\n");
    QTest::newRow("xcb, a display nobody serves")
        << "xcb"
        << ":4711"
        << QByteArray(
               "gatesim-gui: cannot show the window: cannot connect to the display "
               "':4711'\n");
    QTest::newRow("a platform that does not exist")
        << "nosuch"
        << ""
        << QByteArray(
               "gatesim-gui: cannot show the window: the platform 'nosuch' could not be "
               "started\n");
  }
  void withoutDisplay() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QByteArray, message);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(name);
    }
    if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty()) environment.insert("DISPLAY", display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(GATESIM_GUI_BINARY, {});
    QVERIFY2(program.waitForFinished(kWaitMs), "gatesim-gui did not end within 10 s");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(), message);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
  }

  // A reader of the copy on standard output that goes away must not end the
  // program: it starts with SIGPIPE at its default and ignores it.
  void ignoresBrokenPipe() {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    QByteArray binary = GATESIM_GUI_BINARY;
    char* arguments[] = {binary.data(), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the suite's own platform, inherited
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, binary.constData(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    QCOMPARE(spawned, 0);
    QElapsedTimer clock;
    clock.start();
    bool ignored = false;
    while (!(ignored = Ignores(pid, SIGPIPE)) && clock.elapsed() < kWaitMs) QThread::msleep(10);
    Stop(pid);
    QVERIFY2(ignored, "gatesim-gui did not ignore SIGPIPE within 10 s");
  }
};

}  // namespace

std::unique_ptr<QObject> MakeProgramSuite() { return std::make_unique<ProgramSuite>(); }

}  // namespace gatesim::shell::testing

#include "program_test.moc"
