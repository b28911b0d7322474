/*
 * Compiles an expression once into a list of postfix steps and then evaluates that list on a stack
 * of unsigned 64-bit values. The parser resolves column names to indices through the caller's
 * lookup, so evaluation needs no name except for a message. Each step keeps its offset in the
 * text, which lets a problem found during evaluation point at the operator or name concerned.
 * Evaluation trusts the steps to be well formed and does not check the stack's depth, so it must
 * follow a parse that reported no problem.
 */
#include "tables/table_expression.h"

#include <cctype>
#include <string>

namespace gatesim {

// Recursive descent over the text, writing the steps in postfix order.
class ExpressionParser {
 public:
  // The parser writes straight into the expression's steps and keeps the lookup by reference, so
  // both must outlive it.
  ExpressionParser(std::string_view text, const TableExpression::Lookup& lookup,
                   TableExpression& expression)
      : text_(text), lookup_(lookup), steps_(expression.steps_) {}

  std::optional<ExpressionProblem> Parse() {
    // An expression may be parsed into again; its old steps go first. After a problem, the steps
    // written up to then stay behind.
    steps_.clear();
    Binary(0);
    SkipBlanks();
    // A complete expression may still have text behind it: in `(a) b` the parser stops before b,
    // which is reported here.
    if (!problem_ && pos_ < text_.size()) Fail(pos_, "unexpected " + Shown(pos_));
    return problem_;
  }

 private:
  using Op = TableExpression::Op;
  // The operators of one level of precedence, each symbol paired with the operation at the same
  // index. Unused places hold empty symbols, which end the search in Binary.
  struct Level {
    std::string_view symbols[3];
    Op ops[3];
  };

  void Fail(std::size_t at, std::string message) {
    // The first problem stays; what fails later while the calls unwind is mostly a consequence of
    // it and is dropped.
    if (!problem_) problem_ = ExpressionProblem{at, std::move(message)};
  }

  std::string Shown(std::size_t at) const {
    return at < text_.size() ? "'" + std::string(1, text_[at]) + "'" : "end of the expression";
  }

  bool At(std::string_view symbol) const {
    return pos_ < text_.size() && text_[pos_] == symbol[0] &&
           text_.compare(pos_, symbol.size(), symbol) == 0;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // Binary operators from the loosest (level 0: |) to the tightest (* / %).
  void Binary(int level) {
    static constexpr Level kLevels[] = {
        {{"|"}, {Op::kOr}},
        {{"^"}, {Op::kXor}},
        {{"&"}, {Op::kAnd}},
        {{"<<", ">>"}, {Op::kShl, Op::kShr}},
        {{"+", "-"}, {Op::kAdd, Op::kSub}},
        {{"*", "/", "%"}, {Op::kMul, Op::kDiv, Op::kMod}},
    };
    constexpr int kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);
    // Past the tightest binary level come the unary operators and values.
    if (level == kLevelCount) return Unary();
    // The operand is read at the next tighter level, so 1+2*3 becomes 1 2 3 * + and gives 7, and
    // 1<<2+1 shifts by 3. The loop makes equal operators group from the left: 8-3-2 becomes 8 3 -
    // 2 - and gives 3.
    Binary(level + 1);
    while (!problem_) {
      SkipBlanks();
      // Tested before the single symbols: otherwise && would be read as & followed by a missing
      // value, a misleading message.
      static constexpr std::string_view kLogical[] = {"&&", "||"};
      for (std::string_view logical : kLogical) {
        if (At(logical)) {
          return Fail(pos_, "'" + std::string(logical) + "' is no operator of table expressions");
        }
      }
      const Level& here = kLevels[level];
      int found = -1;
      for (int i = 0; i < 3 && !here.symbols[i].empty(); ++i) {
        if (At(here.symbols[i])) found = i;
      }
      if (found < 0) return;
      const std::size_t at = pos_;
      pos_ += here.symbols[found].size();
      Binary(level + 1);
      // Written after both operands, as postfix order demands, with the operator's own offset, so
      // a division by zero points at the / or %.
      steps_.push_back({here.ops[found], 0, at});
    }
  }

  // Every '(' and unary operator descends once more; a limit keeps a text
  // of thousands of them from running out of stack.
  bool Deeper(std::size_t at) {
    // Counts what is open at the moment, as the callers step back down afterwards: (a)+(b) reaches
    // depth 1, not 2. After a refusal the count no longer matters, since the problem ends the
    // parse.
    if (++depth_ <= kMaxExpressionDepth) return true;
    Fail(at, "the expression nests deeper than " + std::to_string(kMaxExpressionDepth) +
                 " parentheses and unary operators");
    return false;
  }

  void Unary() {
    SkipBlanks();
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '~' || text_[pos_] == '!')) {
      const std::size_t at = pos_;
      const char symbol = text_[pos_++];
      if (!Deeper(at)) return;
      // Calls itself for the operand, so the operator nearest the value is written first and
      // applied first: -~0 complements 0 to all ones, and negating that gives 1.
      Unary();
      --depth_;
      steps_.push_back({symbol == '-'   ? Op::kNegate
                        : symbol == '~' ? Op::kComplement
                                        : Op::kNot,
                        0, at});
      return;
    }
    Primary();
  }

  void Primary() {
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail(pos_, "a value is missing at the end of the expression");
    const char c = text_[pos_];
    if (c == '(') {
      // Remembered so that a missing ')' is reported where the parenthesis opened, not at the end
      // of the text.
      const std::size_t open = pos_++;
      if (!Deeper(open)) return;
      Binary(0);
      --depth_;
      SkipBlanks();
      if (problem_) return;
      if (pos_ >= text_.size()) return Fail(open, "this '(' is not closed");
      if (text_[pos_] != ')') return NoOperator();
      ++pos_;
      return;
    }
    // Digits are tested before names, so a column name that starts with a digit has to be quoted.
    if (std::isdigit(static_cast<unsigned char>(c))) return Number();
    if (c == '\'' || std::isalpha(static_cast<unsigned char>(c)) || c == '_') return Name();
    Fail(pos_, "a value (a number or an input column) is missing before " + Shown(pos_));
  }

  // After a value, where neither an operator of ours nor ')' follows:
  // the operators of C that tables do not have (== < ?:) are named.
  void NoOperator() {
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    // An opening parenthesis, a quote and an underscore are punctuation to ispunct but begin a
    // value here, so they get the message about a missing operator instead.
    if (std::ispunct(c) && c != '(' && c != '\'' && c != '_') {
      return Fail(pos_, Shown(pos_) + " is no operator of table expressions");
    }
    Fail(pos_, "an operator is missing before " + Shown(pos_));
  }

  void Number() {
    const std::size_t at = pos_;
    unsigned base = 10;
    if (text_.substr(pos_).starts_with("0x") || text_.substr(pos_).starts_with("0X")) {
      base = 16;
      pos_ += 2;
    } else if (text_.substr(pos_).starts_with("0b") || text_.substr(pos_).starts_with("0B")) {
      base = 2;
      pos_ += 2;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; pos_ < text_.size(); ++pos_, ++digits) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else {
        break;
      }
      // A digit too large for the base ends the number without an error. In (0b12) the number is
      // 1, and the 2 left over is then reported as lacking an operator before it.
      if (digit >= base) break;
      // Tested before the multiplication so that nothing wraps: 18446744073709551615 passes, while
      // the same number ending in 6 is refused at its last digit.
      if (value > (UINT64_MAX - digit) / base) return Fail(at, "the number does not fit 64 bits");
      value = value * base + digit;
    }
    // Can only happen after a 0x or 0b prefix, because Primary comes here on a digit.
    if (digits == 0) return Fail(at, "a number has no digits");
    steps_.push_back({Op::kNumber, value, at});
  }

  void Name() {
    const std::size_t at = pos_;
    std::string_view name;
    if (text_[pos_] == '\'') {
      const std::size_t close = text_.find('\'', pos_ + 1);
      if (close == std::string_view::npos) return Fail(at, "this quote is not closed");
      // Quotes allow names with blanks, brackets or operator signs, but there is no way to write a
      // quote inside one.
      name = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
    } else {
      const std::size_t start = pos_;
      // An unquoted name takes letters, digits, '_' and '.', so a name like a[0] has to be quoted.
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                     text_[pos_] == '_' || text_[pos_] == '.')) {
        ++pos_;
      }
      name = text_.substr(start, pos_ - start);
    }
    std::string problem;
    std::optional<std::size_t> column = lookup_(name, problem);
    // The lookup supplies the wording; the offset is that of the name, or of its opening quote.
    if (!column) return Fail(at, problem);
    steps_.push_back({Op::kColumn, *column, at});
  }

  std::string_view text_;
  const TableExpression::Lookup& lookup_;
  std::vector<TableExpression::Step>& steps_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::optional<ExpressionProblem> problem_;
};

std::optional<ExpressionProblem> TableExpression::Parse(std::string_view text, const Lookup& lookup,
                                                        TableExpression& expression) {
  return ExpressionParser(text, lookup, expression).Parse();
}

// A unary operator on the top of the stack; false for any other step.
bool TableExpression::ApplyUnary(Op op, std::uint64_t& top) {
  switch (op) {
    case Op::kNegate:
      // Unsigned arithmetic wraps modulo 2^64, so -1 is the number with all 64 bits set.
      top = 0 - top;
      return true;
    case Op::kNot:
      top = top == 0 ? 1 : 0;
      return true;
    case Op::kComplement:
      top = ~top;
      return true;
    default:
      return false;
  }
}

// `left` op `right` into `left`; false for a division by zero.
bool TableExpression::ApplyBinary(Op op, std::uint64_t& left, std::uint64_t right) {
  switch (op) {
    case Op::kMul:
      left *= right;
      return true;
    case Op::kDiv:
    case Op::kMod:
      // Returns before touching `left`, and Evaluate turns the false into a problem at the
      // operator.
      if (right == 0) return false;
      left = op == Op::kDiv ? left / right : left % right;
      return true;
    case Op::kAdd:
      left += right;
      return true;
    case Op::kSub:
      left -= right;
      return true;
    case Op::kShl:
      // Shifting by 64 or more is undefined in C++, so the result is set to 0, as if all bits had
      // moved out.
      left = right >= 64 ? 0 : left << right;
      return true;
    case Op::kShr:
      left = right >= 64 ? 0 : left >> right;
      return true;
    case Op::kAnd:
      left &= right;
      return true;
    case Op::kXor:
      left ^= right;
      return true;
    case Op::kOr:
      left |= right;
      return true;
    default:
      // Values, columns and unary operators are handled by Evaluate before it comes here.
      return true;
  }
}

std::optional<ExpressionProblem> TableExpression::Evaluate(
    const std::vector<std::optional<std::uint64_t>>& columns, const std::vector<std::string>& names,
    std::uint64_t& value) const {
  std::vector<std::uint64_t> stack;
  for (const Step& step : steps_) {
    if (step.op == Op::kNumber) {
      stack.push_back(step.operand);
      continue;
    }
    if (step.op == Op::kColumn) {
      // Indexed like the table's columns, the same indices the lookup gave; at() throws if the
      // list is too short.
      const std::optional<std::uint64_t>& known = columns.at(step.operand);
      if (!known) {
        return ExpressionProblem{step.offset, "the expression reads '" + names.at(step.operand) +
                                                  "', which this row leaves x"};
      }
      stack.push_back(*known);
      continue;
    }
    // Changes the top of the stack in place. A false return means a binary operator, which needs
    // two values on the stack.
    if (ApplyUnary(step.op, stack.back())) continue;
    // The right operand was pushed last and comes off first: for 7-2 the stack holds 7 and 2, and
    // 5 replaces the 7.
    const std::uint64_t right = stack.back();
    stack.pop_back();
    if (!ApplyBinary(step.op, stack.back(), right)) {
      return ExpressionProblem{step.offset, "division by zero"};
    }
  }
  // The full 64-bit result is handed back without being cut to a column's width; an expression
  // without steps gives 0.
  value = stack.empty() ? 0 : stack.back();
  return std::nullopt;
}

}  // namespace gatesim
