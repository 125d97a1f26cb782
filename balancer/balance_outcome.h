#pragma once

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// What became of a reaction that someone asked to balance, by kind, for the service's counts.
enum class BalanceOutcome {
    kBalanced,
    kUnreadable,     ///< refused by the reader: not a reaction it can read, or past a limit
    kUnbalanceable,  ///< read, but no balance exists (atoms or charges)
    kNotShown,       ///< balanced, but with charges that the tool's page cannot show
    kSearchLimit,    ///< the search for the smallest balance passed a bound on its size
    kSearchTime,     ///< the reaction's work (its search most often) passed its processor time
};

/// The outcome that `refusal` stands for, read from its code.
BalanceOutcome OutcomeOf(const Refusal& refusal);

}  // namespace zentavir::balancer
