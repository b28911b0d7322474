// Circuits written by hand as .bench files, and the BLIF and AIGER forms
// that yosys and ABC wrote of them (fixtures/make_fixtures.sh): every form
// gives the same output lines for every input vector.
#include <gtest/gtest.h>

#include <algorithm>

#include "import_test_support.h"
#include "test_support.h"

namespace gatesim {
namespace {

// Reports a failure without ending the test and returns the tables as they are, so the caller goes
// on. The early return is needed because EXPECT_TRUE does not stop, and *format must hold a value.
NetworkTables ImportFixture(const std::string& name) {
  std::string path = GATESIM_IMPORT_FIXTURES "/" + name;
  NetworkTables tables;
  std::optional<CircuitFormat> format = FormatOfPath(path);
  EXPECT_TRUE(format) << path;
  if (!format) return tables;
  ImportStatus error = ImportCircuit(tables, path, *format);
  // The streamed part is evaluated only when the expectation fails, so error is not dereferenced
  // after a good import.
  EXPECT_FALSE(error) << error->Message();
  return tables;
}

std::vector<std::string> Sorted(const NameList& list) {
  std::vector<std::string> names(list.begin(), list.end());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FixtureImport, EveryFormOfACircuitRunsLikeItsBenchFile) {
  struct Circuit {
    const char* name;
    std::vector<const char*> forms;
  } circuits[] = {
      {"mix",
       {"mix.aag", "mix.aig", "mix.abc.blif", "mix.sop.blif", "mix.yosys.blif", "mix.lut.bench"}},
      {"adder", {"adder.aag", "adder.aig", "adder.abc.blif", "adder.sop.blif", "adder.yosys.blif"}},
      {"ports", {"ports.aag", "ports.aig", "ports.yosys.blif", "ports.abc.bench"}},
      {"luts", {"luts.lut.bench"}},
  };
  for (const Circuit& circuit : circuits) {
    NetworkTables reference = ImportFixture(std::string(circuit.name) + ".bench");
    // Every form is run with the reference's input names, so vector k assigns the same values in
    // each, whatever order the form lists its inputs in.
    std::vector<std::string> names(reference.InputNames.begin(), reference.InputNames.end());
    std::string expected = testing::RunAllByName(reference, names);
    for (const char* form : circuit.forms) {
      NetworkTables tables = ImportFixture(form);
      // Inputs may come in another order and are compared sorted; outputs must keep theirs,
      // because the output lines are compared as text.
      EXPECT_EQ(Sorted(tables.InputNames), Sorted(NameList(names))) << form;
      EXPECT_EQ(tables.OutputNames, reference.OutputNames) << form;
      EXPECT_EQ(testing::RunAllByName(tables, names), expected) << form;
    }
  }
}

TEST(FixtureImport, TheAdderAdds) {
  NetworkTables adder = ImportFixture("adder.bench");
  std::string lines = testing::RunAllByName(adder, {"a1", "a0", "b1", "b0", "ci"});
  std::string expected;
  for (int k = 0; k < 32; ++k) {
    // k holds a1 a0 b1 b0 ci from the highest bit down. For k = 23, binary 10111, a is 2, b is 3
    // and ci is 1, so the sum is 6.
    int sum = (k >> 3) + ((k >> 1) & 3) + (k & 1);
    // The lowest sum bit comes first, so 6 gives 011. The largest sum, 3 + 3 + 1 = 7, still fits
    // three bits.
    expected += std::to_string(sum & 1) + std::to_string((sum >> 1) & 1) +
                std::to_string((sum >> 2) & 1) + "\n";
  }
  EXPECT_EQ(lines, expected);
}

// An editor shows no byte order mark, so the error names it instead of a
// syntax error at line 1.
TEST(FixtureImport, AByteOrderMarkIsNamedInEveryFormat) {
  for (const char* name : {"mix.bench", "mix.aag", "mix.sop.blif"}) {
    std::string text =
        "\xEF\xBB\xBF" + testing::ReadFile(GATESIM_IMPORT_FIXTURES "/" + std::string(name));
    NetworkTables tables;
    ImportStatus error = ImportCircuitText(tables, text, *FormatOfPath(name), name);
    ASSERT_TRUE(error) << name;
    EXPECT_EQ(error->Message(), std::string(name) +
                                    ":1: the file starts with a UTF-8 byte order mark, which no "
                                    "import format allows: save the file without it");
  }
}

// Files copied from systems that do not keep case still say their format.
TEST(FixtureImport, TheExtensionChoosesTheFormatInAnyCase) {
  // Only the ending of the last path component counts, and it has to match whole: the .BLIF of a
  // folder, a name without a dot and .blifx choose nothing.
  const struct {
    const char* path;
    std::optional<CircuitFormat> format;
  } kCases[] = {
      {"C17.BENCH", CircuitFormat::kBench},
      {"c17.bench", CircuitFormat::kBench},
      {"x.AAG", CircuitFormat::kAiger},
      {"x.Aig", CircuitFormat::kAiger},
      {"y.Blif", CircuitFormat::kBlif},
      {"dir.BLIF/y.txt", std::nullopt},
      {"BENCH", std::nullopt},
      {"y.blifx", std::nullopt},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(ChooseFormat("auto", test.path), test.format) << test.path;
  }
  // A format given by name wins over the extension.
  EXPECT_EQ(ChooseFormat("blif", "C17.BENCH"), CircuitFormat::kBlif);
}

// Calls ImportCircuit directly, as ImportFixture does not hand over warnings. In the output, -10
// is y = -1 followed by z = 0; y stays -1 even in the vectors where a is 1.
TEST(FixtureImport, ANetThatNothingDrivesStaysUndefined) {
  NetworkTables tables;
  std::vector<ImportWarning> warnings;
  ImportStatus error = ImportCircuit(tables, GATESIM_IMPORT_FIXTURES "/undriven.yosys.blif",
                                     CircuitFormat::kBlif, &warnings);
  ASSERT_FALSE(error) << error->Message();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, 9u);
  EXPECT_EQ(warnings[0].message,
            "'u' is used but neither driven nor declared as an input: it stays undefined");
  // y = a | u reads the undefined u and so stays undefined (-1); z = a & b.
  EXPECT_EQ(testing::RunAllByName(tables, {"a", "b"}), "-10\n-10\n-10\n-11\n");
}

}  // namespace
}  // namespace gatesim
