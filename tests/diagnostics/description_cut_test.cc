// A description cut off at any byte must not load a different network in
// silence: -W (or the warning that a load declared nothing) has to tell, or
// the cut text must load what the whole file does, or it must itself be a
// complete description.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "diagnostics/description_lint.h"
#include "io/text_input.h"
#include "network/description_reader.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;

using Found = std::set<std::tuple<std::size_t, std::size_t, std::string>>;

Found Warnings(std::string_view text) {
  Found found;
  for (const Diagnostic& d : LintDescription(text)) found.emplace(d.line, d.column, d.message);
  return found;
}

NetworkTables Tables(std::string_view text) {
  NetworkTables tables;
  LoadDescriptionText(tables, text);
  return tables;
}

bool StartsWith(const NameList& whole, const NameList& part) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// The tables of the whole file cut short: every list a beginning of the
// whole's, every signal one of the whole's.
bool CutShort(const NetworkTables& whole, const NetworkTables& part) {
  for (const auto& [name, value] : part.Signals) {
    if (!whole.Signals.count(name)) return false;
  }
  return StartsWith(whole.InputNames, part.InputNames) &&
         StartsWith(whole.OutputNames, part.OutputNames) &&
         part.GateList.size() <= whole.GateList.size() &&
         std::equal(part.GateList.begin(), part.GateList.end(), whole.GateList.begin());
}

// Every cut of `bytes` (the file as stored, before line ends are made single
// line feeds) is one of:
// - flagged: -W gives a warning that the whole file does not get, or the load
//   declares no inputs, outputs or gates (said even without -W);
// - whole: the tables are exactly those of the whole file;
// - complete: the cut text ends with a line end and its tables are the whole
//   file's cut short. This is a cut right after the line end of a line that
//   closes a gate ("</gate>") or an element outside gates ("<input .../>"):
//   the shorter text is a description of its own, and nothing in it can tell
//   that more was meant to follow. Any other cut leaves a last line without
//   its line end, a value without its closing quote or a gate without its
//   closing element, each of which -W names.
void ExpectEveryCutToldOrHarmless(const std::string& name, const std::string& bytes) {
  std::string whole_text = bytes;
  TranslateLineEnds(whole_text);
  const Found whole_warnings = Warnings(whole_text);
  const NetworkTables whole = Tables(whole_text);
  ASSERT_GT(DeclarationCount(whole), 0u) << name;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::string text = bytes.substr(0, cut);
    TranslateLineEnds(text);
    const NetworkTables part = Tables(text);
    const Found warnings = Warnings(text);
    const bool flagged =
        DeclarationCount(part) == 0 || !std::includes(whole_warnings.begin(), whole_warnings.end(),
                                                      warnings.begin(), warnings.end());
    if (flagged || Describe(part) == Describe(whole)) continue;
    EXPECT_TRUE(!text.empty() && text.back() == '\n' && CutShort(whole, part))
        << name << " cut after byte " << cut << " loads, in silence,\n"
        << Describe(part) << "\ninstead of\n"
        << Describe(whole) << "\nfrom:\n"
        << text;
  }
}

TEST(DescriptionCut, BundledExamplesAreWarningFree) {
  for (const char* file : {"/Popis site.txt", "/adder4/description.txt"}) {
    std::string text = testing::ReadFile(std::string(GATESIM_EXAMPLES_DIR) + file);
    TranslateLineEnds(text);
    EXPECT_TRUE(Warnings(text).empty()) << file;
  }
}

TEST(DescriptionCut, BundledExamplesCutAnywhereAreToldOrWhole) {
  for (const char* file : {"/Popis site.txt", "/adder4/description.txt"}) {
    ExpectEveryCutToldOrHarmless(file, testing::ReadFile(std::string(GATESIM_EXAMPLES_DIR) + file));
  }
}

TEST(DescriptionCut, FixturesCutAnywhereAreToldOrWholeOrComplete) {
  const struct {
    const char* name;
    std::string bytes;
  } fixtures[] = {
      // Inputs and outputs declared before the gates: a cut after an input's
      // line is a complete description of fewer inputs.
      {"declared first",
       "<input id='A'/>\n<input id='B'/>\n<output id='Y'/>\n"
       "<gate type='and'>\n  <input id='A'/>\n  <input id='B'/>\n  <output id='M'/>\n</gate>\n"
       "<gate type='not'>\n  <input id='M'/>\n  <output id='Y'/>\n</gate>\n"},
      // The output declared last: a cut after the first gate is complete.
      {"output last",
       "<gate type='and'><input id='A'/><input id='B'/><output id='M'/></gate>\n"
       "<gate type='not'><input id='M'/><output id='Y'/></gate>\n<output id='Y'/>\n"},
      // Written on Windows: a cut between CR and LF leaves a lone CR.
      {"CR LF",
       "<output id='Y'/>\r\n<gate type='and'>\r\n<input id='A'/>\r\n<input id='B'/>\r\n"
       "<output id='M'/>\r\n</gate>\r\n<gate type='not'>\r\n<input id='M'/>\r\n"
       "<output id='Y'/>\r\n</gate>\r\n"},
      // Comments and blank lines between elements.
      {"comments",
       "<!-- half adder -->\n\n<output id='S'/>\n<output id='C'/>\n"
       "<gate type='xor'><input id='a'/><input id='b'/><output id='S'/></gate>\n\n"
       "<gate type='and'><input id='a'/><input id='b'/><output id='C'/></gate>\n"},
      // Warned as a whole (a gate reads M before its driver): only warnings
      // the whole file does not get tell a cut.
      {"warned whole",
       "<output id='Y'/>\n<gate type='not'><input id='M'/><output id='Y'/></gate>\n"
       "<gate type='and'><input id='A'/><input id='B'/><output id='M'/></gate>\n"},
  };
  for (const auto& fixture : fixtures) ExpectEveryCutToldOrHarmless(fixture.name, fixture.bytes);
}

}  // namespace
}  // namespace gatesim
