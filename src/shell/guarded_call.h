// Runs work that Qt's event loop must never see an exception escape from: a
// click handler, or the start-up in main.
//
// A caller may rely on: CallGuarded() never throws. An exception escaping
// `work` is shown in `errors` (its what() text, or "Unknown exception") and
// CallGuarded() returns false; if even showing fails, one line goes to
// standard error instead.
#pragma once

#include <functional>

#include "shell/error_box.h"

class QWidget;

namespace gatesim::shell {

bool CallGuarded(const std::function<void()>& work, ErrorBox& errors, QWidget* window) noexcept;

}  // namespace gatesim::shell
