// Files written whole or not at all: what a failed write leaves, what a
// replaced file keeps, and what is not a regular file.
#include "io/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "test_support.h"

namespace gatesim {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Nothing beside the file but what was there: no temporary left behind.
std::vector<std::string> Entries(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WholeFile, AWriteThatFailsLeavesTheEarlierFileAndNoTemporary) {
  ScratchDir dir;
  WriteFile(dir.File("r.xml"), "earlier\n");
  // A file size limit stands for a full disk: the write fails part way.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGXFSZ keeps its default action, which would end the process and
    // leave the temporary: the write must turn it into a failure.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    FileStatus error = WriteWholeFile(dir.File("r.xml"), std::string(1 << 20, 'x'));
    ::_exit(error ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not reported";
  EXPECT_EQ(ReadFile(dir.File("r.xml")), "earlier\n");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"r.xml"});
}

TEST(WholeFile, AReplacedFileKeepsItsModeAndALinkStaysALink) {
  ScratchDir dir;
  WriteFile(dir.File("target"), "old");
  ASSERT_EQ(::chmod(dir.File("target").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("target", dir.File("link").c_str()), 0);
  ASSERT_FALSE(WriteWholeFile(dir.File("link"), "new"));
  EXPECT_EQ(ReadFile(dir.File("target")), "new");
  struct stat info {};
  ASSERT_EQ(::lstat(dir.File("link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(dir.File("target").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"link", "target"}));
}

TEST(WholeFile, ANameAtTheSystemsLimitStillHasATemporary) {
  ScratchDir dir;
  const std::string name(255, 'r');
  WriteFile(dir.File(name), "earlier");
  ASSERT_FALSE(CheckWholeFileDestination(dir.File(name)));
  ASSERT_FALSE(WriteWholeFile(dir.File(name), "new"));
  EXPECT_EQ(ReadFile(dir.File(name)), "new");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{name});
}

// /dev/stdout into a pipe is a pipe, found out before any work, not a
// missing file found after it.
TEST(WholeFile, AStandardStreamIsWhatItLeadsTo) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    FileStatus refused = CheckWholeFileDestination("/dev/stdout");
    ::_exit(refused && refused->Message().find("FIFO") != std::string::npos ? 0 : 1);
  }
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ends[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WholeFile, WhatIsNoRegularFile) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  FileStatus fifo = CheckWholeFileDestination(dir.File("fifo"));
  ASSERT_TRUE(fifo);
  EXPECT_NE(fifo->Message().find("FIFO"), std::string::npos);
  EXPECT_TRUE(CheckWholeFileDestination(dir.path()));
  EXPECT_TRUE(CheckWholeFileDestination(dir.File("no/such/r.xml")));
  // A device takes the bytes directly: there is nothing to rename onto.
  EXPECT_FALSE(WriteWholeFile("/dev/null", "x"));
  FileStatus full = WriteWholeFile("/dev/full", "x");
  ASSERT_TRUE(full);
  EXPECT_NE(full->Message().find("No space left on device"), std::string::npos);
  // Removing stale reports touches regular files only.
  WriteFile(dir.File("old"), "x");
  ASSERT_EQ(::chmod(dir.File("old").c_str(), 0604), 0);
  std::optional<unsigned> mode;
  EXPECT_FALSE(RemoveStaleFile(dir.File("old"), &mode));
  EXPECT_EQ(mode, 0604U);
  EXPECT_FALSE(RemoveStaleFile(dir.File("fifo")));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"fifo"});
}

}  // namespace
}  // namespace gatesim
