#include "network/description_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace gatesim {
namespace {

using testing::Describe;
using testing::kExampleDescription;
using testing::Load;

TEST(DescriptionReader, ExampleYieldsItsTables) {
  EXPECT_EQ(Describe(Load(kExampleDescription)),
            "S{A=-1 B=-1 M=-1 Y=-1} I[A B M] O[Y] "
            "G[{A:in B:in M:out typ:and} {M:in Y:out typ:not}]");
}

// The lists grow with each load, so I, O and G hold the example twice. A signal that the new text
// names goes back to -1, as Y does from 1, while Z, which it does not name, keeps its 1.
TEST(DescriptionReader, SecondLoadAppendsAndResetsSignals) {
  NetworkTables tables = Load(kExampleDescription);
  tables.Signals["Y"] = 1;
  tables.Signals["Z"] = 1;  // named only by an earlier description
  LoadDescriptionText(tables, kExampleDescription);
  EXPECT_EQ(Describe(tables),
            "S{A=-1 B=-1 M=-1 Y=-1 Z=1} I[A B M A B M] O[Y Y] "
            "G[{A:in B:in M:out typ:and} {M:in Y:out typ:not} "
            "{A:in B:in M:out typ:and} {M:in Y:out typ:not}]");
}

// `text` is a std::string so that a case can hold a zero byte; `tables` can stay a C string
// because the expectation spells such bytes out, as in \x00.
struct ReaderCase {
  const char* name;
  std::string text;
  const char* tables;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReaderCase.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderCases, ReadsByCountingCharacters) {
  EXPECT_EQ(Describe(Load(GetParam().text)), GetParam().tables) << GetParam().text;
}

const ReaderCase kReaderCases[] = {
    {"InputOutsideAndInsideGateCountsTwice",
     "<input id='A'/><gate type='or'><input id='A'/><output id='Q'/></gate>",
     "S{A=-1 Q=-1} I[A A] O[] G[{A:in Q:out typ:or}]"},
    {"OutputInsideGateNeverListed",
     "<output id='Y'/><gate type='or'><output id='Y'/></gate><output id='Y'/>",
     "S{Y=-1} I[] O[Y Y] G[{Y:out typ:or}]"},
    {"OneCharacterShortLosesFirstCharacter", "<input i='AB'/>", "S{B=-1} I[B] O[] G[]"},
    {"OneCharacterLongGivesEmptyName", "<input idx='A'/>", "S{\"\"=-1} I[\"\"] O[] G[]"},
    {"TwoCharactersLongGivesEqualsSign", "<input idxx='A'/>", "S{\"=\"=-1} I[\"=\"] O[] G[]"},
    {"NameAttributeDoesNotFit", "<input name='A'/>", "S{\"=\"=-1} I[\"=\"] O[] G[]"},
    {"DoubleOpenSwallowsElement", "<<input id='A'/>", "S{} I[] O[] G[]"},
    {"DoubleQuotesRunToNextApostrophe", "<input id=\"A\"/><output id='Y'/>",
     "S{\"A\"/><output id=\"=-1} I[\"A\"/><output id=\"] O[] G[]"},
    {"EmptyValue", "<input id=''/>", "S{\"\"=-1} I[\"\"] O[] G[]"},
    {"GateWithoutEntries", "<gate type='and'></gate>", "S{} I[] O[] G[{typ:and}]"},
    {"BareCloseEndsGate", "<gate type='xor'><input id='a'/></<gate type='or'></",
     "S{a=-1} I[a] O[] G[{a:in typ:xor} {typ:or}]"},
    {"OtherLetterInsideGateIsOutput", "<gate type='and'><!-- c --><input id='A'/></gate>",
     "S{A=-1} I[A] O[] G[{\"nput id=\":out typ:and}]"},
    {"SignalNamedTypReplacesType", "<gate type='and'><input id='typ'/></gate>",
     "S{typ=-1} I[typ] O[] G[{typ:in}]"},
    {"LaterRoleWins", "<gate type='or'><input id='s'/><output id='s'/></gate>",
     "S{s=-1} I[s] O[] G[{s:out typ:or}]"},
    {"KeysInByteOrder", "<gate type='or'><input id='z'/><input id='q'/><input id='M'/></gate>",
     "S{M=-1 q=-1 z=-1} I[z q M] O[] G[{M:in q:in typ:or z:in}]"},
    {"AnyByteButApostrophe", std::string("<input id='\xff \n\0x'/>", 19),
     "S{\"\\xff \\x0a\\x00x\"=-1} I[\"\\xff \\x0a\\x00x\"] O[] G[]"},
    {"LoneCarriageReturnIsOrdinary", "<input id='A\rB'/>",
     "S{\"A\\x0dB\"=-1} I[\"A\\x0dB\"] O[] G[]"},
    {"NoElements", "plain text, no elements\n", "S{} I[] O[] G[]"},
    {"EmptyText", "", "S{} I[] O[] G[]"},
    {"OpenAsLastCharacter", "<input id='A'/><", "S{A=-1} I[A] O[] G[]"},
    {"EndsInsideValueAddsNothingForIt", "<input id='A'/><input id='B", "S{A=-1} I[A] O[] G[]"},
    {"EndsInsideCountedStretch", "<input id='A'/><output i", "S{A=-1} I[A] O[] G[]"},
    {"UnclosedGateNotAppended",
     "<gate type='and'><input id='A'/></gate><gate type='or'><input id='B'/>",
     "S{A=-1 B=-1} I[A B] O[] G[{A:in typ:and}]"},
    {"UnclosedGateTypeNotAppended", "<gate type='and", "S{} I[] O[] G[]"},
};

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderCases, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Over a megabyte, the signals and the gates are read side by side, and the
// distinct names are found through a hash set that keeps a name's first
// eight bytes. The piece below, under a megabyte, is read the plain way.
// It is full of names that the set could confuse: equal first eight bytes,
// trailing zero bytes, lengths past 255, and enough short names to make
// the set grow twice.
TEST(DescriptionReader, LargeTextLoadsLikeItsPiecesOneAfterAnother) {
  // The explicit lengths keep the zero bytes, at which a string made from a plain literal would
  // end.
  std::vector<std::string> made = {"a", std::string("a\0", 2), std::string("a\0\0", 3), "typ"};
  for (int i = 0; i < 20000; ++i) {
    std::string n = std::to_string(i);
    made.push_back("n" + n);
    if (i < 2000) made.push_back("same8byt" + n);
    if (i < 2000) made.push_back(std::string("z\0", 2) + n);
    if (i < 200) made.push_back(std::string(300 + i % 3, 'L') + n);
  }
  std::string piece;
  auto element = [&piece](const char* open, const std::string& name) {
    piece += open + name + "'/>";
  };
  // There are 24204 names, and every seventh index opens a gate: (24204 + 6) / 7 = 3458 gates a
  // piece, the rounded-up count checked below. The piece ends after a complete element, so another
  // copy can follow without changing how either is read.
  for (std::size_t i = 0; i < made.size(); ++i) {
    element("<input id='", made[i]);
    if (i % 101 == 0) element("<output id='", made[i]);
    if (i % 7 != 0) continue;
    piece += "<gate type='" + std::string(i % 5 ? "and" : "or") + "'>";
    // Takes the names out of order, so that a gate refers to names far from its own place: i = 7
    // reads name 55433 % 24204 = 7025.
    element("<input id='", made[(i * 7919) % made.size()]);
    if (i % 13 == 0) piece += "<!-- x -->";  // swallows the next element's start
    element("<output id='", made[i / 2]);
    if (i % 17 == 0) element("<input id='", made[i / 2]);  // the later role wins
    piece += "</gate>\n";
  }
  // Ends inside a value and inside a gate: `cut` is not entered and the gate is not appended, so
  // the tail adds nothing to the gate count below.
  const std::string tail = "<gate type='and'><input id='a'/><input id='cut";
  ASSERT_LT(piece.size(), 1u << 20);

  std::string large;
  std::size_t pieces = 0;
  for (; large.size() < (2u << 20); ++pieces) large += piece;
  large += tail;
  NetworkTables whole;
  LoadDescriptionText(whole, large);

  NetworkTables one_by_one;
  for (std::size_t i = 0; i < pieces; ++i) LoadDescriptionText(one_by_one, piece);
  LoadDescriptionText(one_by_one, tail);

  // Compared whole: a failure would print megabytes.
  EXPECT_TRUE(whole.Signals == one_by_one.Signals);
  EXPECT_TRUE(whole.InputNames == one_by_one.InputNames);
  EXPECT_TRUE(whole.OutputNames == one_by_one.OutputNames);
  EXPECT_TRUE(whole.GateList == one_by_one.GateList);
  EXPECT_TRUE(whole.WorkGate == one_by_one.WorkGate);
  EXPECT_EQ(whole.GateList.size(), pieces * ((made.size() + 6) / 7));

  std::set<std::string> loaded;
  for (const auto& [name, value] : whole.Signals) {
    loaded.emplace(name);
    EXPECT_EQ(value, kUndefined) << name;
  }
  // Comparing the two loads with each other would miss a name that both lose, so the names are
  // also held against the list they were made from.
  EXPECT_TRUE(loaded == std::set<std::string>(made.begin(), made.end()))
      << loaded.size() << " names loaded, " << made.size() << " written";
}

TEST(DescriptionReader, FileWithCrLfReadsLikeLineFeeds) {
  testing::ScratchDir dir;
  std::string crlf;
  for (const char* c = kExampleDescription; *c; ++c)
    crlf += *c == '\n' ? "\r\n" : std::string(1, *c);
  testing::WriteFile(dir.File("crlf.txt"), crlf);
  NetworkTables tables;
  ASSERT_FALSE(LoadDescription(tables, dir.File("crlf.txt")));
  EXPECT_EQ(Describe(tables), Describe(Load(kExampleDescription)));
}

TEST(DescriptionReader, FifoDevNullAndCutFilesLoadWhatTheyHold) {
  testing::ScratchDir dir;
  std::string example = kExampleDescription;
  // The cut after 'M leaves out the closing apostrophe, so M is not entered and the gate around it
  // is not appended. The cut at the last </ keeps the second gate's names as signals, but not the
  // gate itself.
  struct {
    const char* name;
    std::string fifo_bytes;  // read through a FIFO; "-" reads /dev/null
    std::string tables;
  } cases[] = {
      {"fifo", example, Describe(Load(example))},
      {"/dev/null", "-", "S{} I[] O[] G[]"},
      {"cut inside a value", example.substr(0, example.find("'M'") + 2),
       "S{A=-1 B=-1 Y=-1} I[A B] O[Y] G[]"},
      {"cut inside the second gate", example.substr(0, example.rfind("</")),
       "S{A=-1 B=-1 M=-1 Y=-1} I[A B M] O[Y] G[{A:in B:in M:out typ:and}]"},
  };
  for (const auto& c : cases) {
    std::string path = c.fifo_bytes == "-" ? "/dev/null" : dir.File(c.name);
    // The writer has to be in place before the load opens the same path, and it lives until the
    // end of the round, past the last read.
    std::optional<testing::FifoWriter> writer;
    if (c.fifo_bytes != "-") writer.emplace(path, c.fifo_bytes);
    NetworkTables tables;
    FileStatus error = LoadDescription(tables, path);
    // The streamed message is evaluated only when the check fails, so an empty status is not
    // dereferenced.
    EXPECT_FALSE(error) << c.name << ": " << error->Message();
    EXPECT_EQ(Describe(tables), c.tables) << c.name;
  }
}

// The tables are filled before the failing load; with empty ones, a load that cleared them first
// would go unnoticed.
TEST(DescriptionReader, UnreadableFileChangesNothingAndNamesTheFile) {
  testing::ScratchDir dir;
  struct {
    std::string path;
    const char* reason;
  } cases[] = {{dir.File("missing.txt"), "No such file or directory"},
               {dir.path(), "Is a directory"}};
  for (const auto& c : cases) {
    NetworkTables tables = Load(kExampleDescription);
    std::string before = Describe(tables);
    FileStatus error = LoadDescription(tables, c.path);
    ASSERT_TRUE(error) << c.path;
    EXPECT_EQ(error->Message(), c.path + ": " + c.reason);
    EXPECT_EQ(Describe(tables), before);
  }
}

}  // namespace
}  // namespace gatesim
