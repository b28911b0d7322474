// The one door to the SAT solver: variables, clauses, and a bounded solve
// under assumptions. Everything else of the proof speaks only to this.
//
// A caller may rely on:
// - variables are numbered from 1, a literal is +v or -v, as in DIMACS;
// - clauses stay for every later Solve(), assumptions last for one;
// - Solve() stops after `conflict_limit` conflicts (kUnknown), or when the
//   stop flag given at construction is set; only after kSatisfiable does
//   Value() say anything.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

namespace gatesim::prove {

enum class SatResult { kSatisfiable, kUnsatisfiable, kUnknown };

class SatSolver {
 public:
  explicit SatSolver(const volatile std::sig_atomic_t* stop = nullptr);
  ~SatSolver();
  SatSolver(const SatSolver&) = delete;
  SatSolver& operator=(const SatSolver&) = delete;

  int NewVariable() { return ++variables_; }
  void AddClause(std::initializer_list<int> literals);
  // A negative limit means none.
  SatResult Solve(const std::vector<int>& assumptions, std::int64_t conflict_limit);
  // The value of `literal` in the last satisfying assignment.
  bool Value(int literal) const;
  std::uint64_t calls() const { return calls_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int variables_ = 0;
  std::uint64_t calls_ = 0;
};

}  // namespace gatesim::prove
