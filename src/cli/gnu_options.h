// The option syntax of GNU getopt_long, so that gatesim reads its command
// line as GNU tools do: "-qW" bundles flags, "-lFILE" and "--load=FILE"
// attach a value, a long option may be shortened to any prefix that names
// only one option ("--imp" for "--import"), and "--" ends the options. The
// result spells every option out as "--name" or "--name=VALUE" (a value
// attached whatever it starts with), which a parser that knows only whole
// names then reads unambiguously.
#pragma once

#include <string>
#include <vector>

namespace gatesim {

struct OptionName {
  std::string long_name;  // without "--"
  char short_name = '\0';
  bool takes_value = false;
};

struct SpelledOut {
  // Options spelled out, and the other arguments before "--" as they stand,
  // in their order.
  std::vector<std::string> arguments;
  std::vector<std::string> after_end;  // the arguments after "--"
  // getopt's message when an option is unknown, ambiguous or lacks its
  // value, without the program's name: "unrecognized option '--lod'",
  // "option '--e' is ambiguous; possibilities: '--expect' '--explain'";
  // empty when there is none.
  std::string error;
};

// `options` in the order an ambiguity lists them; argv[0] is skipped.
SpelledOut SpellOutOptions(const std::vector<OptionName>& options, int argc,
                           const char* const* argv);

}  // namespace gatesim
