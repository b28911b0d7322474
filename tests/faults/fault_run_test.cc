// A fault run in process: the faults a selection takes, shards that make up
// the whole list, and the report of the simulation over a vector file.
#include "faults/fault_run.h"

#include <gtest/gtest.h>

#include "faults/fault_list.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::Load;
using testing::ScratchDir;
using testing::WriteFile;

TEST(FaultRun, ShardsTakeEveryNthFaultAndTogetherTheWholeList) {
  const NetworkTables tables = Load(testing::kExampleDescription);
  FaultReport whole;
  std::vector<Fault> list;
  // An empty selection names no list and no shard, so this gives the reference the shards are held
  // against. A status that tests true is an error.
  ASSERT_FALSE(ChooseFaults(tables, {}, whole, list));
  ASSERT_EQ(whole.faults.size(), list.size());
  std::vector<std::string> shared;
  for (std::uint64_t k = 0; k < 3; ++k) {
    FaultReport shard;
    std::vector<Fault> again;
    ASSERT_FALSE(ChooseFaults(tables, {"", FaultShard{k, 3}}, shard, again));
    // Shards count from zero in the report too: "0/3", "1/3" and "2/3".
    EXPECT_EQ(shard.shard, std::to_string(k) + "/3");
    for (std::size_t i = 0; i < shard.faults.size(); ++i) {
      // Shard k holds positions k, k + 3, k + 6 and so on, so the third fault of shard 1 is
      // list[7].
      EXPECT_EQ(FaultName(shard.faults[i]), FaultName(list[k + 3 * i]));
    }
    for (const Fault& fault : shard.faults) shared.push_back(FaultName(fault));
  }
  // The positions checked above differ between shards, so equal totals mean that no fault was left
  // out.
  EXPECT_EQ(shared.size(), list.size());
}

TEST(FaultRun, ABadListIsToldAtItsLineBeforeAnyVectorIsRead) {
  ScratchDir dir;
  WriteFile(dir.File("list"), "Y/0\nQ/1\n");
  const NetworkTables tables = Load(testing::kExampleDescription);
  FaultReport report;
  std::vector<Fault> list;
  FileStatus error = ChooseFaults(tables, {dir.File("list"), std::nullopt}, report, list);
  // Must stop the test on failure, as the next line dereferences the error.
  ASSERT_TRUE(error);
  EXPECT_NE(error->Message().find(":2"), std::string::npos) << error->Message();
}

TEST(FaultRun, SimulatesOverTheVectorFileAndLeavesTheTables) {
  ScratchDir dir;
  WriteFile(dir.File("v"), "110\n001\n");  // and a third vector, all undefined
  NetworkTables tables = Load(testing::kExampleDescription);
  const std::string before = testing::Describe(tables);
  FaultReport report;
  std::vector<Fault> list;
  ASSERT_FALSE(ChooseFaults(tables, {}, report, list));
  const FaultRunResult result = SimulateFaultRun(tables, dir.File("v"), {}, report);
  ASSERT_FALSE(result.error);
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(report.vectors, 3U);
  ASSERT_EQ(report.outcomes.size(), report.faults.size());
  // Without this, a run that detected nothing would pass.
  EXPECT_GT(CountFaults(report, false).detected, 0U);
  EXPECT_EQ(testing::Describe(tables), before);
}

}  // namespace
}  // namespace gatesim
