#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "balancer/row_reduce.h"

namespace zentavir::balancer {

/// Bounds on the search for the smallest balance of a reaction that balances in many ways.
struct SearchLimits {
    std::size_t max_constraints = 5'000;  ///< bounds kept while projecting, per step
    std::uint64_t max_steps = 100'000;    ///< candidate values tried
};

/// Thrown when a search would pass its SearchLimits.
struct SearchTooLarge {};

enum class SearchGoal { kSmallest, kAnyExists };

/// The balance of `m` (elements × species, products negated) with every coefficient at least 1
/// and the smallest sum of coefficients, ties going to the smallest first coefficient, then the
/// second, and so on. Nothing when no balance has every coefficient positive. With kAnyExists,
/// an empty vector only says that one exists. Throws Overflow (CheckedInt) or SearchTooLarge.
template <class Int>
std::optional<std::vector<Int>> SmallestBalance(const Matrix<Int>& m, const SearchLimits& limits,
                                                SearchGoal goal = SearchGoal::kSmallest);

extern template std::optional<std::vector<CheckedInt>> SmallestBalance(const Matrix<CheckedInt>&,
                                                                       const SearchLimits&,
                                                                       SearchGoal);
extern template std::optional<std::vector<mpz_class>> SmallestBalance(const Matrix<mpz_class>&,
                                                                      const SearchLimits&,
                                                                      SearchGoal);

}  // namespace zentavir::balancer
