// The QtTest suites of the window, each run by name from shell_test_main.cc
// (one CTest entry per suite).
#pragma once

#include <QObject>
#include <memory>

namespace gatesim::shell::testing {

std::unique_ptr<QObject> MakeFormStructureSuite();
std::unique_ptr<QObject> MakeHandlersSuite();
std::unique_ptr<QObject> MakeQtDialogsSuite();
std::unique_ptr<QObject> MakeProgramSuite();

}  // namespace gatesim::shell::testing
