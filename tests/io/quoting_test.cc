#include "io/quoting.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "io/file_error.h"
#include "io/stream_names.h"

namespace gatesim {
namespace {

struct Shown {
  std::string text;
  std::string shown;
};

TEST(QuoteFileName, OrdinaryNamesStandAsTheyAreOthersAsAShellTakesThem) {
  const Shown cases[] = {
      {"Vstupy.txt", "Vstupy.txt"},
      {"/tmp/run-1/a_b+c,d%e:f=g@h.vec", "/tmp/run-1/a_b+c,d%e:f=g@h.vec"},
      {"backup~", "backup~"},
      {"Vstupy\xc4\x8d.txt", "Vstupy\xc4\x8d.txt"},  // UTF-8 is printable
      {"", "''"},
      {"Popis site.txt", "'Popis site.txt'"},
      {"it's", "'it'\\''s'"},
      {"a\"b", "'a\"b'"},
      {"~home", "'~home'"},
      {"#1", "'#1'"},
      {"$HOME;*?", "'$HOME;*?'"},
      {"a\\b", "'a\\b'"},
      {"a\nb", "$'a\\nb'"},
      {"tab\there", "$'tab\\there'"},
      {"it's\r", "$'it\\'s\\r'"},
      {"back\\slash\x01", "$'back\\\\slash\\x01'"},
      {"bad\xff", "$'bad\\xff'"},
      {"\xc4", "$'\\xc4'"},  // a character cut short
      {"\xe2\x80\xae"
       "evil",
       "$'\\xe2\\x80\\xae"
       "evil'"},  // reorders the text after it
  };
  for (const Shown& c : cases) EXPECT_EQ(QuoteFileName(c.text), c.shown) << c.text;
}

TEST(QuoteName, EscapesWhatDoesNotPrintAndNothingElse) {
  const Shown cases[] = {
      {"Y", "'Y'"},
      {"a b=\"c\"", "'a b=\"c\"'"},
      {"Y\"/>\n<input id=", "'Y\"/>\\n<input id='"},
      {"\x1b[31m", "'\\x1b[31m'"},
      {"x\\ny", "'x\\\\ny'"},
      {"\xc2\x85", "'\\xc2\\x85'"},           // a C1 control
      {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},  // a surrogate
      {"\xc0\xaf", "'\\xc0\\xaf'"},           // an overlong form
      {"\xf0\x9f\x99\x82", "'\xf0\x9f\x99\x82'"},
  };
  for (const Shown& c : cases) EXPECT_EQ(QuoteName(c.text), c.shown) << c.text;
  // A value that ran on to a far "'" is cut like a line.
  std::string swallowed(kShownLineBytes, 'a');
  EXPECT_EQ(QuoteName(swallowed + "\n<input id="), "'" + swallowed + "'... (91 bytes)");
}

// Every byte, in every neighbourhood that matters to an escape, comes back
// as it went in; what is not a whole quoted text with valid escapes is
// refused rather than guessed at.
TEST(UnquoteText, ReadsBackWhatEscapeTextWrote) {
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::string& around : {std::string("a"), std::string("\\"), std::string("'")}) {
      const std::string text = around + static_cast<char>(byte) + "x" + around;
      EXPECT_EQ(UnquoteText("'" + EscapeText(text, '\'') + "'", '\''), text) << byte;
    }
  }
  EXPECT_EQ(UnquoteText("''", '\''), "");
  EXPECT_EQ(UnquoteText("'\\xFF\\x41'", '\''),
            "\xff"
            "A");
  for (const char* refused :
       {"", "'", "a", "'a", "a'", "'a'b'", "'\\'", "'\\q'", "'\\x4'", "'\\xg0'", "\"a\""}) {
    EXPECT_FALSE(UnquoteText(refused, '\'')) << refused;
  }
}

TEST(QuoteLine, CutsALongLineWithAMark) {
  EXPECT_EQ(QuoteLine("1 0 x"), "\"1 0 x\"");
  EXPECT_EQ(QuoteLine("say \"2\"\t"), "\"say \\\"2\\\"\\t\"");
  std::string exact(kShownLineBytes, '1');
  EXPECT_EQ(QuoteLine(exact), "\"" + exact + "\"");
  EXPECT_EQ(QuoteLine(exact + "2"), "\"" + exact + "\"... (81 bytes)");
  // A two-byte character across the cut is left out whole.
  std::string split(kShownLineBytes - 1, '0');
  EXPECT_EQ(QuoteLine(split + "\xc4\x8d" + "000"), "\"" + split + "\"... (84 bytes)");
}

TEST(FileErrorMessage, QuotesTheFileButNotAStream) {
  EXPECT_EQ((FileError{"a b", "No such file or directory"}.Message()),
            "'a b': No such file or directory");
  EXPECT_EQ((FileError{"", "No such file or directory"}.Message()),
            "'': No such file or directory");
  EXPECT_EQ(StreamErrorFromErrno(kStandardOutput, ENOSPC).Message(),
            "standard output: No space left on device");
  EXPECT_EQ(QuoteFileName(kStandardInput), "standard input");
  EXPECT_EQ((FileError{"standard input", "No such file or directory"}.Message()),
            "'standard input': No such file or directory")
      << "a file of that name is not the stream";
}

}  // namespace
}  // namespace gatesim
