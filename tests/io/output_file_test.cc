#include "io/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace gatesim {
namespace {

// Lines of one length, each a different digit so that order shows.
std::string Lines(std::size_t count, std::size_t length) {
  std::string lines;
  for (std::size_t k = 0; k < count; ++k) {
    lines.append(length - 1, static_cast<char>('0' + k % 10));
    lines += '\n';
  }
  return lines;
}

// Index of the line whose Write() failed, one call per line, or `count`.
std::size_t FirstFailedWrite(OutputFile& out, const std::string& lines, std::size_t length) {
  const std::size_t count = lines.size() / length;
  for (std::size_t k = 0; k < count; ++k) {
    out.Write(std::string_view(lines).substr(k * length, length));
    if (out.Failed()) return k;
  }
  return count;
}

// Handing lines over at once writes the same bytes and, on a full disk,
// stops at the same line as one Write() per line; lines longer than the
// buffer included.
TEST(OutputFile, WriteLinesActsAsOneWritePerLine) {
  testing::ScratchDir dir;
  for (std::size_t length : {1, 3, 7, 4096, 70001}) {
    SCOPED_TRACE("lines of " + std::to_string(length) + " bytes");
    const std::string lines = Lines(200000 / length + 3, length);
    OutputFile file;
    ASSERT_FALSE(file.Open(dir.File("out")));
    file.Write("head\n");
    EXPECT_EQ(file.WriteLines(lines, length), lines.size() / length);
    ASSERT_FALSE(file.Close());
    EXPECT_EQ(testing::ReadFile(dir.File("out")), "head\n" + lines);

    OutputFile per_line, at_once;
    ASSERT_FALSE(per_line.Open("/dev/full"));
    ASSERT_FALSE(at_once.Open("/dev/full"));
    const std::size_t expected = FirstFailedWrite(per_line, lines, length);
    ASSERT_LT(expected, lines.size() / length) << "the full disk was not met";
    EXPECT_EQ(at_once.WriteLines(lines, length), expected);
    EXPECT_TRUE(at_once.Failed());
    EXPECT_EQ(at_once.WriteLines(lines, length), 0u) << "after a failure nothing is taken";
  }
}

}  // namespace
}  // namespace gatesim
