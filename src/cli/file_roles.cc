#include "cli/file_roles.h"

#include <string>

#include "cli/command.h"
#include "cli/settings.h"
#include "io/stream_names.h"

namespace gatesim {
namespace {

struct RoleFile {
  std::string role;  // "output file", "vector file", ...
  std::string name;  // as given, or a stream's name
  FileIdentity identity;
};

FileError Clash(const RoleFile& written, const RoleFile& other) {
  return FileError{written.name,
                   "Is both the " + written.role + " and the " + other.role + "; left as it was"};
}

// A second open of a FIFO would wait for a writer that may never come, and
// a pipe has given its bytes already: such a file is read by one role only.
std::optional<FileError> FindSecondReading(const RoleFile& reading,
                                           const std::vector<RoleFile>& earlier) {
  if (!reading.identity.is_pipe) return std::nullopt;
  for (const RoleFile& other : earlier) {
    if (SameFile(reading.identity, other.identity)) {
      return FileError{reading.name, "Is both the " + reading.role + " and the " + other.role +
                                         ", but a pipe or FIFO can be read only once"};
    }
  }
  return std::nullopt;
}

std::optional<FileError> FindClash(const std::vector<RoleFile>& written,
                                   const std::vector<RoleFile>& read) {
  for (std::size_t w = 0; w < written.size(); ++w) {
    for (const RoleFile& other : read) {
      if (SameFile(written[w].identity, other.identity)) return Clash(written[w], other);
    }
    for (std::size_t v = w + 1; v < written.size(); ++v) {
      if (SameFile(written[w].identity, written[v].identity)) return Clash(written[w], written[v]);
    }
  }
  return std::nullopt;
}

// The settings in force and the files read so far, as the actions leave them.
class RoleWalk {
 public:
  explicit RoleWalk(const CommandStreams& streams) : streams_(streams) {}

  std::optional<FileError> Take(const Action& action) {
    const bool setting = settings_.Apply(action);
    const ActionEntry& entry = SpecOf(action.kind);
    switch (action.kind) {
      case Action::Kind::kRandomVectors:
      case Action::Kind::kExhaustiveVectors:
        return Write({"vector file written", action.file, IdentifyPath(action.file)});
      case Action::Kind::kRun:
      case Action::Kind::kTest:
        return Run(entry.read_role, action.file);
      case Action::Kind::kTestAll:
      case Action::Kind::kTestRandom:
        return Run("", "");
      case Action::Kind::kProve:
        return Table();
      case Action::Kind::kDump:
        // Appending still changes the file.
        return Write({"dump on standard output", std::string(kStandardOutput), streams_.output});
      default:
        break;
    }
    // A setting reads its file only when it names one (--reference).
    if (*entry.read_role == '\0' || (setting && action.file.empty())) return std::nullopt;
    if (setting && action.kind != Action::Kind::kReference) return std::nullopt;
    return Read(Reading(entry.read_role, action.file));
  }

  // The report, written after every action: no file read or written
  // before it.
  std::optional<FileError> Report(const std::string& report) const {
    std::vector<RoleFile> others = read_;
    others.insert(others.end(), written_.begin(), written_.end());
    others.insert(others.end(), tables_.begin(), tables_.end());
    // Written whole at the end, it would wipe out the messages before it.
    others.push_back({"messages on standard error", "", streams_.error});
    return FindClash({{"report file", report, IdentifyPath(report)}}, others);
  }

 private:
  // A file written outside runs, which later actions may write again but
  // the report may not.
  std::optional<FileError> Write(const RoleFile& written) {
    if (std::optional<FileError> clash = FindClash({written}, read_)) return clash;
    if (std::optional<FileError> clash = FindClash({written}, tables_)) return clash;
    written_.push_back(written);
    return std::nullopt;
  }

  RoleFile Reading(const std::string& role, const std::string& file) const {
    if (file == kStdioArgument) return {role, std::string(kStandardInput), streams_.input};
    return {role, file, IdentifyPath(file)};
  }

  std::optional<FileError> Read(const RoleFile& reading) {
    if (std::optional<FileError> twice = FindSecondReading(reading, read_)) return twice;
    read_.push_back(reading);
    return std::nullopt;
  }

  // The files a run or a test writes: its output file (for a test only one
  // that --output names), waveform, fault report (runs of vector files
  // only) and the copy on standard output.
  std::vector<RoleFile> Written(bool test) const {
    const Settings& in_force = settings_;
    std::vector<RoleFile> written;
    if (in_force.output == kStdioArgument) {
      written.push_back({"output file", std::string(kStandardOutput), streams_.output});
    } else if (!test || in_force.output_given) {
      written.push_back({"output file", in_force.output, IdentifyPath(in_force.output)});
    }
    if (!in_force.vcd.empty()) {
      written.push_back({"VCD file", in_force.vcd, IdentifyPath(in_force.vcd)});
    }
    if (!test && !in_force.faults.empty()) {
      written.push_back({"fault report", in_force.faults, IdentifyPath(in_force.faults)});
    }
    if (streams_.copy && in_force.output != kStdioArgument) {
      written.push_back({"copy on standard output", std::string(kStandardOutput), streams_.output});
    }
    return written;
  }

  // The files a run reads: its vector file or table (none for made rows),
  // expected file and fault list.
  std::optional<FileError> Reads(const std::string& role, const std::string& vector_file,
                                 std::vector<RoleFile>& read) const {
    if (!role.empty()) read.push_back(Reading(role, vector_file));
    if (!settings_.expected.empty()) read.push_back(Reading("expected file", settings_.expected));
    if (role != "vector file" || settings_.faults.empty()) return std::nullopt;
    // The fault simulation reads the vectors before the run does.
    if (read[0].identity.is_pipe || vector_file == kStdioArgument) {
      return FileError{read[0].name,
                       "Is the vector file of a run with --faults, which reads it twice, but "
                       "standard input, a pipe or a FIFO can be read only once"};
    }
    const std::string& list = settings_.fault_selection.fault_list;
    if (!list.empty()) read.push_back(Reading("fault list", list));
    return std::nullopt;
  }

  // A run of a vector file, of the vectors a test table gives, or (no role)
  // of vectors made for a comparison with a reference.
  std::optional<FileError> Run(const std::string& role, const std::string& vector_file) {
    std::vector<RoleFile> written = Written(role != "vector file");
    std::vector<RoleFile> read;
    if (std::optional<FileError> refused = Reads(role, vector_file, read)) return refused;
    const std::size_t own = read.size();
    for (std::size_t i = 1; i < own; ++i) {
      const std::vector<RoleFile> before(read.begin(),
                                         read.begin() + static_cast<std::ptrdiff_t>(i));
      if (std::optional<FileError> twice = FindSecondReading(read[i], before)) return twice;
    }
    for (std::size_t i = 0; i < own; ++i) {
      if (std::optional<FileError> twice = FindSecondReading(read[i], read_)) return twice;
    }
    read.insert(read.end(), read_.begin(), read_.end());
    read.insert(read.end(), tables_.begin(), tables_.end());
    if (std::optional<FileError> clash = FindClash(written, read)) return clash;
    written_.insert(written_.end(), written.begin(), written.end());
    for (std::size_t i = 0; i < own; ++i) {
      read[i].role += " of an earlier run";
      read_.push_back(read[i]);
    }
    return std::nullopt;
  }

  // The counterexample table of a proof, written whole when it ends: no
  // file the command reads or writes otherwise, nor the messages; proofs
  // may write the same table again, as runs their output file.
  std::optional<FileError> Table() {
    if (settings_.counterexample.empty()) return std::nullopt;
    const RoleFile table{"counterexample table", settings_.counterexample,
                         IdentifyPath(settings_.counterexample)};
    std::vector<RoleFile> others = read_;
    others.insert(others.end(), written_.begin(), written_.end());
    others.push_back({"messages on standard error", "", streams_.error});
    if (std::optional<FileError> clash = FindClash({table}, others)) return clash;
    tables_.push_back(table);
    return std::nullopt;
  }

  const CommandStreams& streams_;
  std::vector<RoleFile> tables_;   // counterexample tables so far
  std::vector<RoleFile> written_;  // by the actions so far
  std::vector<RoleFile> read_;     // by the actions so far
  Settings settings_;
};

}  // namespace

std::optional<FileError> FindRoleClash(const std::vector<Action>& actions,
                                       const CommandStreams& streams, const std::string& report) {
  RoleWalk walk(streams);
  for (const Action& action : actions) {
    if (std::optional<FileError> clash = walk.Take(action)) return clash;
  }
  if (report.empty()) return std::nullopt;
  return walk.Report(report);
}

}  // namespace gatesim
