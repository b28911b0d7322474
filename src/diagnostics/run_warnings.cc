#include "diagnostics/run_warnings.h"

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "io/quoting.h"
#include "io/text_input.h"

namespace gatesim {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Count(std::uint64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A file that can be read now and again by the run: not a pipe, a FIFO, a
// terminal or standard input.
bool CanBeReadTwice(const std::string& path) {
  struct stat info {};
  return path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Follows the lines of a vector file and reports the first one that does not
// hold one character per input, then how many more there are.
class LineLengths {
 public:
  LineLengths(const std::string& path, std::size_t input_count, const WarningSink& report)
      : shown_path_(QuoteFileName(path)), input_count_(input_count), report_(report) {}

  // `ended`: the line has its line end (it is not the file's unfinished last line).
  void Line(std::uint64_t number, std::uint64_t length, bool ended) {
    if (length == input_count_) return;
    if (++misfits_ > 1) return;
    std::string effect = "the vectors after it shift";
    if (!ended) {
      effect = length < input_count_
                   ? "the inputs it lacks are undefined"
                   : "the characters after the first " + std::to_string(input_count_) +
                         " do not belong to its vector";
    }
    report_(shown_path_ + ":" + std::to_string(number) + ": warning: " +
            Count(length, "character") + " for " + Count(input_count_, "input") + ": " + effect);
  }

  void Finish() {
    if (misfits_ < 2) return;
    report_(shown_path_ + ": warning: " + Count(misfits_ - 1, "more line") +
            " with another length than " + Count(input_count_, "input"));
  }

 private:
  std::string shown_path_;
  std::uint64_t input_count_;
  const WarningSink& report_;
  std::uint64_t misfits_ = 0;
};

void CheckLineLengths(const std::string& path, std::size_t input_count, const WarningSink& report) {
  TextInput in;
  if (!CanBeReadTwice(path) || in.Open(path)) return;
  LineLengths lines(path, input_count, report);
  std::uint64_t number = 1;
  std::uint64_t length = 0;
  std::string head;  // the first bytes, to tell a byte order mark
  for (int c = in.Get(); !in.AtEnd(); c = in.Get()) {
    if (head.size() < kByteOrderMark.size()) {
      head += static_cast<char>(c);
      if (head == kByteOrderMark) {
        // Named once here; its bytes then do not count against line 1.
        report(QuoteFileName(path) +
               ":1: warning: the file starts with a UTF-8 byte order mark: "
               "its 3 bytes are read as 3 vector characters (undefined inputs), which shifts "
               "every vector");
        length = 0;
        continue;
      }
    }
    if (c != '\n') {
      ++length;
      continue;
    }
    lines.Line(number++, length, true);
    length = 0;
  }
  if (length > 0) lines.Line(number, length, false);
  if (!in.Error()) lines.Finish();
}

}  // namespace

void WarnBeforeRun(const std::string& vector_path, bool description_loaded, std::size_t input_count,
                   const WarningSink& report) {
  if (!description_loaded) {
    report(QuoteFileName(vector_path) +
           ": warning: run before any description was loaded: the vectors set no inputs "
           "and every output line is empty");
    return;
  }
  CheckLineLengths(vector_path, input_count, report);
}

}  // namespace gatesim
