// Vector files for the loaded inputs: exhaustive in truth-table order,
// random and repeatable from a seed, exactly as many vectors as asked for.
#include "import/vector_writer.h"

#include <gtest/gtest.h>

#include <set>

#include "test_support.h"

namespace gatesim {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

TEST(VectorWriter, ExhaustiveVectorsCountUpWithTheFirstInputMostSignificant) {
  ScratchDir dir;
  ASSERT_FALSE(WriteExhaustiveVectors(dir.File("v"), 3));
  EXPECT_EQ(ReadFile(dir.File("v")), "000\n001\n010\n011\n100\n101\n110\n111");
  // No inputs still mean 2^0 = 1 vector, an empty one without a line feed. This write also has to
  // replace the eight vectors already in the file.
  ASSERT_FALSE(WriteExhaustiveVectors(dir.File("v"), 0));
  EXPECT_EQ(ReadFile(dir.File("v")), "") << "one vector of no characters";
}

TEST(VectorWriter, TooManyInputsForExhaustiveVectorsLeaveTheFileAlone) {
  ScratchDir dir;
  testing::WriteFile(dir.File("v"), "keep");
  // One input past the limit. The refusal has to come before the file is opened for truncation,
  // which would lose its contents.
  FileStatus error = WriteExhaustiveVectors(dir.File("v"), kMaxExhaustiveInputs + 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), dir.File("v") +
                                  ": 21 inputs: exhaustive vectors are written for "
                                  "at most 20 inputs");
  EXPECT_EQ(ReadFile(dir.File("v")), "keep");
}

TEST(VectorWriter, RandomVectorsRepeatForASeedAndDifferForAnother) {
  ScratchDir dir;
  const std::size_t width = 130;  // more than two words of random bits
  ASSERT_FALSE(WriteRandomVectors(dir.File("a"), width, 500, 7));
  ASSERT_FALSE(WriteRandomVectors(dir.File("b"), width, 500, 7));
  ASSERT_FALSE(WriteRandomVectors(dir.File("c"), width, 500, 8));
  std::string a = ReadFile(dir.File("a"));
  EXPECT_EQ(a, ReadFile(dir.File("b")));
  EXPECT_NE(a, ReadFile(dir.File("c")));
  ASSERT_EQ(a.size(), 500 * (width + 1) - 1) << "no line feed after the last vector";
  std::set<std::string> distinct;
  std::size_t ones = 0;
  for (std::size_t k = 0; k < 500; ++k) {
    // Each vector takes width + 1 = 131 bytes with its line feed, so vector k starts at k * 131.
    std::string vector = a.substr(k * (width + 1), width);
    EXPECT_EQ(vector.find_first_not_of("01"), std::string::npos);
    ones += static_cast<std::size_t>(std::count(vector.begin(), vector.end(), '1'));
    distinct.insert(vector);
  }
  // A chance repeat among 500 vectors of 130 random bits is practically impossible, so a duplicate
  // points to a generator that repeats itself.
  EXPECT_EQ(distinct.size(), 500u);
  // The share of ones in 65000 fair bits has a standard deviation of about 0.002, so the tolerance
  // is ten times that.
  EXPECT_NEAR(static_cast<double>(ones) / (500.0 * width), 0.5, 0.02);
}

TEST(VectorWriter, FilesThatCannotBeWrittenComeBackAsErrors) {
  ScratchDir dir;
  // On Linux /dev/full can be opened but writes to it fail, so this checks the error of writing
  // rather than of opening.
  FileStatus full = WriteRandomVectors("/dev/full", 8, 100000, 1);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->Message(), "/dev/full: No space left on device");
  FileStatus folder = WriteExhaustiveVectors(dir.path(), 2);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->Message(), dir.path() + ": Is a directory");
}

}  // namespace
}  // namespace gatesim
