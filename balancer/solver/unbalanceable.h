#pragma once

#include <cstddef>
#include <vector>

#include "balancer/solver/smallest_balance.h"

namespace zentavir::balancer {

/// Why no balance has every coefficient positive, and the species (columns) to name.
struct Unbalanceable {
    enum class Why {
        kOnlyZero,         ///< only all coefficients zero balance the reaction
        kCannotTakePart,   ///< these species have coefficient 0 in every balance
        kMustChangeSides,  ///< these species would have to move to the other side
    };
    Why why;
    std::vector<std::size_t> species;
};

/// Explains why SmallestBalance found nothing for `m`; its work is charged to `budget`. Throws
/// Overflow, SearchTooLarge or BudgetPassed.
template <class Int>
Unbalanceable Diagnose(const Matrix<Int>& m, const SearchLimits& limits, WorkBudget& budget);

extern template Unbalanceable Diagnose(const Matrix<CheckedInt>&, const SearchLimits&, WorkBudget&);
extern template Unbalanceable Diagnose(const Matrix<mpz_class>&, const SearchLimits&, WorkBudget&);

}  // namespace zentavir::balancer
