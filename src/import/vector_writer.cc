/*
 * Generates input vectors as text, one line at a time, from a seeded generator or a counter. Both
 * writers pass a lambda to one helper that owns the file from open to close. Their loops stop
 * early once the file reports a failure, which the helper's close then hands back.
 */
#include "import/vector_writer.h"

#include <random>

#include "io/output_file.h"

namespace gatesim {
namespace {

// Opens `path`, lets `write_vectors` fill it and closes it, keeping the
// first failure.
template <typename Writer>
FileStatus WriteFile(const std::string& path, Writer write_vectors) {
  OutputFile file;
  if (FileStatus error = file.Open(path)) return error;
  write_vectors(file);
  return file.Close();
}

}  // namespace

FileStatus WriteRandomVectors(const std::string& path, std::size_t width, std::uint64_t count,
                              std::uint64_t seed) {
  return WriteFile(path, [&](OutputFile& file) {
    std::mt19937_64 bits(seed);
    std::string line;
    for (std::uint64_t k = 0; k < count && !file.Failed(); ++k) {
      // The separator goes before each vector except the first, so nothing has to be removed after
      // the last.
      line.assign(k == 0 ? 0 : 1, '\n');
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < width; ++i) {
        // Each vector starts on a fresh word: width 70 draws two and leaves 58 bits of the second
        // unused.
        if (i % 64 == 0) word = bits();
        line += static_cast<char>('0' + ((word >> (i % 64)) & 1));
      }
      file.Write(line);
    }
  });
}

FileStatus WriteExhaustiveVectors(const std::string& path, std::size_t width) {
  if (width > kMaxExhaustiveInputs) {
    return FileError{path, std::to_string(width) +
                               " inputs: exhaustive vectors are written for "
                               "at most " +
                               std::to_string(kMaxExhaustiveInputs) + " inputs"};
  }
  return WriteFile(path, [&](OutputFile& file) {
    std::string line;
    for (std::uint64_t k = 0; k < (std::uint64_t{1} << width) && !file.Failed(); ++k) {
      line.assign(k == 0 ? 0 : 1, '\n');
      // With width 3, k = 6 is written as 110, bit 2 first.
      for (std::size_t i = width; i-- > 0;) line += static_cast<char>('0' + ((k >> i) & 1));
      file.Write(line);
    }
  });
}

}  // namespace gatesim
