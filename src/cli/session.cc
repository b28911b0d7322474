#include "cli/session.h"

#include <unistd.h>

#include <cerrno>

#include "diagnostics/description_lint.h"
#include "diagnostics/run_warnings.h"
#include "import/circuit_import.h"
#include "import/vector_writer.h"
#include "io/quoting.h"
#include "io/stream_names.h"
#include "io/text_input.h"
#include "network/description_reader.h"
#include "network/table_dump.h"

namespace gatesim {

void Session::Tell(const std::string& line) {
  if (progress_line != nullptr) progress_line->Clear();
  std::fprintf(err, "gatesim: %s\n", line.c_str());
}

void Session::WarnDescription(const std::string& name, std::string_view text) {
  if (!warnings) return;
  for (const Diagnostic& diagnostic : LintDescription(text)) {
    std::fprintf(err, "%s\n", FormatWarning(name, diagnostic).c_str());
  }
}

void Session::WarnImport(const std::vector<ImportWarning>& found) {
  for (const ImportWarning& warning : found) {
    std::fprintf(err, "%s: warning: %s\n", warning.Location().c_str(), warning.message.c_str());
  }
}

FileStatus Session::Import(const std::string& file) {
  std::vector<ImportWarning> found;  // asked for with -W only
  ImportStatus error = ImportCircuit(tables, file, *ChooseFormat(settings.format, file),
                                     warnings ? &found : nullptr);
  if (!error) {
    WarnImport(found);
    return std::nullopt;
  }
  // Location() is quoted already.
  return FileError{error->Location(), error->message, true};
}

FileStatus Session::WriteVectors(const Action& action) {
  const std::size_t width = tables.InputNames.size();
  return action.kind == Action::Kind::kRandomVectors
             ? WriteRandomVectors(action.file, width, settings.count, settings.seed)
             : WriteExhaustiveVectors(action.file, width);
}

// Loads like the plain load, and with -W reports on `err` what in the text
// reads differently from what its author probably meant.
FileStatus Session::Load(const std::string& file) {
  const bool from_stdin = file == kStdioArgument;
  const std::string name = from_stdin ? std::string(kStandardInput) : file;
  std::string text;
  FileStatus error =
      from_stdin ? ReadTextDescriptor(STDIN_FILENO, name, text) : ReadTextFile(file, text);
  if (error) return error;
  const std::size_t declared_before = DeclarationCount(tables);
  LoadDescriptionText(tables, text);
  WarnDescription(name, text);
  // Said without -W too: such a load is almost always the wrong file or
  // --load where --import was meant.
  if (DeclarationCount(tables) == declared_before) {
    std::fprintf(err, "gatesim: %s: warning: %s\n", QuoteFileName(name).c_str(),
                 NothingDeclaredWarning(file).c_str());
  }
  return std::nullopt;
}

// The dump goes out as it is made, never as one text beside the tables.
FileStatus Session::WriteDump() {
  out_closed = false;  // the dump is not a copy: its reader must take it
  int failure = 0;
  DumpTables(tables, [this, &failure](std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), out) == piece.size()) return true;
    failure = errno;
    return false;
  });
  if (failure != 0) return StreamErrorFromErrno(kStandardOutput, failure);
  return std::nullopt;
}

FileStatus Session::FlushOut(bool copy_only) {
  if (out_closed) return std::nullopt;
  if (std::fflush(out) == 0 && !std::ferror(out)) return std::nullopt;
  if (copy_only && errno == EPIPE) {
    out_closed = true;
    return std::nullopt;
  }
  return StreamErrorFromErrno(kStandardOutput, errno);
}

FileStatus Session::Carry(const Action& action) {
  if (settings.Apply(action)) {
    // A new reference is loaded when a test first needs it.
    if (action.kind == Action::Kind::kReference) reference.reset();
    return std::nullopt;
  }
  switch (action.kind) {
    case Action::Kind::kLoad:
      description_loaded = true;
      return Load(action.file);
    case Action::Kind::kImport:
      description_loaded = true;
      return Import(action.file);
    case Action::Kind::kRun:
      if (warnings) {
        WarnBeforeRun(action.file == kStdioArgument ? std::string(kStandardInput) : action.file,
                      description_loaded, tables.InputNames.size(),
                      [this](const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); });
      }
      return Run(action.file);
    case Action::Kind::kTest:
    case Action::Kind::kTestAll:
    case Action::Kind::kTestRandom:
      return Test(action);
    case Action::Kind::kProve:
      return Prove();
    case Action::Kind::kDump:
      return WriteDump();
    default:
      return WriteVectors(action);
  }
}

}  // namespace gatesim
