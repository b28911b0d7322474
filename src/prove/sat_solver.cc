/*
 * Wraps an incremental CaDiCaL solver, which keeps its clauses between solves, and lets a stop
 * flag end a running solve.
 */
#include "prove/sat_solver.h"

#include <cadical.hpp>
#include <limits>

namespace gatesim::prove {

namespace {

// Asked by the solver now and then whether to give up.
class StopFlag : public CaDiCaL::Terminator {
 public:
  explicit StopFlag(const volatile std::sig_atomic_t* stop) : stop_(stop) {}
  bool terminate() override { return stop_ != nullptr && *stop_ != 0; }

 private:
  const volatile std::sig_atomic_t* stop_;
};

}  // namespace

struct SatSolver::Impl {
  explicit Impl(const volatile std::sig_atomic_t* stop) : terminator(stop) {
    solver.connect_terminator(&terminator);
  }
  CaDiCaL::Solver solver;
  StopFlag terminator;
};

SatSolver::SatSolver(const volatile std::sig_atomic_t* stop)
    : impl_(std::make_unique<Impl>(stop)) {}

// terminator is declared after solver and so is destroyed first; disconnecting here keeps the
// solver from holding a pointer to a dead object.
SatSolver::~SatSolver() { impl_->solver.disconnect_terminator(); }

void SatSolver::AddClause(std::initializer_list<int> literals) {
  for (int literal : literals) impl_->solver.add(literal);
  // Zero ends the clause, as in DIMACS, so no literal may be 0.
  impl_->solver.add(0);
}

SatResult SatSolver::Solve(const std::vector<int>& assumptions, std::int64_t conflict_limit) {
  ++calls_;
  CaDiCaL::Solver& solver = impl_->solver;
  for (int literal : assumptions) solver.assume(literal);
  if (conflict_limit >= 0) {
    // CaDiCaL takes an int, so a larger limit is clamped: 3000000000 becomes 2147483647.
    const std::int64_t most = std::numeric_limits<int>::max();
    solver.limit("conflicts", static_cast<int>(conflict_limit < most ? conflict_limit : most));
  }
  // 10 and 20 are the customary SAT solver codes; a limit reached or a stop gives neither.
  switch (solver.solve()) {
    case 10:
      return SatResult::kSatisfiable;
    case 20:
      return SatResult::kUnsatisfiable;
    default:
      return SatResult::kUnknown;
  }
}

bool SatSolver::Value(int literal) const { return impl_->solver.val(literal) > 0; }

}  // namespace gatesim::prove
