/*
 * Takes a refusal's outcome from its kind's row, except that kTooManyWays with out_of_time set
 * becomes kSearchTime.
 */
#include "balancer/balance_outcome.h"

namespace zentavir::balancer {

std::optional<BalanceOutcome> OutcomeOf(const Refusal& refusal) {
    if (refusal.kind == RefusalKind::kTooManyWays && refusal.out_of_time) {
        return BalanceOutcome::kSearchTime;
    }
    return RefusalKindRowOf(refusal.kind).outcome;
}

}  // namespace zentavir::balancer
