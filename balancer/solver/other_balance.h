#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <vector>

#include "balancer/solver/row_reduce.h"

namespace zentavir::balancer {

/// How many independent ways a reaction balances in, and, when there are several, one balance
/// with every coefficient at least 1 that is not a multiple of the given one.
struct OtherBalance {
    std::size_t ways = 1;
    std::vector<mpz_class> example;  ///< empty when there is one way only
};

/// For `m` (elements × species, products negated) and its balance `x` (every entry at least 1);
/// its work is charged to `budget`. Throws Overflow (CheckedInt) and BudgetPassed.
template <class Int>
OtherBalance FindOtherBalance(const Matrix<Int>& m, const std::vector<Int>& x, WorkBudget& budget);

extern template OtherBalance FindOtherBalance(const Matrix<CheckedInt>&,
                                              const std::vector<CheckedInt>&, WorkBudget&);
extern template OtherBalance FindOtherBalance(const Matrix<mpz_class>&,
                                              const std::vector<mpz_class>&, WorkBudget&);

}  // namespace zentavir::balancer
