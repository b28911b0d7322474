// The block decoder against reading each character on its own (every byte
// value, position counts around the 64-wide tiles, one and several words),
// and its reverse for output lines, on each row path this processor has.
#include "engine/column_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace gatesim {
namespace {

class ColumnDecoder : public testing::TestWithParam<RowPath> {
 protected:
  void SetUp() override {
    // Instructions the processor lacks would end the whole test program, so this path is skipped
    // there; the baseline path runs everywhere.
    if (GetParam() == RowPath::kAvx512 && BestRowPath() != RowPath::kAvx512) {
      GTEST_SKIP() << "this processor has no AVX-512BW";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, ColumnDecoder,
                         testing::Values(RowPath::kBaseline, RowPath::kAvx512),
                         [](const auto& info) {
                           return info.param == RowPath::kAvx512 ? "Avx512" : "Baseline";
                         });

TEST_P(ColumnDecoder, GivesEachCharactersValueAndDefinedness) {
  std::mt19937_64 random(5);
  for (std::size_t positions : {0, 1, 7, 32, 63, 64, 65, 130, 207}) {
    for (std::size_t words : {1, 2}) {
      // Each line takes one byte more than its positions, the place of the line end. That byte is
      // random here too and must not affect the result.
      const std::size_t stride = positions + 1;
      std::string bytes(words * 64 * stride, '\0');
      for (char& c : bytes) {
        // Mostly "0" and "1", sometimes any byte at all.
        const unsigned roll = random() % 8;
        // Rolls 0 to 5 give a digit by their parity, 6 and 7 any byte, so about a quarter of the
        // bytes are drawn from all 256 values.
        c = static_cast<char>(roll < 6 ? '0' + roll % 2 : random() % 256);
      }
      DecodedColumns columns;
      DecodeColumns(bytes.data(), positions, words, columns, GetParam());
      for (std::size_t w = 0; w < words; ++w) {
        for (std::size_t p = 0; p < positions; ++p) {
          for (std::size_t lane = 0; lane < 64; ++lane) {
            // With 65 positions, word 1, lane 3 and position 2, the byte is at (64 + 3) * 66 + 2 =
            // 4424, and its result is bit 3 of entry 1 * 65 + 2 = 67.
            const unsigned char c = bytes[(w * 64 + lane) * stride + p];
            const std::size_t at = w * positions + p;
            // The value is the lowest bit of whatever byte stands there, even an undefined one:
            // 'x' (0x78) gives 0, 'a' (0x61) gives 1. Only the defined bit tells whether it
            // counts.
            ASSERT_EQ((columns.value[at] >> lane) & 1, c & 1u)
                << positions << " positions, word " << w << ", position " << p << ", lane " << lane;
            ASSERT_EQ((columns.defined[at] >> lane) & 1, c == '0' || c == '1' ? 1u : 0u)
                << positions << " positions, word " << w << ", position " << p << ", lane " << lane
                << ", byte " << static_cast<int>(c);
          }
        }
      }
    }
  }
}

TEST_P(ColumnDecoder, WritesEachWordAsAColumnOfDigits) {
  std::mt19937_64 random(3);
  for (std::size_t count : {1, 5, 32, 44, 63, 64}) {
    std::vector<std::uint64_t> words(count);
    for (std::uint64_t& word : words) word = random();
    // One byte before the digits and two after them stay free on each line; their dots show any
    // write outside the columns.
    const std::size_t length = count + 3;
    std::string lines(64 * length, '.');
    WriteDigitColumns(words.data(), count, lines.data() + 1, length, GetParam());
    for (std::size_t k = 0; k < 64; ++k) {
      std::string expected = ".";
      for (std::size_t i = 0; i < count; ++i)
        expected += static_cast<char>('0' + ((words[i] >> k) & 1));
      expected += "..";
      ASSERT_EQ(lines.substr(k * length, length), expected) << count << " words, line " << k;
    }
  }
}

TEST_P(ColumnDecoder, TransposeExchangesRowsAndColumns) {
  std::mt19937_64 random(9);
  // The transpose works in place, so a copy is kept to compare with.
  std::uint64_t words[64], original[64];
  for (std::size_t i = 0; i < 64; ++i) words[i] = original[i] = random();
  TransposeRows(GetParam(), words);
  for (std::size_t i = 0; i < 64; ++i) {
    for (std::size_t j = 0; j < 64; ++j) {
      ASSERT_EQ((words[i] >> j) & 1, (original[j] >> i) & 1) << i << ", " << j;
    }
  }
}

}  // namespace
}  // namespace gatesim
