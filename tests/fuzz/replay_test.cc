// Replays the fuzz seeds and every input that once broke the library
// (fuzz/regressions/TARGET/) through the fuzz targets' checks, so that a
// fault the fuzzers found stays fixed in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fuzz_checks.h"
#include "import_checks.h"
#include "test_support.h"

namespace gatesim {
namespace {

namespace fs = std::filesystem;

void ReplayFolders(const std::string& target,
                   const std::function<std::string(std::string_view)>& check) {
  std::size_t seeds = 0;
  for (const char* kind : {"seeds", "regressions"}) {
    fs::path folder = fs::path(GATESIM_FUZZ_DIR) / kind / target;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      seeds += kind == std::string("seeds");
      EXPECT_EQ(check(testing::ReadFile(entry.path())), "") << entry.path();
    }
  }
  EXPECT_GT(seeds, 0u) << "no seeds under " GATESIM_FUZZ_DIR;
}

TEST(FuzzReplay, DescriptionInputsKeepTheTablesWellFormed) {
  ReplayFolders("description", fuzz::CheckDescription);
}

TEST(FuzzReplay, SessionInputsKeepEveryInvariant) { ReplayFolders("session", fuzz::CheckSession); }

TEST(FuzzReplay, ImportInputsLeaveTablesWholeOrUntouched) {
  ReplayFolders("import", fuzz::CheckImport);
}

TEST(FuzzReplay, ChecksCatchBrokenTables) {
  // The checks must be able to fail, or replaying proves nothing.
  NetworkTables unlisted;
  unlisted.InputNames = {"a"};
  NetworkTables bad_value;
  bad_value.Signals = {{"a", 2}};
  NetworkTables bad_role;
  bad_role.GateList = {{{"typ", "and"}, {"a", "inout"}}};
  NetworkTables no_type;
  no_type.GateList = {{{"a", "in"}}};
  for (const NetworkTables* tables : {&unlisted, &bad_value, &bad_role, &no_type}) {
    EXPECT_NE(fuzz::CheckTables(*tables), "") << testing::Describe(*tables);
  }
  EXPECT_EQ(fuzz::CheckTables(testing::Load(testing::kExampleDescription)), "");
}

}  // namespace
}  // namespace gatesim
