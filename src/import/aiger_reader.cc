/*
 * Works in two stages: the read methods walk the sections in file order on one cursor and collect
 * literals, AND gates and names, then Emit() makes the signals and gates. A literal is twice its
 * variable, plus one when inverted: 6 is variable 3, 7 its inversion, and 0 and 1 are the
 * constants. The stages are separate because a gate may read one defined further down, and the
 * names of the ports come after the gates. An error in the first stage leaves the netlist
 * untouched.
 */
#include "import/aiger_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/line_cursor.h"
#include "io/quoting.h"

namespace gatesim {
namespace {

// Binary inputs take no bytes: a short file could otherwise ask for billions.
constexpr std::uint64_t kMaxBinaryInputs = 1 << 20;
// The shifts 0, 7, 14, 21 and 28 lie below it, which makes five bytes.
constexpr int kMaxDeltaShift = 35;  // five bytes hold every 32-bit delta

// A line of numbers or a symbol without its line feed: the file was cut.
constexpr const char* kCutLine = "the file ends inside this line (it has no line end)";

// Both arrays are in the header's order B C J F, since CheckCounts() uses one index for the field
// and its name.
constexpr std::array<const char*, 4> kPropertyFields = {
    "bad-state properties", "invariant constraints", "justice properties", "fairness constraints"};
constexpr std::array<const char*, 4> kPropertyField = {"bad-state property", "invariant constraint",
                                                       "justice property", "fairness constraint"};

// "i3", "n12": a letter and a number. (Built by appending: GCC 12 warns
// falsely about "i" + std::to_string(k) at -O3.)
std::string Numbered(char letter, std::uint64_t number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

struct AndGate {
  std::uint64_t lhs, rhs0, rhs1;
  std::size_t line;
};

// An output as the file lists it; the line serves errors and an output without a symbol.
struct Literal {
  std::uint64_t value;
  std::size_t line;
};

struct Symbol {
  std::string name;
  std::size_t line;
};

// Good for one Read(), as the cursor and the collected sections are not reset. The text and the
// netlist must outlive it.
class AigerReader {
 public:
  AigerReader(std::string_view text, Netlist& netlist) : cursor_(text), netlist_(netlist) {}

  LineStatus Read() {
    // Nothing at all declares nothing, which the importer reports alike for
    // every format.
    if (cursor_.rest().find_first_not_of(" \t\r\n") == std::string_view::npos) {
      return std::nullopt;
    }
    // The order is that of the file: each step starts where the one before left the cursor and
    // relies on the counts of the header.
    if (LineStatus error = ReadHeader()) return error;
    if (LineStatus error = ReadInputs()) return error;
    if (LineStatus error = ReadOutputs()) return error;
    if (LineStatus error = binary_ ? ReadBinaryAnds() : ReadAsciiAnds()) return error;
    if (LineStatus error = ReadSymbols()) return error;
    return Emit();
  }

 private:
  // Reports the line the cursor read last, so it suits faults found in that line; others build
  // their LineError themselves.
  LineStatus Fault(std::string message) const {
    return LineError{cursor_.number(), std::move(message)};
  }

  // The next line as numbers; `count` of them exactly.
  LineStatus NumbersLine(std::size_t count, const char* what, std::uint64_t* numbers) {
    std::string_view line;
    if (!cursor_.Next(line)) {
      // The missing line would be the one after the last line read, hence the 1 added.
      return LineError{cursor_.number() + 1, std::string("the file ends before ") + what};
    }
    // Tested before the numbers are parsed, because a cut "123" could leave "12", which is a valid
    // number too.
    if (!cursor_.ended()) return Fault(kCutLine);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.size() != count) return Fault(std::string("syntax error in ") + what);
    for (std::size_t i = 0; i < count; ++i) {
      if (!ParseNumber(words[i], numbers[i])) {
        return Fault(QuoteName(words[i]) + " is not a number below 2^32");
      }
    }
    return std::nullopt;
  }

  LineStatus ReadHeader() {
    std::string_view line;
    // Read() has found a character that is not blank, so there is a line to take. It may still be
    // an empty one, which the test of `words` refuses.
    cursor_.Next(line);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty() || (words[0] != "aag" && words[0] != "aig")) {
      return LineError{1, "not an AIGER file: the header starts with neither 'aag' nor 'aig'"};
    }
    binary_ = words[0] == "aig";
    if (!cursor_.ended()) return Fault(kCutLine);
    // The word "aag" or "aig" counts too: five required fields make 6 words, all nine make 10.
    if (words.size() < 6 || words.size() > 10) {
      return Fault("the header holds M I L O A and at most B C J F");
    }
    // Fields the header leaves out stay 0, so a short header passes the property checks like one
    // with zeros written out.
    std::uint64_t fields[9] = {};
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (!ParseNumber(words[i], fields[i - 1])) {
        return Fault(QuoteName(words[i]) + " is not a number below 2^32");
      }
    }
    max_variable_ = fields[0];
    inputs_ = fields[1];
    outputs_count_ = fields[3];
    ands_count_ = fields[4];
    return CheckCounts(fields[2], fields + 5);
  }

  LineStatus CheckCounts(std::uint64_t latches, const std::uint64_t* properties) const {
    if (latches != 0) {
      return Fault("the header declares " + std::to_string(latches) +
                   (latches == 1 ? " latch" : " latches") +
                   ": latches are sequential elements; only combinational circuits can be "
                   "imported");
    }
    for (std::size_t i = 0; i < kPropertyFields.size(); ++i) {
      if (properties[i] != 0) {
        return Fault("the header declares " + std::to_string(properties[i]) + " " +
                     (properties[i] == 1 ? kPropertyField : kPropertyFields)[i] +
                     "; only plain combinational circuits can be imported");
      }
    }
    // Latches are known to be 0 here, so the sum leaves them out. With 2 inputs and 1 gate, M must
    // be 3. ReadBinaryAnds() relies on this: its literals follow from the counts and need no range
    // check of their own.
    if (binary_ && max_variable_ != inputs_ + ands_count_) {
      return Fault(
          "M is " + std::to_string(max_variable_) +
          ", but a binary file needs M = I + L + A = " + std::to_string(inputs_ + ands_count_));
    }
    if (binary_ && inputs_ > kMaxBinaryInputs) {
      return Fault(std::to_string(inputs_) + " inputs are more than the " +
                   std::to_string(kMaxBinaryInputs) + " this importer takes");
    }
    return std::nullopt;
  }

  // With M = 3 the literals 0 to 7 pass and 8 does not. Whether something defines the variable is
  // not asked here, as its gate may still follow; Emit() finds that out.
  LineStatus CheckLiteral(std::uint64_t literal) const {
    if (literal / 2 > max_variable_) {
      return Fault("literal " + std::to_string(literal) +
                   " is above 2M+1 = " + std::to_string(2 * max_variable_ + 1));
    }
    return std::nullopt;
  }

  // A variable that an input or an AND gate defines, once.
  LineStatus Define(std::uint64_t literal, std::size_t line) {
    if (literal % 2 != 0 || literal < 2) {
      return Fault("literal " + std::to_string(literal) + " cannot be defined: it is " +
                   (literal < 2 ? "a constant" : "inverted"));
    }
    if (LineStatus error = CheckLiteral(literal)) return error;
    // try_emplace() keeps the line of the first definition when there is one, and the message
    // needs that line.
    auto [entry, added] = defined_at_.try_emplace(literal / 2, line);
    if (!added) {
      return Fault("variable " + std::to_string(literal / 2) + " is defined twice (first at line " +
                   std::to_string(entry->second) + ")");
    }
    return std::nullopt;
  }

  LineStatus ReadInputs() {
    for (std::uint64_t k = 0; k < inputs_; ++k) {
      std::uint64_t literal = 2 * (k + 1);
      if (!binary_) {
        if (LineStatus error = NumbersLine(1, "the inputs", &literal)) return error;
      }
      if (LineStatus error = Define(literal, binary_ ? 1 : cursor_.number())) return error;
      input_literals_.push_back(literal);
    }
    return std::nullopt;
  }

  LineStatus ReadOutputs() {
    for (std::uint64_t k = 0; k < outputs_count_; ++k) {
      std::uint64_t literal = 0;
      if (LineStatus error = NumbersLine(1, "the outputs", &literal)) return error;
      if (LineStatus error = CheckLiteral(literal)) return error;
      outputs_.push_back({literal, cursor_.number()});
    }
    return std::nullopt;
  }

  // The left side must be a new, even literal, while the right sides are only held to the range,
  // so gates may come in any order.
  LineStatus ReadAsciiAnds() {
    for (std::uint64_t k = 0; k < ands_count_; ++k) {
      std::uint64_t numbers[3];
      if (LineStatus error = NumbersLine(3, "the AND gates", numbers)) return error;
      if (LineStatus error = Define(numbers[0], cursor_.number())) return error;
      if (LineStatus error = CheckLiteral(numbers[1])) return error;
      if (LineStatus error = CheckLiteral(numbers[2])) return error;
      ands_.push_back({numbers[0], numbers[1], numbers[2], cursor_.number()});
    }
    return std::nullopt;
  }

  // Reads one delta at `pos` of `bytes`; false when the bytes end first or
  // it takes more than five bytes.
  static bool Delta(std::string_view bytes, std::size_t& pos, std::uint64_t& value) {
    // The low seven bits come first: the bytes 0x82 0x01 give 2 + 1 * 128 = 130. On success `pos`
    // stands after the last byte taken.
    value = 0;
    for (int shift = 0; shift < kMaxDeltaShift; shift += 7) {
      if (pos >= bytes.size()) return false;
      auto byte = static_cast<unsigned char>(bytes[pos++]);
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }

  LineStatus ReadBinaryAnds() {
    // The gates are taken as raw bytes and not as lines, because a delta byte may have the value
    // of a line feed.
    std::string_view bytes = cursor_.rest();
    std::size_t pos = 0;
    std::size_t line = cursor_.LineOf(0);  // of the byte at `pos`
    for (std::uint64_t k = 0; k < ands_count_; ++k) {
      std::size_t start = pos;
      // The left side is not stored but counted on from the inputs: with 2 inputs the first gate
      // is literal 6.
      std::uint64_t lhs = 2 * (inputs_ + k + 1);
      std::uint64_t delta0 = 0, delta1 = 0;
      bool read = Delta(bytes, pos, delta0) && Delta(bytes, pos, delta1);
      std::string gate = "AND gate " + std::to_string(k) + " (literal " + std::to_string(lhs) + ")";
      if (!read) return LineError{line, gate + ": the file ends or a delta runs over 5 bytes"};
      // The order of the tests matters: `lhs - delta0` cannot wrap below zero once `delta0 > lhs`
      // is ruled out. For lhs 6, the deltas 2 and 1 give the right sides 4 and 3, while 2 and 5
      // are refused because only 4 is left.
      if (delta0 == 0 || delta0 > lhs || delta1 > lhs - delta0) {
        return LineError{line, gate + ": deltas " + std::to_string(delta0) + " and " +
                                   std::to_string(delta1) + " break lhs > rhs0 >= rhs1 >= 0"};
      }
      // Define() is not needed: the numbers run on from the inputs, so none is odd, repeated or
      // above M.
      defined_at_.emplace(lhs / 2, line);
      ands_.push_back({lhs, lhs - delta0, lhs - delta0 - delta1, line});
      // Line feeds among the delta bytes count as line ends, which keeps `line` right for the next
      // gate.
      line +=
          static_cast<std::size_t>(std::count(bytes.begin() + start, bytes.begin() + pos, '\n'));
    }
    // The symbol table starts right after the last delta, so the cursor has to pass the bytes read
    // here.
    cursor_.Advance(pos);
    return std::nullopt;
  }

  LineStatus ReadSymbols() {
    std::string_view line;
    while (cursor_.Next(line)) {
      // The comment section runs to the end, and may be cut anywhere.
      if (line == "c") return std::nullopt;
      if (line.empty()) continue;
      if (!cursor_.ended()) return Fault(kCutLine);
      std::size_t blank = line.find(' ');
      std::uint64_t index = 0;
      // The index stands between the letter and the first blank, and everything after that blank
      // is the name: "i12 a b" names input 12 "a b".
      if (blank == std::string_view::npos || !ParseNumber(line.substr(1, blank - 1), index)) {
        return Fault("syntax error in the symbol table: expected i<k>, o<k> NAME or a line 'c'");
      }
      std::string name(line.substr(blank + 1));
      if (name.empty()) {
        return Fault("the symbol table gives " + QuoteName(line.substr(0, blank)) +
                     " an empty name");
      }
      // `names` stays null for another letter or an index beyond the header's count. The bound
      // also limits the resize below.
      std::vector<std::optional<Symbol>>* names = nullptr;
      if (line[0] == 'i' && index < inputs_) names = &input_names_;
      if (line[0] == 'o' && index < outputs_count_) names = &output_names_;
      if (!names) {
        return Fault("the symbol table names " + QuoteName(line.substr(0, blank)) +
                     ", which the file does not have");
      }
      // Symbols may come in any order and may skip ports, so the list grows to the highest index
      // seen and the gaps stay empty. PortSignal() takes a gap and an index past the end alike.
      if (names->size() <= index) names->resize(index + 1);
      if ((*names)[index]) return Fault("a second name for " + QuoteName(line.substr(0, blank)));
      (*names)[index] = Symbol{std::move(name), cursor_.number()};
    }
    return std::nullopt;
  }

  // The file's name for port `k`, or a helper called `fallback`. A named
  // port stands at its symbol's line (where a name given twice shows), an
  // unnamed one at `line`, which becomes the port's line.
  SignalId PortSignal(const std::vector<std::optional<Symbol>>& names, std::uint64_t k,
                      const std::string& fallback, std::size_t& line) {
    if (k < names.size() && names[k]) {
      line = names[k]->line;
      return netlist_.Named(names[k]->name, line);
    }
    return netlist_.Helper(fallback, line);
  }

  // The signal that carries `literal`, made when first needed.
  std::optional<SignalId> Carrier(std::uint64_t literal, std::size_t line) {
    std::uint64_t variable = literal / 2;
    if (variable == 0) {
      // Variable 0 leaves just the literals 0 and 1, which index the array. The constant gate is
      // made at the first use and shared by later ones.
      std::optional<SignalId>& constant = constants_[literal];
      if (!constant) {
        constant = netlist_.Helper(literal ? "const1" : "const0", line);
        netlist_.AddGate(literal ? GateFunction::kConst1 : GateFunction::kConst0, {}, *constant,
                         line);
      }
      return constant;
    }
    auto base = signals_.find(variable);
    if (base == signals_.end()) return std::nullopt;
    if (literal % 2 == 0) return base->second;
    // One inverter serves all AND gates that read the inverted variable. The 0 is a placeholder
    // that is replaced at once when the entry is new.
    auto [inverted, added] = inverted_.try_emplace(variable, 0);
    if (added) {
      inverted->second = netlist_.Helper("!" + netlist_.signals()[base->second].name, line);
      netlist_.AddGate(GateFunction::kNot, {base->second}, inverted->second, line);
    }
    return inverted->second;
  }

  static LineError Undefined(std::uint64_t literal, std::size_t line) {
    return LineError{line, "literal " + std::to_string(literal) + " refers to variable " +
                               std::to_string(literal / 2) +
                               ", which neither an input nor an AND gate defines"};
  }

  LineStatus Emit() {
    for (std::uint64_t k = 0; k < input_literals_.size(); ++k) {
      std::size_t line = binary_ ? 1 : defined_at_[input_literals_[k] / 2];
      SignalId signal = PortSignal(input_names_, k, Numbered('i', k), line);
      signals_[input_literals_[k] / 2] = signal;
      netlist_.AddInput(signal, line);
    }
    // Every gate gets its signal before any gate is built, so that gate 6 can read literal 8
    // although that gate comes later in the file.
    for (const AndGate& gate : ands_) {
      signals_[gate.lhs / 2] = netlist_.Helper(Numbered('n', gate.lhs / 2), gate.line);
    }
    for (const AndGate& gate : ands_) {
      std::optional<SignalId> a = Carrier(gate.rhs0, gate.line);
      if (!a) return Undefined(gate.rhs0, gate.line);
      std::optional<SignalId> b = Carrier(gate.rhs1, gate.line);
      if (!b) return Undefined(gate.rhs1, gate.line);
      netlist_.AddGate(GateFunction::kAnd, {*a, *b}, signals_[gate.lhs / 2], gate.line);
    }
    return EmitOutputs();
  }

  // Works from the signals Emit() has made, so it must come last. With variable 3 defined, output
  // literal 6 gets a buffer and 7 an inverter of its own, even where Carrier() has already made
  // one for the same variable.
  LineStatus EmitOutputs() {
    for (std::uint64_t k = 0; k < outputs_.size(); ++k) {
      const Literal& literal = outputs_[k];
      std::size_t line = literal.line;
      SignalId output = PortSignal(output_names_, k, Numbered('o', k), line);
      std::uint64_t variable = literal.value / 2;
      bool inverted = literal.value % 2 != 0;
      if (variable == 0) {
        netlist_.AddGate(inverted ? GateFunction::kConst1 : GateFunction::kConst0, {}, output,
                         line);
      } else {
        auto base = signals_.find(variable);
        // The error uses the line of the output itself, since `line` may have moved to that of its
        // symbol.
        if (base == signals_.end()) return Undefined(literal.value, literal.line);
        netlist_.AddGate(inverted ? GateFunction::kNot : GateFunction::kBuf, {base->second}, output,
                         line);
      }
      netlist_.AddOutput(output, line);
    }
    return std::nullopt;
  }

  LineCursor cursor_;
  Netlist& netlist_;
  bool binary_ = false;
  std::uint64_t max_variable_ = 0, inputs_ = 0, outputs_count_ = 0, ands_count_ = 0;
  std::vector<std::uint64_t> input_literals_;
  std::vector<Literal> outputs_;
  std::vector<AndGate> ands_;
  // Indexed by port number and possibly shorter than the number of ports.
  std::vector<std::optional<Symbol>> input_names_, output_names_;
  std::unordered_map<std::uint64_t, std::size_t> defined_at_;  // variable -> line
  std::unordered_map<std::uint64_t, SignalId> signals_;        // variable -> its signal
  std::unordered_map<std::uint64_t, SignalId> inverted_;       // variable -> !signal
  std::optional<SignalId> constants_[2];
};

}  // namespace

LineStatus ReadAiger(std::string_view text, Netlist& netlist) {
  return AigerReader(text, netlist).Read();
}

}  // namespace gatesim
