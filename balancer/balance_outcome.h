#pragma once

#include <optional>

#include "balancer/reaction/refusal.h"

namespace zentavir::balancer {

/// What `refusal` counts as (its kind's row in RefusalKindRowOf, a search out of processor time
/// as BalanceOutcome::kSearchTime); nothing for a refusal of the request itself (a bad request,
/// a busy service), which had no reaction to count.
std::optional<BalanceOutcome> OutcomeOf(const Refusal& refusal);

}  // namespace zentavir::balancer
