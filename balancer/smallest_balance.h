#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "balancer/row_reduce.h"

namespace zentavir::balancer {

/// Bounds on the search for the smallest balance of a reaction that balances in many ways.
struct SearchLimits {
    std::size_t max_constraints = 5'000;  ///< bounds kept while projecting, per step
    std::uint64_t max_steps = 100'000;    ///< candidate values tried
    /// How much processor time Balance may spend on the searches for one reaction in all.
    /// Steps on huge numbers cost far more than steps on small ones, so the step bound alone let
    /// one short query hold a thread of the service for seconds. Counted on the thread's own
    /// clock, so that a busy machine does not shorten it.
    std::chrono::milliseconds max_time{500};
    /// The thread's processor time at which the searches give up (see ThreadTime); Balance sets
    /// it from max_time, for every search it makes.
    std::chrono::nanoseconds deadline = std::chrono::nanoseconds::max();
};

/// The processor time that the calling thread has used so far.
inline std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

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
