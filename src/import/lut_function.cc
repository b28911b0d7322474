/*
 * Turns the constant of a LUT into a function that gates can compute. ReadLutConstant checks the
 * digits and gives a table with one bit per input combination. LutFunctions::Of merges repeated
 * inputs, drops those without influence, and has ShapeOf describe what is left as a constant, a
 * parity or the cheaper of an on-set and an off-set cover. Shapes are kept in shapes_ by input
 * count and table, so the search for a cover runs once for each distinct pair.
 */
#include "import/lut_function.h"

#include <algorithm>
#include <bit>
#include <tuple>

#include "io/quoting.h"

namespace gatesim {
namespace {

using Table = std::uint64_t;  // bit m: the output for the input combination m

// Marks in Project's `to` a variable that has no place in the new table.
constexpr std::size_t kLeftOut = static_cast<std::size_t>(-1);

// Serves tables and also input combinations and variable masks, where bit v belongs to variable v.
bool Bit(Table table, std::size_t m) { return (table >> m) & 1; }

Table Full(std::size_t count) {
  // A table over count inputs uses the low 2^count bits: 2 inputs give 0xF. Six inputs fill the
  // word, and shifting by 64 would be undefined.
  return count == kMaxLutInputs ? ~Table{0} : (Table{1} << (std::size_t{1} << count)) - 1;
}

// The table over `count` variables in which variable v of `table` is
// variable to[v], or stays 0 where to[v] is kLeftOut.
Table Project(Table table, const std::vector<std::size_t>& to, std::size_t count) {
  Table result = 0;
  for (std::size_t m = 0; m < (std::size_t{1} << count); ++m) {
    // The old combination that m stands for. With AND (0x8) and both inputs mapped to variable 0,
    // m = 1 gives old = 3, whose bit is 1, and m = 0 gives 0: the result is 0x2, the input itself.
    std::size_t old = 0;
    for (std::size_t v = 0; v < to.size(); ++v) {
      if (to[v] != kLeftOut && Bit(m, to[v])) old |= std::size_t{1} << v;
    }
    if (Bit(table, old)) result |= Table{1} << m;
  }
  return result;
}

bool DependsOn(Table table, std::size_t count, std::size_t v) {
  for (std::size_t m = 0; m < (std::size_t{1} << count); ++m) {
    // Compares two combinations that differ in variable v alone.
    if (Bit(table, m) != Bit(table, m ^ (std::size_t{1} << v))) return true;
  }
  return false;
}

bool IsParity(Table table, std::size_t count) {
  if (count < 2) return false;
  for (std::size_t m = 0; m < (std::size_t{1} << count); ++m) {
    // Bit 0 tells XOR from its inverse; each other bit must differ from it exactly when m has an
    // odd number of ones. Two inputs match 0x6 (XOR) and 0x9 (XNOR).
    if (Bit(table, m) != (Bit(table, 0) != (std::popcount(m) % 2 == 1))) return false;
  }
  return true;
}

// A product term: the variables in `care` at their bits in `value`.
struct Cube {
  std::size_t care;
  // Has no bits outside care.
  std::size_t value;
  // The combinations the cube covers, as a table: over 2 inputs, variable 0 at 1 gives 0xA.
  Table minterms;
};

// Bit m of kVariable[v] is bit v of m: the table of input v alone.
constexpr Table kVariable[kMaxLutInputs] = {0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC,
                                            0xF0F0F0F0F0F0F0F0, 0xFF00FF00FF00FF00,
                                            0xFFFF0000FFFF0000, 0xFFFFFFFF00000000};

Table MintermsOf(std::size_t care, std::size_t value, std::size_t count) {
  // Starting from the full table keeps the high bits clear that the inverted masks below would
  // set.
  Table minterms = Full(count);
  for (std::size_t v = 0; v < count; ++v) {
    if (Bit(care, v)) minterms &= Bit(value, v) ? kVariable[v] : ~kVariable[v];
  }
  return minterms;
}

bool Implies(std::size_t care, std::size_t value, Table set, std::size_t count) {
  return (MintermsOf(care, value, count) & ~set) == 0;
}

// Every prime implicant of `set`: every cube inside it from which no
// variable can be dropped.
std::vector<Cube> Primes(Table set, std::size_t count) {
  std::vector<Cube> primes;
  for (std::size_t care = 0; care < (std::size_t{1} << count); ++care) {
    // Walks down through the subsets of care: 101, 100, 001, 000. The stop is at the bottom
    // because 0 must be tried too, and 0 - 1 would wrap back to care.
    for (std::size_t value = care;; value = (value - 1) & care) {
      bool prime = Implies(care, value, set, count);
      for (std::size_t v = 0; prime && v < count; ++v) {
        std::size_t bit = std::size_t{1} << v;
        // Dropping one variable at a time is enough: if a cube without several variables fits in
        // the set, so does the smaller one without just one of them.
        if (care & bit) prime = !Implies(care & ~bit, value & ~bit, set, count);
      }
      if (prime) primes.push_back({care, value, MintermsOf(care, value, count)});
      if (value == 0) break;
    }
  }
  return primes;
}

// The essential primes, then greedily the prime that covers most of what
// is left (fewer literals first on a tie); then primes the others cover
// are dropped.
std::vector<Cube> ChooseCover(Table set, std::size_t count) {
  std::vector<Cube> primes = Primes(set, count);
  std::vector<Cube> chosen;
  Table left = set;
  for (std::size_t m = 0; m < (std::size_t{1} << count); ++m) {
    if (!Bit(left, m)) continue;
    auto covering = [&](const Cube& cube) { return Bit(cube.minterms, m); };
    // A combination that a single prime covers makes that prime essential.
    if (std::count_if(primes.begin(), primes.end(), covering) != 1) continue;
    chosen.push_back(*std::find_if(primes.begin(), primes.end(), covering));
    left &= ~chosen.back().minterms;
  }
  // Ends because every combination in the set lies in some prime, so each pick covers at least one
  // more.
  while (left != 0) {
    auto better = [&](const Cube& a, const Cube& b) {
      return std::make_tuple(std::popcount(a.minterms & left), -std::popcount(a.care)) <
             std::make_tuple(std::popcount(b.minterms & left), -std::popcount(b.care));
    };
    chosen.push_back(*std::max_element(primes.begin(), primes.end(), better));
    left &= ~chosen.back().minterms;
  }
  // A later pick can make an earlier greedy one needless. Going backwards keeps the indices still
  // to be visited valid after an erase.
  for (std::size_t k = chosen.size(); k-- > 0;) {
    Table others = 0;
    for (std::size_t j = 0; j < chosen.size(); ++j) others |= j == k ? 0 : chosen[j].minterms;
    if ((set & ~others) == 0) chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return chosen;
}

std::vector<std::string> Rows(const std::vector<Cube>& cubes, std::size_t count) {
  std::vector<std::string> rows;
  for (const Cube& cube : cubes) {
    std::string row(count, '-');
    for (std::size_t v = 0; v < count; ++v) {
      if (Bit(cube.care, v)) row[v] = Bit(cube.value, v) ? '1' : '0';
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::size_t LiteralsOf(const std::string& row) {
  return row.size() - static_cast<std::size_t>(std::count(row.begin(), row.end(), '-'));
}

// The records CoverLowering makes of `rows`, counting every inversion.
std::size_t Gates(const std::vector<std::string>& rows, bool on_set) {
  // A constant takes one gate.
  if (rows.empty() || LiteralsOf(rows[0]) == 0) return 1;
  std::size_t inverted = 0;
  for (std::size_t v = 0; v < rows[0].size(); ++v) {
    // Counted once per variable, however many rows use it, as CoverLowering shares the inverter.
    inverted += std::any_of(rows.begin(), rows.end(),
                            [v](const std::string& row) { return row[v] == '0'; });
  }
  // One literal is a single buffer or inverter, even when the literal is negated.
  if (rows.size() == 1) return LiteralsOf(rows[0]) == 1 ? 1 : 1 + inverted;
  std::size_t terms = 0;
  // A row with one literal feeds the final gate directly and needs no AND.
  for (const std::string& row : rows) terms += LiteralsOf(row) > 1;
  return terms + inverted + (on_set ? 1 : 2);
}

std::string Count(std::size_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

std::variant<std::uint64_t, std::string> ReadLutConstant(std::string_view constant,
                                                         std::size_t inputs) {
  // substr throws when the start lies past the end, hence the limit for constants shorter than two
  // characters.
  std::string_view digits = constant.substr(std::min<std::size_t>(2, constant.size()));
  if (constant.size() < 3 || constant[0] != '0' || (constant[1] != 'x' && constant[1] != 'X') ||
      digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
    return "the LUT's constant " + QuoteName(constant) +
           " is not 0x followed by hexadecimal digits";
  }
  // Four table bits per digit, at least one digit: 3 inputs take 2 digits, 6 take 16. More than
  // six inputs would not fit the table.
  const std::size_t width = std::max<std::size_t>(1, (std::size_t{1} << inputs) / 4);
  Table table = 0;
  if (digits.size() == width) {
    for (char digit : digits) {
      // Setting bit 0x20 lowers a letter: 'B' becomes 'b', which gives 11.
      int value = digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
      table = table << 4 | static_cast<Table>(value);
    }
  }
  // With the right width, the range can be exceeded only below two inputs, where a digit has more
  // bits than the table: one input allows 0 to 3.
  if (digits.size() != width || (table & ~Full(inputs)) != 0) {
    std::string top = inputs < 2 ? std::string(1, "13"[inputs]) : std::string(width, 'f');
    return "a LUT of " + Count(inputs, "input") + " takes a constant of " +
           Count(width, "hexadecimal digit") + " from 0x" + std::string(width, '0') + " to 0x" +
           top + ", not " + std::string(constant);
  }
  return table;
}

namespace {

// What a table over `count` inputs, all of which it depends on, becomes.
LutFunction ShapeOf(Table table, std::size_t count) {
  LutFunction shape;
  if (count == 0) {
    // A cover without rows is constant 0 whatever its set says.
    if (table != 0) shape.rows = {""};
    return shape;
  }
  if (IsParity(table, count)) {
    shape.parity = true;
    // The output when all inputs are 0, which is 1 for XNOR.
    shape.inverted = Bit(table, 0);
    return shape;
  }
  std::vector<std::string> on = Rows(ChooseCover(table, count), count);
  // The complement is cut to the table's own bits, or the search would see combinations that do
  // not exist.
  std::vector<std::string> off = Rows(ChooseCover(~table & Full(count), count), count);
  // Fewer gates win, then fewer rows, then the on-set. For 0x7 the on-set rows "0-" and "-0" cost
  // 3, the off-set row "11" costs 1, so it becomes one NAND.
  bool use_off =
      std::make_pair(Gates(off, false), off.size()) < std::make_pair(Gates(on, true), on.size());
  shape.rows = use_off ? std::move(off) : std::move(on);
  shape.set = use_off ? '0' : '1';
  return shape;
}

}  // namespace

LutFunction LutFunctions::Of(std::uint64_t table, const std::vector<SignalId>& inputs) {
  std::vector<std::size_t> to;
  std::vector<SignalId> distinct;
  for (SignalId input : inputs) {
    auto at = std::find(distinct.begin(), distinct.end(), input);
    // A repeated input gets the variable of its first use: a, b, a maps to 0, 1, 0.
    to.push_back(static_cast<std::size_t>(at - distinct.begin()));
    if (at == distinct.end()) distinct.push_back(input);
  }
  table = Project(table, to, distinct.size());
  to.clear();
  std::vector<SignalId> used_inputs;
  for (std::size_t v = 0; v < distinct.size(); ++v) {
    // Tested after merging, which can remove influence: XOR of a with itself projects from 0x6 to
    // 0 and needs no input.
    bool used = DependsOn(table, distinct.size(), v);
    to.push_back(used ? used_inputs.size() : kLeftOut);
    if (used) used_inputs.push_back(distinct[v]);
  }
  const std::size_t count = used_inputs.size();
  table = Project(table, to, count);
  // Mapped circuits use few distinct tables many times over.
  auto [shape, added] = shapes_[count].try_emplace(table);
  // The count is part of the key because equal bits differ in meaning: 0x2 is the input itself
  // over one input, but an AND with an inverted input over two.
  if (added) shape->second = ShapeOf(table, count);
  LutFunction function = shape->second;
  // Set on the copy, since the stored shape serves other LUTs with other signals.
  function.inputs = std::move(used_inputs);
  return function;
}

}  // namespace gatesim
