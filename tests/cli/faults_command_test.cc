// --faults through the command: the run's lines stay as they are, the report
// holds what the fault simulation found, and the files a report reads and
// writes keep the command's promises (nothing read is written, what cannot
// be read twice is refused before anything is touched).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "cli/command_runner.h"
#include "test_support.h"

namespace gatesim {
namespace {

using testing::FileExists;
using testing::Gatesim;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// The example network: M = A and B, Y = not M; InputNames A, B, M.
constexpr const char* kVectors = "000\n010\n100\n110\n";

class FaultsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("P"), testing::kExampleDescription);
    WriteFile(dir_.File("v.txt"), kVectors);
  }
  ScratchDir dir_;
};

TEST_F(FaultsCommand, ReportBesideUnchangedLines) {
  const Outcome plain = Gatesim(dir_, "-l P -o plain.txt -r v.txt");
  const Outcome faults = Gatesim(dir_, "-l P --faults r.json -o out.txt -r v.txt");
  ASSERT_EQ(faults.status, 0) << faults.err;
  EXPECT_EQ(faults.out, plain.out);
  EXPECT_EQ(faults.err, "");
  EXPECT_EQ(ReadFile(dir_.File("out.txt")), ReadFile(dir_.File("plain.txt")));
  const auto report = nlohmann::json::parse(ReadFile(dir_.File("r.json")));
  EXPECT_EQ(report["vectors"], 5);
  EXPECT_EQ(report["faults"]["total"], 8);
  // M's faults are Y's: the "not" gate is M's only reader.
  EXPECT_EQ(report["collapsed"]["total"], 6);
  const auto& list = report["list"];
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].dump(), R"({"fault":"A/0","status":"detected","vector":4})");
  // M is set by the vector and then by the gate: stuck, it holds in both.
  EXPECT_EQ(list[4].dump(), R"({"fault":"M/0","status":"detected","vector":4})");
  std::uint64_t sum = 0;
  for (const char* key : {"detected", "possibly_detected", "undetected"}) {
    sum += report["faults"][key].get<std::uint64_t>();
  }
  EXPECT_EQ(sum, 8u);
}

TEST_F(FaultsCommand, TextReportFaultListAndStats) {
  WriteFile(dir_.File("list"), "Y/1\r\n\nA/0\n");
  const Outcome run = Gatesim(dir_,
                              "-q --stats -l P --faults-format text --fault-list list --faults "
                              "r.txt -o out.txt -r v.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_.File("r.txt")).substr(0, 11), "vectors: 5\n");
  EXPECT_NE(ReadFile(dir_.File("r.txt"))
                .find("\nY/1 detected at vector 4\nA/0 detected at "
                      "vector 4\n"),
            std::string::npos)
      << ReadFile(dir_.File("r.txt"));
  EXPECT_NE(run.err.find("gatesim: v.txt: 2 faults over 5 vectors in "), std::string::npos)
      << run.err;
  EXPECT_NE(ReadFile(dir_.File("r.txt")).find("\ntime: "), std::string::npos);
}

TEST_F(FaultsCommand, RefusedBeforeAnythingIsWritten) {
  WriteFile(dir_.File("out.txt"), "kept\n");
  WriteFile(dir_.File("bad"), "A/0\nQ/1\n");
  ASSERT_EQ(::mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"-l P --fault-list bad --faults r.json -o out.txt -r v.txt", 1,
       "gatesim: bad:2: no signal 'Q' in the network\n"},
      {"-l P --faults nowhere/r.json -o out.txt -r v.txt", 1,
       "gatesim: nowhere/r.json: No such file or directory\n"},
      {"-l P --faults r.json -o out.txt -r missing.txt", 1,
       "gatesim: missing.txt: No such file or directory\n"},
      {"-l P --faults r.json -o out.txt -r fifo", 1,
       "gatesim: fifo: Is the vector file of a run with --faults, which reads it twice, but "
       "standard input, a pipe or a FIFO can be read only once\n"},
      {"-l P --faults r.json -o out.txt -r - <v.txt", 1,
       "gatesim: standard input: Is the vector file of a run with --faults, which reads it "
       "twice, but standard input, a pipe or a FIFO can be read only once\n"},
      {"-l P --faults v.txt -o out.txt -r v.txt", 1,
       "gatesim: v.txt: Is both the fault report and the vector file; left as it was\n"},
      {"-l P --faults out.txt -o out.txt -r v.txt", 1,
       "gatesim: out.txt: Is both the output file and the fault report; left as it was\n"},
      {"-l P --fault-list out.txt --faults r.json -o out.txt -r v.txt", 1,
       "gatesim: out.txt: Is both the output file and the fault list; left as it was\n"},
      {"-l P -o out.txt -r v.txt --faults r.json", 2,
       "gatesim: --faults r.json stands after the last --run and applies to no run\n"},
      {"-l P --faults-format xml --faults r.json -o out.txt -r v.txt", 2,
       "gatesim: invalid argument 'xml' for '--faults-format' (json or text)\n"},
      {"-l P --fault-shard 3/3 --faults r.json -o out.txt -r v.txt", 2,
       "gatesim: --fault-shard '3/3' is not K/N with whole numbers K < N (0/4 to 3/4, say)\n"},
      {"-l P --faults - -o out.txt -r v.txt", 2,
       "gatesim: --faults cannot be '-' (standard input or output)\n"},
      // Fault settings that no report takes would leave the user believing
      // a list was graded.
      {"-l P --fault-list bad -o out.txt -r v.txt", 2,
       "gatesim: --fault-list bad applies to no fault report (no run after it has --faults "
       "FILE)\n"},
      {"-l P --faults-format text --faults r.json --faults '' -o out.txt -r v.txt", 2,
       "gatesim: --faults-format 'text' applies to no fault report (no run after it has "
       "--faults FILE)\n"},
      // A test table's rows are not fault simulated.
      {"-l P --faults r.json -o out.txt -t t.tbl", 2,
       "gatesim: --faults r.json stands after the last --run and applies to no run\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Gatesim(dir_, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.err.substr(0, run.err.find("Try")), c.message) << c.args;
    EXPECT_EQ(ReadFile(dir_.File("out.txt")), "kept\n") << c.args;
    EXPECT_EQ(ReadFile(dir_.File("v.txt")), kVectors) << c.args;
    EXPECT_FALSE(FileExists(dir_.File("r.json"))) << c.args;
  }
}

// The report's rule: "vector" names the first detecting vector, or for a
// fault only possibly detected the first that possibly detects it, and is
// left out for an undetected fault. "1xx" leaves Y undefined: faults that
// define it are possibly detected there and stay so; "110" detects others.
TEST_F(FaultsCommand, VectorIsLeftOutOnlyForUndetectedFaults) {
  WriteFile(dir_.File("w.txt"), "1xx\n110");
  const Outcome run = Gatesim(dir_, "-q -l P --faults r.json -o out.txt -r w.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = nlohmann::json::parse(ReadFile(dir_.File("r.json")));
  std::vector<std::string> entries;
  for (const auto& entry : report["list"]) entries.push_back(entry.dump());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         R"({"fault":"A/0","status":"detected","vector":2})",
                         R"({"fault":"A/1","status":"undetected"})",
                         R"({"fault":"B/0","status":"detected","vector":2})",
                         R"({"fault":"B/1","status":"possibly detected","vector":1})",
                         R"({"fault":"M/0","status":"detected","vector":2})",
                         R"({"fault":"M/1","status":"possibly detected","vector":1})",
                         R"({"fault":"Y/0","status":"possibly detected","vector":1})",
                         R"({"fault":"Y/1","status":"detected","vector":2})",
                     }));
}

// Names that differ only in a byte that is not UTF-8 stay two faults in the
// JSON report, and the names as it shows them, written into a fault list,
// select exactly those faults again, graded as before.
TEST_F(FaultsCommand, JsonNamesGoBackIntoAFaultList) {
  WriteFile(dir_.File("odd"),
            "<output id='Y'/>\n<gate type='and'>\n<input id='g\xffh'/>\n<input id='g\xfeh'/>\n"
            "<input id='x\\y'/>\n<output id='Y'/>\n</gate>\n");
  ASSERT_EQ(Gatesim(dir_, "-q -l odd --exhaustive-vectors odd.vec").status, 0);
  ASSERT_EQ(Gatesim(dir_, "-q -l odd --faults full.json -o o.txt -r odd.vec").status, 0);
  const auto full = nlohmann::json::parse(ReadFile(dir_.File("full.json")));
  std::map<std::string, std::string> graded;  // fault as shown: its entry
  std::string list;
  for (const auto& entry : full["list"]) {
    const std::string fault = entry["fault"];
    EXPECT_TRUE(graded.emplace(fault, entry.dump()).second) << fault << " is shown twice";
    if (fault.find("\\x") != std::string::npos) list = fault + "\n" + list;
  }
  EXPECT_EQ(graded.count("'g\\xffh'/0"), 1u);
  EXPECT_EQ(graded.count("'g\\xfeh'/1"), 1u);
  EXPECT_EQ(graded.count("'x\\\\y'/0"), 1u);
  WriteFile(dir_.File("list"), list);
  const Outcome listed =
      Gatesim(dir_, "-q -l odd --fault-list list --faults l.json -o o.txt -r odd.vec");
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto again = nlohmann::json::parse(ReadFile(dir_.File("l.json")));
  std::string shown;
  for (const auto& entry : again["list"]) {
    shown += std::string(entry["fault"]) + "\n";
    EXPECT_EQ(entry.dump(), graded[entry["fault"]]);
  }
  EXPECT_EQ(shown, list);
  EXPECT_EQ(again["faults"]["total"], 4);
}

// Names with blanks, quotes, '/', '@' and bytes that are not UTF-8: every
// fault on them can be listed and is graded as in the full list, and the
// JSON report stays JSON.
TEST_F(FaultsCommand, OddNamesGoThroughFaultLists) {
  WriteFile(dir_.File("odd"),
            "<output id='Y\xfe'/>\n<gate type='and'>\n<input id='a b'/>\n<input id='c/1'/>\n"
            "<output id='t'/>\n</gate>\n<gate type='or'>\n<input id='d@2'/>\n<input id='e\"f'/>\n"
            "<input id='t'/>\n<input id='g\xffh'/>\n<input id='a b'/>\n<output id='Y\xfe'/>\n"
            "</gate>\n");
  ASSERT_EQ(Gatesim(dir_, "-q -l odd --exhaustive-vectors odd.vec").status, 0);
  const Outcome full =
      Gatesim(dir_, "-q -l odd --faults-format text --faults full.txt -o o.txt -r odd.vec");
  ASSERT_EQ(full.status, 0) << full.err;
  const char* const faults[] = {"a b/1@1", "c/1/0", "d@2/1", "e\"f/0", "g\xffh/1", "Y\xfe/1"};
  std::string list;
  for (const char* fault : faults) list += std::string(fault) + "\r\n";
  WriteFile(dir_.File("list"), list);
  const Outcome listed =
      Gatesim(dir_,
              "-q -l odd --fault-list list --faults-format text --faults l.txt -o o.txt -r odd.vec "
              "--faults-format json --faults l.json -o o2.txt -r odd.vec");
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::string whole = ReadFile(dir_.File("full.txt"));
  const std::string graded = ReadFile(dir_.File("l.txt"));
  for (const char* fault : faults) {
    const std::size_t at = whole.find("\n" + std::string(fault) + " ");
    ASSERT_NE(at, std::string::npos) << fault;
    const std::string line = whole.substr(at, whole.find('\n', at + 1) - at + 1);
    EXPECT_NE(graded.find(line), std::string::npos) << line;
  }
  EXPECT_NO_THROW(nlohmann::json::parse(ReadFile(dir_.File("l.json"))));
}

// Every N-th fault from the K-th, for any N up to 2^64 - 1; the report
// names the shard in plain digits.
TEST_F(FaultsCommand, ShardTakesEveryNthFault) {
  const struct {
    const char* shard;
    const char* named;
    std::vector<std::string> faults;
  } cases[] = {
      {"0/1", "0/1", {"A/0", "A/1", "B/0", "B/1", "M/0", "M/1", "Y/0", "Y/1"}},
      {"01/003", "1/3", {"A/1", "M/0", "Y/1"}},
      {"5/18446744073709551615", "5/18446744073709551615", {"M/1"}},
      {"9/18446744073709551615", "9/18446744073709551615", {}},
  };
  for (const auto& c : cases) {
    const Outcome run = Gatesim(dir_, std::string("-q -l P --fault-shard ") + c.shard +
                                          " --faults r.json -o out.txt -r v.txt");
    ASSERT_EQ(run.status, 0) << c.shard << ": " << run.err;
    const auto report = nlohmann::json::parse(ReadFile(dir_.File("r.json")));
    EXPECT_EQ(report["shard"], c.named) << c.shard;
    std::vector<std::string> faults;
    for (const auto& entry : report["list"]) faults.push_back(entry["fault"]);
    EXPECT_EQ(faults, c.faults) << c.shard;
    EXPECT_EQ(report["faults"]["total"], c.faults.size()) << c.shard;
  }
}

// The shards' reports, merged, are the report of the whole list.
TEST_F(FaultsCommand, ShardsMergeIntoTheWholeReport) {
  ASSERT_EQ(Gatesim(dir_, "-q -l P --faults whole.json -o out.txt -r v.txt").status, 0);
  for (const char* shard : {"0/3", "1/3", "2/3"}) {
    const Outcome run = Gatesim(dir_, std::string("-q -l P --fault-shard ") + shard +
                                          " --faults s" + shard[0] + ".json -o out.txt -r v.txt");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  ASSERT_EQ(testing::SystemWithin("cd '" + dir_.path() +
                                  "' && '" GATESIM_SCRIPTS_DIR
                                  "/merge_fault_reports.py' -o merged.json s2.json s0.json "
                                  "s1.json"),
            0);
  EXPECT_EQ(ReadFile(dir_.File("merged.json")), ReadFile(dir_.File("whole.json")));
  EXPECT_NE(testing::SystemWithin("cd '" + dir_.path() +
                                  "' && '" GATESIM_SCRIPTS_DIR
                                  "/merge_fault_reports.py' s0.json s1.json 2>/dev/null"),
            0);
}

// What the merge cannot make exactly the report of one whole run it
// refuses, writing nothing: above all shards of another vector file under
// the same name, or of another fault list, whose counts would add up to a
// total that no run gives.
TEST_F(FaultsCommand, MergeRefusesShardsOfOtherInputs) {
  auto shard = [&](const std::string& settings, const std::string& report) {
    const Outcome run =
        Gatesim(dir_, "-q -l P " + settings + " --faults " + report + " -o out.txt -r v.txt");
    ASSERT_EQ(run.status, 0) << run.err;
  };
  for (const char* k : {"0", "1", "2"})
    shard(std::string("--fault-shard ") + k + "/3", "s" + std::string(k) + ".json");
  shard("--faults-format text --fault-shard 1/3", "t1.txt");
  shard("--fault-shard 5/18446744073709551615", "h5.json");
  WriteFile(dir_.File("list"), "A/0\nA/1\nB/0\nB/1\nM/0\nM/1\nY/0\n");
  shard("--fault-list list --fault-shard 1/3", "l1.json");
  WriteFile(dir_.File("v.txt"), "110\n000\n010\n100\n");  // same name, other vectors
  shard("--fault-shard 1/3", "v1.json");
  const std::string s0 = ReadFile(dir_.File("s0.json"));
  std::string past_end = s0;  // numbered as the shard after the last
  past_end.replace(past_end.find("\"shard\": \"0/3\""), 14, "\"shard\": \"3/3\"");
  WriteFile(dir_.File("k3.json"), past_end);
  const struct {
    const char* reports;
    const char* message;
  } cases[] = {
      {"s0.json s2.json", "missing shards: 1/3\n"},
      {"h5.json",
       "missing shards: 0/18446744073709551615, 1/18446744073709551615, 2/18446744073709551615, "
       "3/18446744073709551615, 4/18446744073709551615, ...\n"},
      {"s0.json s1.json s1.json s2.json", "s1.json: shard 1/3 is given twice"},
      {"s0.json t1.txt s2.json", "t1.txt: not a JSON fault report"},
      {"s0.json v1.json s2.json", "v1.json: a shard of another network, fault list or vector file"},
      {"s0.json l1.json s2.json", "l1.json: a shard of another network, fault list or vector file"},
      {"-o s0.json s0.json s1.json s2.json", "s0.json: Is also a report to merge"},
      {"s0.json s1.json k3.json s2.json", "k3.json: shard '3/3' is not K/N with K < N"},
  };
  for (const auto& c : cases) {
    const int status = testing::SystemWithin(
        "cd '" + dir_.path() + "' && '" GATESIM_SCRIPTS_DIR "/merge_fault_reports.py' " +
        std::string(c.reports) + " >merged.json 2>err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.reports;
    const std::string err = ReadFile(dir_.File("err"));
    EXPECT_TRUE(err.starts_with(std::string("merge_fault_reports: ") + c.message)) << err;
    EXPECT_EQ(ReadFile(dir_.File("merged.json")), "") << c.reports;
    EXPECT_EQ(ReadFile(dir_.File("s0.json")), s0) << c.reports;
    // Into an earlier merge: left as it was.
    WriteFile(dir_.File("m.json"), "an earlier merge\n");
    testing::SystemWithin("cd '" + dir_.path() +
                          "' && '" GATESIM_SCRIPTS_DIR "/merge_fault_reports.py' -o m.json " +
                          std::string(c.reports) + " 2>/dev/null");
    EXPECT_EQ(ReadFile(dir_.File("m.json")), "an earlier merge\n") << c.reports;
  }
}

// A merge that cannot be written whole (a full disk, a file size limit)
// fails with the reason and leaves an earlier report as it was, with no
// temporary file beside it.
TEST_F(FaultsCommand, MergeWrittenWholeOrNotAtAll) {
  for (const char* k : {"0", "1", "2"}) {
    const Outcome run = Gatesim(dir_, std::string("-q -l P --fault-shard ") + k + "/3 --faults s" +
                                          k + ".json -o out.txt -r v.txt");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::string in_dir = "cd '" + dir_.path() + "' && ";
  const std::string merge =
      "'" GATESIM_SCRIPTS_DIR "/merge_fault_reports.py' s0.json s1.json s2.json ";
  int status = testing::SystemWithin(in_dir + merge + "-o /dev/full 2>err");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(ReadFile(dir_.File("err")),
            "merge_fault_reports: /dev/full: No space left on device\n");
  // With no file growing past 0 bytes, the temporary cannot take the
  // report; the message goes through a pipe, which the limit spares.
  WriteFile(dir_.File("m.json"), "an earlier merge\n");
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = listing();
  status = testing::SystemWithin(in_dir + "(ulimit -f 0; " + merge +
                                 "-o m.json; echo \"status $?\") 2>&1 | cat >err");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir_.File("err")), "merge_fault_reports: m.json: File too large\nstatus 1\n");
  EXPECT_EQ(ReadFile(dir_.File("m.json")), "an earlier merge\n");
  EXPECT_EQ(listing(), before);
  // Written whole, the merge replaces it.
  ASSERT_EQ(testing::SystemWithin(in_dir + merge + "-o m.json"), 0);
  EXPECT_NE(ReadFile(dir_.File("m.json")).find("\"list\""), std::string::npos);
  EXPECT_EQ(listing(), before);
}

// Ctrl-C or SIGTERM while the faults are simulated: the command ends by the
// signal, the run never starts, and the report is left empty rather than
// holding counts of vectors that were not simulated (or an older report).
// The progress line on a terminal says the simulation is under way. The
// first input of c6288 is undefined in every vector, so its two faults are
// never more than possibly detected and keep one group of lanes going over
// every vector: 200,000 vectors take seconds in the optimised build, while
// 64 vectors (the most that go by before a progress line or a stop) take
// well under a second even under the sanitizers.
TEST(FaultsInterrupt, EndsByTheSignalWithAnEmptyReport) {
  ScratchDir dir;
  WriteFile(dir.File("c6288.bench"),
            ReadFile(GATESIM_EXAMPLES_DIR "/../tests/docs/fixtures/c6288.bench"));
  WriteFile(dir.File("list"), "G1gat/0\nG1gat/1\n");
  std::string vectors;
  for (int v = 0; v < 200000; ++v) {
    vectors += 'x';  // not 0 or 1: every vector goes by parallel faults
    for (int i = 1; i < 32; ++i)
      vectors += static_cast<char>('0' + ((v * 7919 + i * 104729) >> 3) % 2);
    vectors += '\n';
  }
  WriteFile(dir.File("v.vec"), vectors);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(dir.File("r.json"), "{\"an\": \"older report\"}\n");
    int terminal = -1, terminal_end = -1;
    ASSERT_EQ(::openpty(&terminal, &terminal_end, nullptr, nullptr, nullptr), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(terminal_end, STDERR_FILENO);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDIN_FILENO);
      ::close(terminal);
      ::close(terminal_end);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      const char* args[] = {"gatesim",      "-q",   "--stats",  "--import", "c6288.bench",
                            "--fault-list", "list", "--faults", "r.json",   "-o",
                            "o.txt",        "-r",   "v.vec",    nullptr};
      ::execv(GATESIM_BINARY, const_cast<char* const*>(args));
      ::_exit(127);
    }
    ::close(terminal_end);
    std::string screen;
    auto read_screen = [&](int milliseconds) {
      return testing::ReadTerminal(terminal, screen, milliseconds);
    };
    const auto deadline = testing::DeadlineIn(20);
    while (screen.find("vectors/s") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      read_screen(100);
    }
    const bool under_way = screen.find("vectors/s") != std::string::npos;
    ::kill(child, signal);
    int status = 0;
    bool ended = false;
    const auto end_deadline = testing::DeadlineIn(20);
    while (!(ended = ::waitpid(child, &status, WNOHANG) == child) &&
           std::chrono::steady_clock::now() < end_deadline) {
      if (!read_screen(50)) ::usleep(10000);  // the terminal is closed before the end
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    while (read_screen(0)) {
    }
    ::close(terminal);
    ASSERT_TRUE(under_way) << "no progress line within " << 20 * testing::kSlowBuild
                           << " s: " << screen;
    ASSERT_TRUE(ended) << "gatesim did not end within " << 20 * testing::kSlowBuild
                       << " s of the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_NE(screen.find("gatesim: interrupted"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("faults over"), std::string::npos) << screen;
    EXPECT_EQ(ReadFile(dir.File("r.json")), "");
    EXPECT_FALSE(FileExists(dir.File("o.txt"))) << "the run started";
  }
}

}  // namespace
}  // namespace gatesim

namespace gatesim {
namespace {

using testing::FileExists;
using testing::Gatesim;
using testing::Outcome;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

constexpr const char* kRunVectors = "000\n010\n100\n110\n";

// Fault reports go with the runs of a command that also tests: the tests
// take none, and a --faults that only tests follow applies to nothing.
TEST(FaultsWithTests, TheRunTakesTheReportAndTheTestNone) {
  ScratchDir dir;
  WriteFile(dir.File("P"), testing::kExampleDescription);
  WriteFile(dir.File("v.txt"), kRunVectors);
  WriteFile(dir.File("ok.tbl"), "A B =Y\n1 1 0\n");
  Outcome both = Gatesim(dir, "-q -l P --faults r.json -t ok.tbl -r v.txt -t ok.tbl");
  EXPECT_EQ(both.status, 0) << both.err;
  const std::string report = ReadFile(dir.File("r.json"));
  EXPECT_NE(report.find("\"vector_file\": \"v.txt\""), std::string::npos) << report;
  Outcome none = Gatesim(dir, "-q -l P -r v.txt --faults r2.json -t ok.tbl");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err.substr(0, none.err.find('\n')),
            "gatesim: --faults r2.json stands after the last --run and applies to no run");
  EXPECT_FALSE(FileExists(dir.File("r2.json")));
}

}  // namespace
}  // namespace gatesim

namespace gatesim {
namespace {

// A report that cannot be written whole (a file size limit stands for a
// full disk) leaves no report, neither a cut one nor the earlier one, and
// no temporary beside it.
TEST(WholeReports, AFullDiskLeavesNoCutReport) {
  testing::ScratchDir dir;
  testing::WriteFile(dir.File("r.json"), "{\"an earlier\": \"report\"}\n");
  const std::string examples = GATESIM_EXAMPLES_DIR "/adder4/";
  const int status = testing::SystemWithin(
      "cd '" + dir.path() + "' && trap '' XFSZ && ulimit -f 4 && '" GATESIM_BINARY "' -q -l '" +
          examples + "description.txt' -o /dev/null --faults r.json -r '" + examples +
          "vectors.txt' 2>err",
      60);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(testing::ReadFile(dir.File("err")), "gatesim: r.json: File too large\n");
  EXPECT_FALSE(testing::FileExists(dir.File("r.json")));
  EXPECT_EQ(::system(("test -z \"$(ls -A '" + dir.path() + "' | grep -v '^err$')\"").c_str()), 0)
      << "a temporary was left";
}

}  // namespace
}  // namespace gatesim
