#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "balancer/solver/row_reduce.h"

namespace zentavir::balancer {

/// The processor time that the calling thread has used so far. A system call, not a cheap
/// read: it costs about as much as balancing a reaction that needs no search.
inline std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/// The processor time that the searches for one reaction may spend together. Its clock starts
/// with the first search that runs, so that a reaction which balances in one way, and needs no
/// search, never reads the clock.
class SearchDeadline {
  public:
    explicit SearchDeadline(std::chrono::nanoseconds budget) : budget_(budget) {}

    /// Starts the clock; later calls leave it running.
    void Start() {
        if (!started_) at_ = ThreadTime() + budget_;
        started_ = true;
    }
    /// Whether the budget is spent (never before Start).
    bool Passed() const { return started_ && ThreadTime() >= at_; }

  private:
    std::chrono::nanoseconds budget_;
    std::chrono::nanoseconds at_{};
    bool started_ = false;
};

/// Bounds on the search for the smallest balance of a reaction that balances in many ways: the
/// walk through candidate values first, then, past the walk's bounds, the exact lattice search.
struct SearchLimits {
    std::size_t max_constraints = 5'000;  ///< bounds the walk keeps while projecting, per step
    std::uint64_t max_steps = 100'000;    ///< candidate values the walk tries
    std::uint64_t max_branches = 20'000;  ///< branches of the exact lattice search
    /// How much processor time Balance may spend on the searches for one reaction in all.
    /// Steps on huge numbers cost far more than steps on small ones, so the step bound alone let
    /// one short query hold a thread of the service. Counted on the thread's own clock, so that a
    /// busy machine does not shorten it.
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
/// an empty vector only says that one exists. The searches share `deadline` (none: no bound on
/// time). Throws Overflow (CheckedInt) or SearchTooLarge.
template <class Int>
std::optional<std::vector<Int>> SmallestBalance(const Matrix<Int>& m, const SearchLimits& limits,
                                                SearchDeadline* deadline,
                                                SearchGoal goal = SearchGoal::kSmallest);

extern template std::optional<std::vector<CheckedInt>> SmallestBalance(const Matrix<CheckedInt>&,
                                                                       const SearchLimits&,
                                                                       SearchDeadline*, SearchGoal);
extern template std::optional<std::vector<mpz_class>> SmallestBalance(const Matrix<mpz_class>&,
                                                                      const SearchLimits&,
                                                                      SearchDeadline*, SearchGoal);

}  // namespace zentavir::balancer
