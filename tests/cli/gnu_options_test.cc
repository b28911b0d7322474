// Options read as GNU getopt_long reads them, spelled out for the parser.
#include "cli/gnu_options.h"

#include <gtest/gtest.h>

namespace gatesim {
namespace {

// The names share prefixes on purpose: '--imp' fits one entry, '--ex' fits three. The ambiguity
// messages expected below list the candidates in this order, so an entry starting with 'ex' added
// here changes them. '\0' marks an option without a short letter; the last field says whether it
// takes an argument.
const std::vector<OptionName> kOptions = {
    {"quiet", 'q', false},    {"load", 'l', true},    {"expect", 'e', true},
    {"explain", '\0', false}, {"import", '\0', true}, {"exhaustive-vectors", '\0', true},
};

// The brackets keep word boundaries and empty words visible: {"-e", ""} gives "[-e][]", while an
// empty list gives "".
std::string Join(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += "[" + word + "]";
  return joined;
}

TEST(GnuOptions, SpellsOutWhatGetoptAcceptsAndNamesWhatItRefuses) {
  // In "-qlP", q takes no argument, so l is read as the next option and the rest, "P", becomes its
  // argument.
  struct {
    std::vector<const char*> argv;
    const char* arguments;
    const char* after_end;
    const char* error;
  } cases[] = {
      {{"--imp", "c.bench"}, "[--import=c.bench]", "", ""},
      {{"--lo=-x", "--q", "stray"}, "[--load=-x][--quiet][stray]", "", ""},
      {{"-qlP", "-e", "", "-"}, "[--quiet][--load=P][--expect=][-]", "", ""},
      {{"--explain", "--", "-q", "--"}, "[--explain]", "[-q][--]", ""},
      {{"--load", "--"}, "[--load=--]", "", ""},
      {{"--lod", "x.txt"}, "", "", "unrecognized option '--lod'"},
      {{"--e", "x"},
       "",
       "",
       "option '--e' is ambiguous; possibilities: '--expect' '--explain' '--exhaustive-vectors'"},
      {{"--ex=x"},
       "",
       "",
       "option '--ex=x' is ambiguous; possibilities: '--expect' '--explain' "
       "'--exhaustive-vectors'"},
      {{"--quiet=1"}, "", "", "option '--quiet' doesn't allow an argument"},
      {{"-q", "--load"}, "", "", "option '--load' requires an argument"},
      {{"-ql"}, "", "", "option requires an argument -- 'l'"},
      {{"-x"}, "", "", "invalid option -- 'x'"},
  };
  for (const auto& c : cases) {
    // Parsing starts after argv[0], so each case gets a program name in front.
    std::vector<const char*> argv = {"gatesim"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    SpelledOut spelled = SpellOutOptions(kOptions, static_cast<int>(argv.size()), argv.data());
    const std::string context = Join({c.argv.begin(), c.argv.end()});
    EXPECT_EQ(spelled.error, c.error) << context;
    // A refused command line is judged by its message alone; the empty strings in those rows are
    // not compared.
    if (spelled.error.empty()) {
      EXPECT_EQ(Join(spelled.arguments), c.arguments) << context;
      EXPECT_EQ(Join(spelled.after_end), c.after_end) << context;
    }
  }
}

}  // namespace
}  // namespace gatesim
