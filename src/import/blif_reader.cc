/*
 * Reads the text one statement at a time and turns it into calls on the netlist. NextStatement
 * gives the words, Directive takes statements that open with a dot, and CoverRow takes the rest. A
 * .names leaves its cover pending in cover_, the rows after it collect there, and the next
 * directive, .end included, has CoverLowering build the gates, since their shape depends on all
 * the rows together. The first fault goes straight back to the caller.
 */
#include "import/blif_reader.h"

#include <optional>
#include <string>
#include <vector>

#include "import/cover_lowering.h"
#include "io/line_cursor.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

class BlifReader {
 public:
  BlifReader(std::string_view text, Netlist& netlist)
      : cursor_(text), netlist_(netlist), lowering_(netlist) {}

  LineStatus Read() {
    // Yosys writes nets that nothing drives, and reads them back: they stay
    // undefined.
    netlist_.AllowUndriven();
    std::vector<std::string_view> words;
    bool any = false;
    while (NextStatement(words)) {
      // Blank lines and comments give no words, so they pass even after .end.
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
    // Set once per statement, so a fault on a continued line is reported where the statement
    // starts.
    line_ = cursor_.number();
    while (true) {
      line = line.substr(0, line.find('#'));
      // Tested after the comment is cut: a backslash inside a comment does not continue the line.
      // It must be the last byte left.
      bool continued = !line.empty() && line.back() == '\\';
      if (continued) line.remove_suffix(1);
      for (std::string_view word : SplitWords(line)) words.push_back(word);
      // A backslash on the last line of the text still yields the words read so far.
      if (!continued || !cursor_.Next(line)) return true;
    }
  }

  LineStatus Directive(const std::vector<std::string_view>& words) {
    std::string_view name = words[0];
    // Comes before the name is looked at, because any directive ends the rows of the cover before
    // it and .names overwrites cover_.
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
      // The last name is the output: ".names a b y" first fills inputs with a, b, y, then leaves
      // a, b. ".names y" leaves none and declares a constant.
      cover_->output = cover_->inputs.back();
      cover_->inputs.pop_back();
      // Recorded here because the gates may not show it: an input with "-" in every row appears in
      // no gate.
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
    // A constant's row is stored as the empty string, which lowering treats as a row without
    // literals: "1" gives constant 1, "0" constant 0.
    std::string_view columns = constant ? std::string_view() : words[0];
    std::string_view value = words.back();
    // Lowering uses the column's position as index into the inputs, so a longer row would reach
    // past their end.
    if (columns.size() != cover_->inputs.size() ||
        columns.find_first_not_of("01-") != std::string_view::npos) {
      const std::size_t inputs = cover_->inputs.size();
      return Fault("the row " + QuoteName(columns) + " needs one of 0, 1, - for " +
                   (inputs == 1 ? std::string("its input")
                                : "each of its " + std::to_string(inputs) + " inputs"));
    }
    if (value != "0" && value != "1") return Fault("the output column must be 0 or 1");
    // set is 0 until the first row, whose output column then binds the later ones.
    if (cover_->set != 0 && cover_->set != value[0]) {
      return Fault("the cover mixes on-set rows (output 1) and off-set rows (output 0)");
    }
    cover_->set = value[0];
    cover_->rows.emplace_back(columns);
    return std::nullopt;
  }

  LineStatus FinishCover() {
    if (!cover_) return std::nullopt;
    lowering_.Add(*cover_);
    // From here on a row is a fault until the next .names.
    cover_.reset();
    return std::nullopt;
  }

  LineCursor cursor_;
  Netlist& netlist_;
  std::size_t line_ = 0;  // where the current statement starts
  bool seen_model_ = false;
  bool ended_ = false;
  std::optional<Cover> cover_;
  // One for the whole model, so covers that invert the same signal share one inverter.
  CoverLowering lowering_;
};

}  // namespace

// After a fault the netlist keeps what earlier statements added, so the caller has to discard it.
LineStatus ReadBlif(std::string_view text, Netlist& netlist) {
  return BlifReader(text, netlist).Read();
}

}  // namespace gatesim
