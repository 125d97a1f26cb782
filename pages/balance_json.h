#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/balance_outcome.h"

namespace zentavir::balancer {

/// An answer of the JSON API: its status and its body.
struct JsonAnswer {
    unsigned status = 200;
    std::string body;
    /// What became of the reaction; nothing when none was balanced (a bad request).
    std::optional<BalanceOutcome> outcome;
};

/// The answer of GET /api/v1/balance for the value of its "reaction" parameter (nothing when
/// the parameter is missing): 200 with the balance, 422 with the reason a reaction is refused,
/// 400 for a request without a reaction or with one that is not UTF-8. The shapes are those of
/// the service's OpenAPI description.
JsonAnswer BalanceJson(std::optional<std::string_view> reaction);

/// The body of a 503 answer of the JSON API: the service is busy with other long searches.
std::string BusyJson();

}  // namespace zentavir::balancer
