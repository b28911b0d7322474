/*
 * Checks how signal names are written in a VCD file, and the complete file that a short run leaves
 * when a VcdWriter observes it.
 */
#include "diagnostics/vcd_writer.h"

#include <gtest/gtest.h>

#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim {
namespace {

TEST(VcdWriter, ReferencesEscapeWhatTheFormatCannotHold) {
  // A backslash is escaped itself, so the name "a\x20b" cannot end up equal to the escaped form of
  // "a b". The empty name gets "\x" without digits, which no escaped byte produces.
  const struct {
    std::string name;
    const char* reference;
  } cases[] = {
      {"A", "A"},      {"a b", "a\\x20b"},
      {"", "\\x"},     {"q[3]", "q\\x5b3\\x5d"},
      {"\\", "\\x5c"}, {std::string("\xff\n", 2), "\\xff\\x0a"},
  };
  for (const auto& c : cases) EXPECT_EQ(VcdReference(c.name), c.reference);
}

TEST(VcdWriter, OneStepPerVectorInThreeScopesWithChangesOnly) {
  testing::ScratchDir dir;
  // Y is both an input and an output; the gate inputs A and M are inputs
  // too; N (an entry the first pass does not see) and Z are internal.
  NetworkTables tables = testing::Load(
      "<input id='A'/><input id='Y'/><output id='Y'/>"
      "<gate type='not'><input id='A'/><output id='M'/></gate>"
      "<gate type='and'><input id='M'/><output id='Z'/><x1234567890N'/></gate>");
  // The four characters go to A, Y, A and M, and the later one wins: 0110 sets A to 1 and Y to 1,
  // and the not gate then makes M 0. In 0x0x A is 0 and Y is x, while M's x is replaced by 1, so Z
  // and N become 1.
  testing::WriteFile(dir.File("in"), "0110\n0x0x");
  VcdWriter vcd;
  ASSERT_FALSE(vcd.Open(dir.File("run.vcd")));
  RunOptions options;
  options.observer = &vcd;
  ASSERT_FALSE(RunVectors(tables, dir.File("in"), dir.File("out"), options).error);
  // The file is compared only after Close, which may still have output to write and can report an
  // error.
  ASSERT_FALSE(vcd.Close());
  EXPECT_EQ(testing::ReadFile(dir.File("run.vcd")),
            "$version gatesim $end\n$timescale 1ns $end\n"
            "$scope module inputs $end\n$var wire 1 ! A $end\n$var wire 1 \" M $end\n"
            "$var wire 1 $ Y $end\n$upscope $end\n"
            "$scope module outputs $end\n$var wire 1 $ Y $end\n$upscope $end\n"
            "$scope module internal $end\n$var wire 1 # N $end\n$var wire 1 % Z $end\n"
            "$upscope $end\n"
            "$enddefinitions $end\n"
            "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n0%\n$end\n"
            "#1\n0!\n1\"\n1#\nx$\n1%\n");
}

}  // namespace
}  // namespace gatesim
