// Every fixture of every import format (ABC's LUT files among them) cut at
// every byte, and changed at a seeded sample of its bytes: every fixture
// imports whole; a cut file is an error (the tables as they were) or the
// whole file's circuit, except where the format cannot tell a cut from a
// shorter file (a .bench cut after a whole line, an AIGER symbol table cut
// between entries); a changed file is an error or tables that hold together.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "import_checks.h"
#include "test_support.h"

namespace gatesim {
namespace {

namespace fs = std::filesystem;

struct Fixture {
  std::string name;
  CircuitFormat format;
  std::string bytes;
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> fixtures;
  for (const fs::directory_entry& entry : fs::directory_iterator(GATESIM_IMPORT_FIXTURES)) {
    std::string name = entry.path().filename().string();
    if (std::optional<CircuitFormat> format = FormatOfPath(name)) {
      fixtures.push_back({name, *format, testing::ReadFile(entry.path())});
    }
  }
  return fixtures;
}

TEST(ImportTruncation, EveryCutIsAnErrorOrTheWholeCircuit) {
  std::size_t checked = 0;
  for (const Fixture& fixture : Fixtures()) {
    NetworkTables whole;
    if (ImportStatus error =
            ImportCircuitText(whole, fixture.bytes, fixture.format, fixture.name)) {
      ADD_FAILURE() << error->Message();
      continue;
    }
    ++checked;
    for (std::size_t cut = 0; cut < fixture.bytes.size(); ++cut) {
      EXPECT_EQ(fuzz::CheckCut(fixture.bytes, fixture.format, cut, whole), "") << fixture.name;
    }
  }
  EXPECT_GE(checked, 15u) << "fixtures under " GATESIM_IMPORT_FIXTURES;
}

TEST(ImportTruncation, ChangedBytesGiveAnErrorOrTablesThatHoldTogether) {
  constexpr int kChangesPerFixture = 48;
  std::mt19937 random(19);
  std::uniform_int_distribution<int> change(1, 255);
  for (const Fixture& fixture : Fixtures()) {
    // CheckImport's first byte picks .bench, AIGER, BLIF: the enum's order.
    const char format_byte = static_cast<char>(fixture.format);
    std::uniform_int_distribution<std::size_t> place(0, fixture.bytes.size() - 1);
    for (int k = 0; k < kChangesPerFixture; ++k) {
      std::size_t at = place(random);
      std::string changed = fixture.bytes;
      changed[at] = static_cast<char>(changed[at] ^ change(random));
      EXPECT_EQ(fuzz::CheckImport(format_byte + changed), "")
          << fixture.name << " with byte " << at << " changed";
    }
  }
}

}  // namespace
}  // namespace gatesim
