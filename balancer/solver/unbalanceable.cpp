#include "balancer/solver/unbalanceable.h"

namespace zentavir::balancer {

template <class Int>
Unbalanceable Diagnose(const Matrix<Int>& m, const SearchLimits& limits, WorkBudget& budget) {
    using Why = Unbalanceable::Why;
    const std::size_t n = m.columns();
    Matrix<Int> reduced = m;
    const std::vector<std::size_t> pivots = RowReduce(reduced, budget);
    if (pivots.size() == n) return {Why::kOnlyZero, {}};

    const std::vector<std::size_t> free = FreeColumns(pivots, n);

    // A pivot row without free entries says that its species is 0 in every balance.
    Unbalanceable idle{Why::kCannotTakePart, {}};
    for (std::size_t r = 0; r < pivots.size(); ++r) {
        bool bound_to_zero = true;
        for (const std::size_t f : free) bound_to_zero = bound_to_zero && Sign(reduced(r, f)) == 0;
        if (bound_to_zero) idle.species.push_back(pivots[r]);
    }
    if (!idle.species.empty()) return idle;

    Unbalanceable movers{Why::kMustChangeSides, {}};
    if (free.size() == 1) {
        // One way to balance, with mixed signs: the smaller camp has to move, or the later one
        // when they are as large.
        // Pivots are positive, so each pivot species has the sign opposite to its free entry.
        const std::size_t f = free[0];
        std::vector<int> sign(n);
        sign[f] = 1;
        for (std::size_t r = 0; r < pivots.size(); ++r) sign[pivots[r]] = -Sign(reduced(r, f));
        int balance = 0;
        for (const int s : sign) balance += s;
        const int moving = balance > 0 || (balance == 0 && sign[0] > 0) ? -1 : 1;
        for (std::size_t j = 0; j < n; ++j) {
            if (sign[j] == moving) movers.species.push_back(j);
        }
        return movers;
    }
    // Several ways: name each species whose move alone would let the reaction balance.
    for (std::size_t j = 0; j < n; ++j) {
        budget.Spend(m.rows() * n);
        Matrix<Int> moved = m;
        for (std::size_t r = 0; r < m.rows(); ++r) moved(r, j) = -moved(r, j);
        if (SmallestBalance(moved, limits, budget, SearchGoal::kAnyExists))
            movers.species.push_back(j);
    }
    return movers;
}

template Unbalanceable Diagnose(const Matrix<CheckedInt>&, const SearchLimits&, WorkBudget&);
template Unbalanceable Diagnose(const Matrix<mpz_class>&, const SearchLimits&, WorkBudget&);

}  // namespace zentavir::balancer
