#include "engine/vector_source.h"

#include <gtest/gtest.h>

#include "io/text_input.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::ScratchDir;
using testing::WriteFile;

// Every way a read can cut the text, CR LF pairs split across reads
// included, must deliver the bytes TextInput delivers.
TEST(VectorSource, DeliversTranslatedBytesWhateverTheReadSize) {
  ScratchDir dir;
  const std::string texts[] = {"01\r\n10\r\n", "\r\r\n\r", "0\r1\r\r\n\n\r\n", "\r", "", "abc"};
  for (const std::string& text : texts) {
    std::string expected = text;
    TranslateLineEnds(expected);
    WriteFile(dir.File("v"), text);
    for (std::size_t read_size = 1; read_size <= 4; ++read_size) {
      for (std::size_t window = 1; window <= 3; ++window) {
        VectorSource in(read_size);
        ASSERT_FALSE(in.Open(dir.File("v")));
        std::string got;
        while (in.Fill(window) > 0) {
          std::size_t take = std::min(window, in.available());
          got.append(in.data(), take);
          in.Consume(take);
        }
        EXPECT_EQ(got, expected) << "read size " << read_size << ", window " << window;
      }
    }
  }
}

}  // namespace
}  // namespace gatesim
