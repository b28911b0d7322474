/*
 * Gives the import tests two sides to compare and a way to run them. Expected tables come from
 * descriptions put together out of gate records, imported ones from text held in memory, and both
 * are compared as printed text. Where an import must succeed, a failure is reported to the running
 * test and the helper carries on; the helper for faults hands the message back instead.
 */
#include "import_test_support.h"

#include <gtest/gtest.h>

#include "run/vector_run.h"
#include "test_support.h"

namespace gatesim::testing {

std::string Gate(const std::string& type, const std::vector<std::string>& inputs,
                 const std::string& output) {
  std::string text = "<gate type='" + type + "'>\n";
  for (const std::string& input : inputs) text += "<input id='" + input + "'/>\n";
  return text + "<output id='" + output + "'/>\n</gate>\n";
}

NetworkTables Declared(const std::string& description, const std::vector<std::string>& inputs) {
  NetworkTables tables = Load(description);
  tables.InputNames = inputs;
  return tables;
}

NetworkTables Imported(const std::string& text, CircuitFormat format) {
  NetworkTables tables;
  ImportStatus error = ImportCircuitText(tables, text, format, "f");
  EXPECT_FALSE(error) << error->Message();
  return tables;
}

namespace {

std::string FileFor(CircuitFormat format) {
  return format == CircuitFormat::kBench   ? "f.bench"
         : format == CircuitFormat::kAiger ? "f.aig"
                                           : "f.blif";
}

}  // namespace

std::string ImportFault(const std::string& text, CircuitFormat format) {
  NetworkTables tables;
  ImportStatus error = ImportCircuitText(tables, text, format, FileFor(format));
  return error ? error->Message() : "";
}

std::vector<std::string> ImportWarnings(const std::string& text, CircuitFormat format) {
  NetworkTables tables;
  std::vector<ImportWarning> warnings;
  ImportStatus error = ImportCircuitText(tables, text, format, FileFor(format), &warnings);
  EXPECT_FALSE(error) << error->Message();
  std::vector<std::string> shown;
  for (const ImportWarning& warning : warnings) shown.push_back(warning.Message());
  return shown;
}

std::string RunAllByName(NetworkTables& tables, const std::vector<std::string>& names) {
  std::string vectors;
  // names[0] is the highest bit of k: with three names, k = 5 gives them 1, 0 and 1. An empty list
  // gives one empty vector.
  for (std::uint64_t k = 0; k < (std::uint64_t{1} << names.size()); ++k) {
    std::map<std::string, char> value;
    for (std::size_t i = 0; i < names.size(); ++i) {
      value[names[i]] = static_cast<char>('0' + ((k >> (names.size() - 1 - i)) & 1));
    }
    if (k > 0) vectors += '\n';
    // at() throws if the tables have an input that names leaves out.
    for (std::string_view name : tables.InputNames) vectors += value.at(std::string(name));
  }
  return RunVectorText(tables, vectors);
}

bool SameTables(const NetworkTables& a, const NetworkTables& b, std::string& shown) {
  // WorkGate is printed as the only element of the fourth member of otherwise empty tables, so
  // this depends on the member order of NetworkTables.
  std::string da = Describe(a) + " W" + Describe(NetworkTables{{}, {}, {}, {a.WorkGate}, {}});
  std::string db = Describe(b) + " W" + Describe(NetworkTables{{}, {}, {}, {b.WorkGate}, {}});
  // Filled in even when the two are equal.
  shown = "imported:\n" + da + "\nexpected:\n" + db;
  return da == db;
}

}  // namespace gatesim::testing
