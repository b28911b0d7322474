/*
 * Formats what a run tells about itself: a progress line that is rewritten in place, and the
 * summaries printed at the end. Sink starts the clock and gives the run a callback into Show;
 * Clear must follow before other text goes to the same stream, or that text would land on the
 * progress line.
 */
#include "cli/run_report.h"

#include "io/quoting.h"

namespace gatesim {
namespace {

constexpr auto kQuietPeriod = std::chrono::seconds(1);

double PerSecond(std::uint64_t count, double seconds) {
  return seconds > 0 ? static_cast<double>(count) / seconds : 0.0;
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::FILE* err, bool enabled)
    : err_(err), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressSink ProgressDisplay::Sink() {
  // An empty function when progress is off, so callers must test it before calling.
  if (!enabled_) return {};
  start_ = std::chrono::steady_clock::now();
  // Holds a plain pointer to this display, which must outlive the run that uses the sink.
  return [this](const RunCounts& counts) { Show(counts); };
}

void ProgressDisplay::Show(const RunCounts& counts) {
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  // Runs shorter than a second show nothing, and Clear then has nothing to erase.
  if (elapsed < kQuietPeriod) return;
  const auto done = static_cast<unsigned long long>(counts.vectors);
  const double rate = PerSecond(counts.vectors, elapsed.count());
  // With a total the share is shown too: 250 of 1000 after 2 s gives 25% and 125 per second. The
  // trailing erase sequence removes what is left of a longer earlier line.
  if (total_ > 0) {
    std::fprintf(err_, "\r%llu of %llu %s (%.0f%%), %.0f %s/s\033[K", done,
                 static_cast<unsigned long long>(total_), unit_,
                 100.0 * static_cast<double>(counts.vectors) / static_cast<double>(total_), rate,
                 unit_);
  } else {
    std::fprintf(err_, "\r%llu vectors, %.0f vectors/s\033[K", done, rate);
  }
  std::fflush(err_);
  shown_ = true;
}

void ProgressDisplay::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  shown_ = false;
}

std::string FormatRunStats(const std::string& file, const RunCounts& counts, double seconds) {
  char text[512];
  // The last figure is a difference of unsigned counts, so block_vectors must not exceed vectors:
  // 1000 vectors with 960 in blocks leave 40 one at a time. The three-valued ones are already part
  // of the 960.
  std::snprintf(text, sizeof text,
                "%llu vectors, %llu passes, %llu gate evaluations in %.3f s "
                "(%.0f vectors/s, %.0f gate evaluations/s; %llu vectors in blocks of 64 to 512, "
                "%llu of them three-valued, %llu one at a time)",
                static_cast<unsigned long long>(counts.vectors),
                static_cast<unsigned long long>(counts.passes),
                static_cast<unsigned long long>(counts.gate_evaluations), seconds,
                PerSecond(counts.vectors, seconds), PerSecond(counts.gate_evaluations, seconds),
                static_cast<unsigned long long>(counts.block_vectors),
                static_cast<unsigned long long>(counts.three_valued_block_vectors),
                static_cast<unsigned long long>(counts.vectors - counts.block_vectors));
  // The name is joined outside the fixed buffer, so a long path cannot cut off the figures.
  return QuoteFileName(file) + ": " + text;
}

std::string FormatExpectedSummary(const std::string& expected_file, const ExpectedCheck& check) {
  std::string summary = QuoteFileName(expected_file) + ": " + std::to_string(check.compared) +
                        " vectors compared, " + std::to_string(check.mismatched) + " mismatched";
  if (check.not_compared > 0) {
    summary += ", " + std::to_string(check.not_compared) +
               " not compared (the vector at the end of the file)";
  }
  if (check.surplus_lines > 0) {
    summary += ", " + std::to_string(check.surplus_lines) + " expected lines without a vector";
  }
  return summary;
}

}  // namespace gatesim
