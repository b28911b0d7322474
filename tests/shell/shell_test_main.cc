// Runs one QtTest suite of the window:  gatesim_shell_tests SUITE [QtTest options]
// Without a display the offscreen platform is used.
#include <QApplication>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shell/application_setup.h"
#include "shell_suites.h"

int main(int argc, char** argv) {
  using namespace gatesim::shell::testing;
  const std::map<std::string, std::unique_ptr<QObject> (*)()> suites = {
      {"FormStructure", MakeFormStructureSuite},
      {"Handlers", MakeHandlersSuite},
      {"QtDialogs", MakeQtDialogsSuite},
      {"Program", MakeProgramSuite},
  };
  if (argc < 2 || suites.count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: %s SUITE [QtTest options]; suites:", argv[0]);
    for (const auto& [name, make] : suites) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A test function stuck where no bounded wait of its own can see it stops
  // with a stack trace after a minute, well before CTest's timeout.
  if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) {
    qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
  }

  std::vector<char*> qtest_args{argv[0]};
  for (int i = 2; i < argc; ++i) qtest_args.push_back(argv[i]);
  int qtest_argc = int(qtest_args.size());

  QApplication application(qtest_argc, qtest_args.data());
  gatesim::shell::SetUpApplication(application);
  std::unique_ptr<QObject> suite = suites.at(argv[1])();
  return QTest::qExec(suite.get(), qtest_argc, qtest_args.data());
}
