#pragma once

#include <optional>
#include <vector>

#include "balancer/solver/smallest_balance.h"

namespace zentavir::balancer {

/// The balance that SmallestBalance defines (every coefficient at least 1, the smallest sum,
/// then the smallest first coefficient, and so on) for `m` (elements × species, products
/// negated) balancing in several independent ways, found exactly whatever the size of the
/// counts. Nothing when no balance has every coefficient positive.
///
/// The balances form a lattice whose rank is the number of ways. On a reduced basis of it, each
/// goal in turn (the sum, then the first coefficient, ...) is a small integer program that
/// branch and bound solves with exact linear programs; its answer fixes one more direction of
/// the lattice, until none is left. Its cost follows the number of ways, not the size of the
/// counts: with two or three ways it is a few dozen linear programs. Its work is charged to
/// `budget`. Throws SearchTooLarge when it passes limits.max_branches, BudgetPassed when it
/// passes a limit of the budget.
std::optional<std::vector<mpz_class>> LatticeSmallestBalance(const Matrix<mpz_class>& m,
                                                             const SearchLimits& limits,
                                                             WorkBudget& budget);

}  // namespace zentavir::balancer
