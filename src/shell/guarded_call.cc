/*
 * Runs the work, keeps an escaping exception as a pointer, and reports it in a second try block,
 * so that a failure while reporting is caught too.
 */
#include "shell/guarded_call.h"

#include <cstdio>
#include <exception>
#include <string>

namespace gatesim::shell {
namespace {

std::string MessageOf(std::exception_ptr caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace

bool CallGuarded(const std::function<void()>& work, ErrorBox& errors, QWidget* window) noexcept {
  std::exception_ptr caught;
  try {
    work();
    return true;
  } catch (...) {
    caught = std::current_exception();
  }
  // Declared outside the try so that the handler can still print the text when Show() throws; it
  // is empty if building the text failed.
  std::string message;
  try {
    message = MessageOf(caught);
    errors.Show(window, QString::fromLocal8Bit(message.data(), qsizetype(message.size())));
  } catch (...) {
    std::fprintf(stderr, "gatesim-gui: %s\n", message.empty() ? "out of memory" : message.c_str());
  }
  return false;
}

}  // namespace gatesim::shell
