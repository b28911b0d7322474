/*
 * Feeds vectors held in memory to one of two engines, chosen once at construction: a compiled
 * runner that lives as long as the object, or the literal evaluation, started anew for each piece
 * on the same tables. Both add to the same counts, and the tables carry the literal path's values
 * between pieces.
 */
#include "run/piece_run.h"

#include <string>

#include "engine/vector_source.h"
#include "io/text_input.h"
#include "simulation/literal_run.h"

namespace gatesim {

PieceRun::PieceRun(NetworkTables& tables, const RunOptions& options, LineSink sink)
    : tables_(tables), options_(options), sink_(std::move(sink)) {
  hooks_.line = [this](std::string_view line) { return sink_(line); };
  hooks_.control = {options_.progress, options_.progress_interval, options_.stop};
  hooks_.block_words = options_.block_words;
  hooks_.write_back = options_.tables_read_after;
  // An observer sees the tables after every vector, which only the literal
  // path keeps up to date.
  if (options_.engine == Engine::kCompiled && options_.observer == nullptr) {
    compiled_ = std::make_unique<CompiledRunner>(tables_, hooks_);
  }
}

PieceRun::~PieceRun() = default;

bool PieceRun::Run(std::string_view vectors) {
  if (options_.stop != nullptr && *options_.stop != 0) return false;
  if (compiled_) {
    VectorSource in;
    in.OpenMemory(vectors);
    return compiled_->Run(in, counts_);
  }
  TextInput in;
  in.OpenMemory(std::string(vectors));
  bool go_on = true;
  // The wrapper remembers the sink's last answer, since the literal run's own outcome is not used
  // below.
  const LineSink sink = [this, &go_on](std::string_view line) {
    go_on = sink_(line);
    return go_on;
  };
  RunLiteral(tables_, in, counts_, sink, options_.observer, {}, hooks_.control);
  return go_on && (options_.stop == nullptr || *options_.stop == 0);
}

void PieceRun::Finish() {
  if (compiled_) compiled_->Finish();
}

}  // namespace gatesim
