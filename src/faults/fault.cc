/*
 * Turns faults into text and back: the quoting writer escapes the signal and then goes through the
 * plain writer, while the reader works from the last slash outwards and undoes the quoting last.
 */
#include "faults/fault.h"

#include <charconv>

#include "io/quoting.h"

namespace gatesim {

std::string FaultName(const Fault& fault) {
  std::string name = fault.signal;
  name += fault.stuck == 1 ? "/1" : "/0";
  if (fault.gate != 0) name += "@" + std::to_string(fault.gate);
  return name;
}

std::string ShownFaultName(const Fault& fault) {
  const std::string& name = fault.signal;
  if (!name.starts_with('\'') && EscapeText(name) == name) return FaultName(fault);
  Fault shown = fault;
  shown.signal = "'" + EscapeText(name, '\'') + "'";
  return FaultName(shown);
}

std::optional<Fault> ParseFault(std::string_view text) {
  Fault fault;
  const std::size_t slash = text.rfind('/');
  if (slash == std::string_view::npos || slash + 1 >= text.size()) return std::nullopt;
  std::string_view rest = text.substr(slash + 1);
  if (rest.size() > 1) {
    if (rest[1] != '@' || rest.size() == 2) return std::nullopt;
    const std::string_view digits = rest.substr(2);
    // Refusing a leading zero rejects gate 0, which marks a stem fault, and keeps @07 from being a
    // second spelling of @7.
    if (digits.front() == '0') return std::nullopt;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), fault.gate);
    // Both tests are needed: 4294967296 overflows and sets error, while 7x parses as 7 and leaves
    // end before the x.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  }
  if (rest[0] != '0' && rest[0] != '1') return std::nullopt;
  fault.stuck = rest[0] - '0';
  const std::string_view name = text.substr(0, slash);
  std::optional<std::string> unquoted;
  if (name.starts_with('\'')) unquoted = UnquoteText(name, '\'');
  fault.signal = unquoted ? std::move(*unquoted) : std::string(name);
  return fault;
}

}  // namespace gatesim
