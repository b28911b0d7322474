/*
 * Runs small networks with an UndefinedExplainer as the observer of the run and compares
 * everything it reports with the expected lines. Each case gives a description and its vectors;
 * the explainer hands its lines to a callback while RunVectorText works through them. The causes
 * covered are an undefined vector input, a gate type that computes nothing, an output without a
 * driver and a loop.
 */
#include "diagnostics/undefined_explainer.h"

#include <gtest/gtest.h>

#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim {
namespace {

struct ExplainCase {
  const char* name;
  const char* description;
  const char* vectors;
  const char* reports;
};

// GoogleTest finds this by its name and signature and prints the case name in messages, not the
// raw bytes of the struct.
void PrintTo(const ExplainCase& c, std::ostream* os) { *os << c.name; }

class ExplainCases : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ExplainCases, FollowsUndefinedOutputsBackToTheirCause) {
  NetworkTables tables = testing::Load(GetParam().description);
  std::string reports;
  // The callback holds a reference to reports, which therefore has to be declared before the
  // explainer and outlive the run.
  UndefinedExplainer explainer([&](const std::string& line) { reports += line + "\n"; });
  RunOptions options;
  options.observer = &explainer;
  RunVectorText(tables, GetParam().vectors, options);
  EXPECT_EQ(reports, GetParam().reports);
}

// In the loop case the trail goes from p through gate 1 to q and through gate 2 back to p, where
// it must end.
const ExplainCase kExplainCases[] = {
    {"DefinedOutputsAreNotExplained", testing::kExampleDescription, "110", ""},
    {"ChainBackToAnUndefinedVectorInput", testing::kExampleDescription, "1xx",
     "vector 1: output 'Y' is undefined: gate 2 (not) waits for 'M'; gate 1 (and) waits for 'B'; "
     "'B' is given -1 by the vector and driven by no gate\n"},
    {"UnknownType", "<output id='Z'/><gate type='nand'><input id='A'/><output id='Z'/></gate>", "1",
     "vector 1: output 'Z' is undefined: gate 1 (nand) drives 'Z' but its type computes "
     "nothing\n"},
    {"UndrivenOutput", "<output id='Y'/><output id='Y'/>", "",
     "vector 1: output 'Y' is undefined: 'Y' is driven by no gate and given by no vector\n"},
    {"LoopThatStartsUndefined",
     "<output id='p'/><gate type='not'><input id='q'/><output id='p'/></gate>"
     "<gate type='not'><input id='p'/><output id='q'/></gate>",
     "xx",
     "vector 1: output 'p' is undefined: gate 1 (not) waits for 'q'; gate 2 (not) waits for "
     "'p', in a loop of gates that starts undefined\n"},
};

// These names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ExplainCases, ::testing::ValuesIn(kExplainCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gatesim
