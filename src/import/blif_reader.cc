#include "import/blif_reader.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/line_cursor.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

// A cover being read: its signals (inputs, then the output) and its rows.
struct Cover {
  std::vector<SignalId> inputs;
  SignalId output = 0;
  std::size_t line = 0;
  std::vector<std::string> rows;  // the input columns of each row
  char set = 0;                   // '1' on-set, '0' off-set, 0 before the first row
};

class BlifReader {
 public:
  BlifReader(std::string_view text, Netlist& netlist) : cursor_(text), netlist_(netlist) {}

  LineStatus Read() {
    // Yosys writes nets that nothing drives, and reads them back: they stay
    // undefined.
    netlist_.AllowUndriven();
    std::vector<std::string_view> words;
    bool any = false;
    while (NextStatement(words)) {
      if (words.empty()) continue;
      if (ended_) {
        return Fault(words[0] == ".model" ? "a second model: only one model can be imported"
                                          : "text after .end, which closes the model");
      }
      any = true;
      LineStatus error = words[0][0] == '.' ? Directive(words) : CoverRow(words);
      if (error) return error;
    }
    // .end is how a cut file shows; a file of comments only declares nothing,
    // which the importer reports for every format alike.
    if (any && !ended_) {
      return LineError{cursor_.ended() ? cursor_.number() + 1 : cursor_.number(),
                       "the file ends before .end, which closes the model: it may be cut short"};
    }
    return FinishCover();
  }

 private:
  LineStatus Fault(std::string message) const { return LineError{line_, std::move(message)}; }

  // The words of the next statement: continued lines joined, comments cut.
  bool NextStatement(std::vector<std::string_view>& words) {
    words.clear();
    std::string_view line;
    if (!cursor_.Next(line)) return false;
    line_ = cursor_.number();
    while (true) {
      line = line.substr(0, line.find('#'));
      bool continued = !line.empty() && line.back() == '\\';
      if (continued) line.remove_suffix(1);
      for (std::string_view word : SplitWords(line)) words.push_back(word);
      if (!continued || !cursor_.Next(line)) return true;
    }
  }

  LineStatus Directive(const std::vector<std::string_view>& words) {
    std::string_view name = words[0];
    if (LineStatus error = FinishCover()) return error;
    if (name == ".model") {
      if (seen_model_) return Fault("a second model: only one model can be imported");
      seen_model_ = true;
    } else if (name == ".inputs" || name == ".outputs") {
      for (std::size_t i = 1; i < words.size(); ++i) {
        SignalId signal = netlist_.Named(words[i], line_);
        name == ".inputs" ? netlist_.AddInput(signal, line_) : netlist_.AddOutput(signal, line_);
      }
    } else if (name == ".names") {
      if (words.size() < 2) return Fault(".names needs at least its output");
      cover_ = Cover{};
      for (std::size_t i = 1; i < words.size(); ++i) {
        cover_->inputs.push_back(netlist_.Named(words[i], line_));
      }
      cover_->output = cover_->inputs.back();
      cover_->inputs.pop_back();
      for (SignalId input : cover_->inputs) netlist_.AddRead(input, line_);
      cover_->line = line_;
    } else if (name == ".end") {
      ended_ = true;
    } else if (name == ".latch" || name == ".mlatch") {
      return Fault(std::string(name) +
                   " is a sequential element: only combinational circuits can be imported");
    } else if (name == ".subckt" || name == ".gate") {
      return Fault(std::string(name) +
                   " is not supported: only a flat model of .names covers "
                   "can be imported");
    } else {
      return Fault("unknown directive " + QuoteName(name));
    }
    return std::nullopt;
  }

  LineStatus CoverRow(const std::vector<std::string_view>& words) {
    if (!cover_) return Fault("syntax error: a cover row outside .names");
    bool constant = cover_->inputs.empty();
    if (words.size() != (constant ? 1u : 2u)) {
      return Fault(constant ? "syntax error: a cover without inputs has rows of one column, 0 or 1"
                            : "syntax error: a cover row is the input columns, a blank and the "
                              "output column");
    }
    std::string_view columns = constant ? std::string_view() : words[0];
    std::string_view value = words.back();
    if (columns.size() != cover_->inputs.size() ||
        columns.find_first_not_of("01-") != std::string_view::npos) {
      const std::size_t inputs = cover_->inputs.size();
      return Fault("the row " + QuoteName(columns) + " needs one of 0, 1, - for " +
                   (inputs == 1 ? std::string("its input")
                                : "each of its " + std::to_string(inputs) + " inputs"));
    }
    if (value != "0" && value != "1") return Fault("the output column must be 0 or 1");
    if (cover_->set != 0 && cover_->set != value[0]) {
      return Fault("the cover mixes on-set rows (output 1) and off-set rows (output 0)");
    }
    cover_->set = value[0];
    cover_->rows.emplace_back(columns);
    return std::nullopt;
  }

  // The signal for `input` (column value '1') or its inversion ('0').
  SignalId Literal(SignalId input, char column, std::size_t line) {
    if (column == '1') return input;
    auto [inverted, added] = inverted_.try_emplace(input, 0);
    if (added) {
      inverted->second = netlist_.Helper("!" + netlist_.signals()[input].name, line);
      netlist_.AddGate(GateFunction::kNot, {input}, inverted->second, line);
    }
    return inverted->second;
  }

  LineStatus FinishCover() {
    if (!cover_) return std::nullopt;
    Cover cover = std::move(*cover_);
    cover_.reset();
    bool on_set = cover.set != '0';
    auto add = [&](GateFunction function, std::vector<SignalId> inputs, SignalId output) {
      netlist_.AddGate(function, std::move(inputs), output, cover.line);
    };
    for (const std::string& row : cover.rows) {
      if (row.find_first_not_of('-') == std::string::npos) {
        add(on_set ? GateFunction::kConst1 : GateFunction::kConst0, {}, cover.output);
        return std::nullopt;
      }
    }
    if (cover.rows.empty()) {
      add(GateFunction::kConst0, {}, cover.output);
    } else if (cover.rows.size() == 1) {
      OneRow(cover, on_set);
    } else {
      std::vector<SignalId> terms;
      for (std::size_t k = 0; k < cover.rows.size(); ++k) terms.push_back(Term(cover, k));
      add(on_set ? GateFunction::kOr : GateFunction::kNor, std::move(terms), cover.output);
    }
    return std::nullopt;
  }

  // The literals of row `k`, inversions made as needed.
  std::vector<SignalId> Literals(const Cover& cover, std::size_t k) {
    std::vector<SignalId> literals;
    const std::string& row = cover.rows[k];
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i] != '-') literals.push_back(Literal(cover.inputs[i], row[i], cover.line));
    }
    return literals;
  }

  // A single row drives the output itself: an AND (NAND for an off-set),
  // or for one literal a buffer or an inverter of the input.
  void OneRow(const Cover& cover, bool on_set) {
    const std::string& row = cover.rows[0];
    std::size_t first = row.find_first_not_of('-');
    if (row.find_first_not_of('-', first + 1) == std::string::npos) {
      bool same = (row[first] == '1') == on_set;
      netlist_.AddGate(same ? GateFunction::kBuf : GateFunction::kNot, {cover.inputs[first]},
                       cover.output, cover.line);
      return;
    }
    netlist_.AddGate(on_set ? GateFunction::kAnd : GateFunction::kNand, Literals(cover, 0),
                     cover.output, cover.line);
  }

  // Row `k` of a cover of several rows: its one literal, or a helper AND.
  SignalId Term(const Cover& cover, std::size_t k) {
    std::vector<SignalId> literals = Literals(cover, k);
    if (literals.size() == 1) return literals[0];
    SignalId term = netlist_.Helper(
        netlist_.signals()[cover.output].name + "." + std::to_string(k + 1), cover.line);
    netlist_.AddGate(GateFunction::kAnd, std::move(literals), term, cover.line);
    return term;
  }

  LineCursor cursor_;
  Netlist& netlist_;
  std::size_t line_ = 0;  // where the current statement starts
  bool seen_model_ = false;
  bool ended_ = false;
  std::optional<Cover> cover_;
  std::unordered_map<SignalId, SignalId> inverted_;
};

}  // namespace

LineStatus ReadBlif(std::string_view text, Netlist& netlist) {
  return BlifReader(text, netlist).Read();
}

}  // namespace gatesim
