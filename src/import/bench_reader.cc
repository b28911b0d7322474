/*
 * Handles each line by itself with a BenchLine made for it: the first word and the character after
 * it decide between a port and a gate. Names turn into signals wherever they appear, and nothing
 * here asks for a name to be driven before it is read. Most types map straight to a netlist gate,
 * while a LUT is first turned into a function and then becomes a parity gate or a cover for the
 * lowering. The first error ends the reading, and what earlier lines added stays in the netlist.
 */
#include "import/bench_reader.h"

#include <optional>
#include <string>
#include <variant>

#include "import/cover_lowering.h"
#include "import/lut_function.h"
#include "io/line_cursor.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

// Both bounds on the number of inputs are inclusive.
struct GateKind {
  std::string_view name;
  GateFunction function;
  std::size_t min_inputs;
  std::size_t max_inputs;
};

// The largest value of the type, so no list of inputs exceeds it.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);
// VDD and GND are ABC's constants, which it writes without parentheses.
constexpr GateKind kGateKinds[] = {
    {"AND", GateFunction::kAnd, 1, kAny},    {"NAND", GateFunction::kNand, 1, kAny},
    {"OR", GateFunction::kOr, 1, kAny},      {"NOR", GateFunction::kNor, 1, kAny},
    {"XOR", GateFunction::kXor, 1, kAny},    {"XNOR", GateFunction::kXnor, 1, kAny},
    {"NOT", GateFunction::kNot, 1, 1},       {"BUF", GateFunction::kBuf, 1, 1},
    {"BUFF", GateFunction::kBuf, 1, 1},      {"CONST0", GateFunction::kConst0, 0, 0},
    {"CONST1", GateFunction::kConst1, 0, 0}, {"VDD", GateFunction::kConst1, 0, 0},
    {"GND", GateFunction::kConst0, 0, 0},
};

constexpr const char* kShapes =
    "syntax error: expected INPUT(name), OUTPUT(name) or name = TYPE(inputs)";
constexpr const char* kLutShape =
    "syntax error: expected name = LUT 0x<hexadecimal digits> ( inputs )";

// Only `a` is raised to upper case, so `b` must be given in upper case: "nand" matches "NAND", but
// not the other way round. Letters outside a to z are compared as they are.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The result points into the constant table and is null for an unknown type.
const GateKind* FindKind(std::string_view type) {
  for (const GateKind& kind : kGateKinds) {
    if (SameLetters(type, kind.name)) return &kind;
  }
  return nullptr;
}

// One line of the file, read left to right.
class BenchLine {
 public:
  // `lowering` and `luts` serve every line of the file.
  BenchLine(std::string_view text, std::size_t number, Netlist& netlist, CoverLowering& lowering,
            LutFunctions& luts)
      : text_(text), number_(number), netlist_(netlist), lowering_(lowering), luts_(luts) {}

  LineStatus Read() {
    std::string_view first = Word();
    if (first.empty()) return Fault(kShapes);
    // Eat() passes only blanks when the character differs, so the second test still sees the same
    // one.
    if (Eat('(')) return ReadPort(first);
    if (Eat('=')) return ReadGate(first);
    return Fault(kShapes);
  }

 private:
  LineStatus Fault(std::string message) const { return LineError{number_, std::move(message)}; }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Returns a view into the line. It is empty at a delimiter or at the end, which the callers take
  // as a missing word.
  std::string_view Word() {
    SkipBlanks();
    std::size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string_view(" \t()=,").find(text_[pos_]) == std::string_view::npos) {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }
  bool Eat(char c) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }

  LineStatus ReadPort(std::string_view keyword) {
    bool input = SameLetters(keyword, "INPUT");
    if (!input && !SameLetters(keyword, "OUTPUT")) return Fault(kShapes);
    std::string_view name = Word();
    // The whole line is checked before the name becomes a signal, so a malformed port line adds
    // nothing.
    if (name.empty() || !Eat(')') || !AtEnd()) return Fault(kShapes);
    SignalId signal = netlist_.Named(name, number_);
    input ? netlist_.AddInput(signal, number_) : netlist_.AddOutput(signal, number_);
    return std::nullopt;
  }

  LineStatus ReadGate(std::string_view output) {
    std::string_view type = Word();
    // A LUT has its constant between the type and the "(", so it must branch off before the
    // parenthesis is looked for.
    if (SameLetters(type, "LUT")) return ReadLut(output);
    std::vector<SignalId> inputs;
    // ABC's constants stand alone, the others keep their "()": either way a
    // file cut right after the type's name is an error, not a shorter circuit.
    const bool stands_alone = SameLetters(type, "VDD") || SameLetters(type, "GND");
    if (!Eat('(')) {
      const GateKind* kind = FindKind(type);
      // "n = vdd" passes, while "n = CONST0" without its parentheses and "n = vdd x" are refused.
      if (!kind || !stands_alone || !AtEnd()) return Fault(kShapes);
      netlist_.AddGate(kind->function, {}, netlist_.Named(output, number_), number_);
      return std::nullopt;
    }
    if (stands_alone) {
      return Fault(std::string(FindKind(type)->name) +
                   " stands without parentheses, as ABC writes it (n = " +
                   (SameLetters(type, "VDD") ? "vdd" : "gnd") + ")");
    }
    // The list is read before the type is looked up, so a syntax error in it is reported ahead of
    // an unknown type.
    if (LineStatus error = ReadInputs(inputs, kShapes)) return error;
    const GateKind* kind = FindKind(type);
    if (!kind) return Fault(UnknownType(type));
    if (inputs.size() < kind->min_inputs || inputs.size() > kind->max_inputs) {
      return Fault(std::string(kind->name) + " takes " + Arity(*kind) + ", not " +
                   std::to_string(inputs.size()));
    }
    netlist_.AddGate(kind->function, std::move(inputs), netlist_.Named(output, number_), number_);
    return std::nullopt;
  }

  // After the "(": the names up to the ")" that ends the line.
  LineStatus ReadInputs(std::vector<SignalId>& inputs, const char* shapes) {
    // A ")" right away leaves the list empty, as CONST0() needs. Otherwise a name must follow the
    // "(" and every comma, so "(a,)" is an error.
    if (!Eat(')')) {
      do {
        std::string_view name = Word();
        if (name.empty()) return Fault("syntax error: a name is missing in the list of inputs");
        inputs.push_back(netlist_.Named(name, number_));
      } while (Eat(','));
      if (!Eat(')')) return Fault(shapes);
    }
    if (!AtEnd()) return Fault(shapes);
    return std::nullopt;
  }

  // ABC's "n = LUT 0x8 ( a, b )": every input is read, as by any gate, even
  // where the table does not depend on it.
  LineStatus ReadLut(std::string_view output) {
    std::string_view constant = Word();
    std::vector<SignalId> inputs;
    if (constant.empty() || !Eat('(')) return Fault(kLutShape);
    if (LineStatus error = ReadInputs(inputs, kLutShape)) return error;
    if (inputs.size() > kMaxLutInputs) {
      return Fault("LUT takes at most " + std::to_string(kMaxLutInputs) + " inputs, not " +
                   std::to_string(inputs.size()));
    }
    auto table = ReadLutConstant(constant, inputs.size());
    if (auto* message = std::get_if<std::string>(&table)) return Fault(std::move(*message));
    // The reads are recorded from the full list, before the function brings a list of inputs of
    // its own.
    for (SignalId input : inputs) netlist_.AddRead(input, number_);
    LutFunction function = luts_.Of(std::get<std::uint64_t>(table), inputs);
    SignalId signal = netlist_.Named(output, number_);
    // A parity function becomes a single gate, with `inverted` choosing between XNOR and XOR;
    // other functions go to the lowering as rows.
    if (function.parity) {
      netlist_.AddGate(function.inverted ? GateFunction::kXnor : GateFunction::kXor,
                       std::move(function.inputs), signal, number_);
    } else {
      lowering_.Add(
          {std::move(function.inputs), signal, number_, std::move(function.rows), function.set});
    }
    return std::nullopt;
  }

  static std::string UnknownType(std::string_view type) {
    if (SameLetters(type, "DFF")) {
      return "DFF is a sequential element: only combinational circuits can be imported";
    }
    return "unknown gate type " + QuoteName(type);
  }

  // ReadGate() asks for this text only when the count is out of bounds, so the last case means a
  // gate that was given no inputs.
  static std::string Arity(const GateKind& kind) {
    if (kind.max_inputs == 0) return "no inputs";
    if (kind.max_inputs == 1) return "one input";
    return "at least one input";
  }

  std::string_view text_;
  std::size_t number_;
  Netlist& netlist_;
  CoverLowering& lowering_;
  LutFunctions& luts_;
  std::size_t pos_ = 0;
};

}  // namespace

LineStatus ReadBench(std::string_view text, Netlist& netlist) {
  LineCursor cursor(text);
  // These live as long as the loop, because every BenchLine holds references to them.
  CoverLowering lowering(netlist);
  LutFunctions luts;
  std::string_view line;
  while (cursor.Next(line)) {
    // Without a '#', find() gives npos and the whole line is kept. A line with nothing but a
    // comment is then blank and skipped.
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (LineStatus error = BenchLine(line, cursor.number(), netlist, lowering, luts).Read())
      return error;
  }
  return std::nullopt;
}

}  // namespace gatesim
