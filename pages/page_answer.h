#pragma once

#include <optional>
#include <string>

#include "balancer/balance_outcome.h"

namespace zentavir::balancer {

/// A page made for one reaction: its status, its body, and what became of the reaction, for the
/// service's counts (nothing when none was balanced, as for a request without one).
struct PageAnswer {
    unsigned status = 200;
    std::string body;
    std::optional<BalanceOutcome> outcome;
};

}  // namespace zentavir::balancer
