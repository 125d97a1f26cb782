#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "balancer/solver/row_reduce.h"
#include "balancer/solver/work_budget.h"

namespace zentavir::balancer {

/// Bounds on the search for the smallest balance of a reaction that balances in many ways: the
/// walk through candidate values first, then, past the walk's bounds, the exact lattice search.
struct SearchLimits {
    std::size_t max_constraints = 5'000;  ///< bounds the walk keeps while projecting, per step
    std::uint64_t max_steps = 100'000;    ///< candidate values the walk tries
    std::uint64_t max_branches = 20'000;  ///< branches of the exact lattice search
    /// How much processor time Balance may spend on one reaction in all, when the caller gives
    /// no budget of its own (WorkBudget): the service's budget per request has the same default.
    /// Steps on huge numbers cost far more than steps on small ones, so the step bound alone let
    /// one short query hold a thread of the service.
    std::chrono::milliseconds max_time{500};
};

/// Thrown when a search would pass one of its bounds; says which.
struct SearchTooLarge {
    enum class Bound { kConstraints, kSteps, kBranches, kDepth, kTime, kSpecies };
    Bound bound;
};

enum class SearchGoal { kSmallest, kAnyExists };

/// The balance of `m` (elements × species, products negated) with every coefficient at least 1
/// and the smallest sum of coefficients, ties going to the smallest first coefficient, then the
/// second, and so on. Nothing when no balance has every coefficient positive. With kAnyExists,
/// an empty vector only says that one exists. Its work is charged to `budget`; when the budget
/// or the limit of the part of the work it is in passes, it throws SearchTooLarge (kTime), and
/// BudgetPassed for the other limits. Throws Overflow (CheckedInt) too. Where `ways` is given,
/// the number of independent ways `m` balances in (the dimension of its null space) is left
/// there once the search has set out, which its elimination tells at no cost of its own.
template <class Int>
std::optional<std::vector<Int>> SmallestBalance(const Matrix<Int>& m, const SearchLimits& limits,
                                                WorkBudget& budget,
                                                SearchGoal goal = SearchGoal::kSmallest,
                                                std::size_t* ways = nullptr);

extern template std::optional<std::vector<CheckedInt>> SmallestBalance(const Matrix<CheckedInt>&,
                                                                       const SearchLimits&,
                                                                       WorkBudget&, SearchGoal,
                                                                       std::size_t*);
extern template std::optional<std::vector<mpz_class>> SmallestBalance(const Matrix<mpz_class>&,
                                                                      const SearchLimits&,
                                                                      WorkBudget&, SearchGoal,
                                                                      std::size_t*);

}  // namespace zentavir::balancer
