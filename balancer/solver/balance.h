#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "balancer/reaction/reaction.h"
#include "balancer/solver/smallest_balance.h"
#include "balancer/solver/work_budget.h"

namespace zentavir::balancer {

/// The coefficients of a balanced reaction, one per species in the reaction's order.
struct Balanced {
    std::vector<mpz_class> coefficients;
    // With OtherWays::kFind:
    std::size_t ways = 1;              ///< how many independent ways the reaction balances in
    std::vector<mpz_class> other_way;  ///< with several: another balance, not a multiple of this
};

/// Whether Balance also tells how many independent ways there are and finds another balance:
/// the web page and programs show it, the tool does not, and where the search has not already
/// told that there is one way, it costs a second elimination.
enum class OtherWays { kLeaveOut, kFind };

/// Balances `reaction` exactly. One way to balance: the smallest whole numbers. Several: the
/// balance with every coefficient at least 1 and the smallest sum, ties going to the smallest
/// first coefficient, then the second, and so on. Otherwise a refusal that names the species.
///
/// All its work is charged to `budget`. When the budget, or the limit of the part of the work it
/// is in, passes, the refusal says so: "too-many-ways" naming the processor time when it passed in
/// a search, "out-of-time" anywhere else. Throws BudgetPassed when the slice of the budget ends
/// (the work can start again elsewhere) or the work is called off.
OrRefusal<Balanced> Balance(const Reaction& reaction, const SearchLimits& limits,
                            OtherWays other_ways, WorkBudget& budget);

/// Balance within a budget of its own, limits.max_time, on the calling thread.
OrRefusal<Balanced> Balance(const Reaction& reaction, const SearchLimits& limits = {},
                            OtherWays other_ways = OtherWays::kLeaveOut);

}  // namespace zentavir::balancer
