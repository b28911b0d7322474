// The expected value of an output column written as arithmetic over the
// input columns of the same row, such as (a+b+c0) or ((a+b+c0)>>4), so that
// a row that repeats over every input value still states its outputs.
//
// A caller may rely on: whole numbers without sign in 64 bits, wrapping as
// C's do; numbers in decimal, 0x hex or 0b binary; names bare (a letter or
// `_`, then letters, digits, `_` and `.`) or in single quotes; the operators
// of C with C's precedence: unary ~ ! -, then * / %, + -, << >>, &, ^, |.
// Parentheses and unary operators nest at most kMaxExpressionDepth deep.
// Parse errors and evaluation problems (a name whose column is x in the
// row, division by zero) come back as values, with the byte offset in the
// text where they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatesim {

inline constexpr std::size_t kMaxExpressionDepth = 256;

struct ExpressionProblem {
  std::size_t offset = 0;  // in the expression's text
  std::string message;
};

class TableExpression {
 public:
  // Finds the column a name reads; nullopt, with `problem` set, when there
  // is none to read.
  using Lookup =
      std::function<std::optional<std::size_t>(std::string_view name, std::string& problem)>;

  // `text` is the whole expression, its outer parentheses included.
  static std::optional<ExpressionProblem> Parse(std::string_view text, const Lookup& lookup,
                                                TableExpression& expression);

  // `columns[i]` is the value of column i, nullopt when it is not known
  // in the row (x); `names[i]` names it in a problem.
  std::optional<ExpressionProblem> Evaluate(
      const std::vector<std::optional<std::uint64_t>>& columns,
      const std::vector<std::string>& names, std::uint64_t& value) const;

 private:
  enum class Op : std::uint8_t {
    kNumber,
    kColumn,
    kNegate,
    kNot,
    kComplement,
    kMul,
    kDiv,
    kMod,
    kAdd,
    kSub,
    kShl,
    kShr,
    kAnd,
    kXor,
    kOr,
  };
  static bool ApplyUnary(Op op, std::uint64_t& top);
  static bool ApplyBinary(Op op, std::uint64_t& left, std::uint64_t right);
  struct Step {
    Op op;
    std::uint64_t operand;  // the number, or the column
    std::size_t offset;     // where it stands, for problems
  };
  friend class ExpressionParser;
  std::vector<Step> steps_;  // postfix
};

}  // namespace gatesim
