#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/balance_outcome.h"
#include "balancer/typed_balance.h"
#include "pages/page_answer.h"

namespace zentavir::balancer {

/// An answer of the JSON API: its status, its body, and what became of the reaction (nothing
/// for a bad request).
using JsonAnswer = PageAnswer;

/// The 400 answer of GET /api/v1/balance for the value of its "reaction" parameter (nothing when
/// the parameter is missing), when the request is one: no reaction, or one that is not UTF-8.
/// Nothing when the reaction is to be balanced.
std::optional<JsonAnswer> RefusedJsonRequest(std::optional<std::string_view> reaction);

/// The answer of GET /api/v1/balance for a reaction balanced (other ways found) as `answer`:
/// 200 with the balance, 422 with the reason it is refused.
JsonAnswer BalanceJson(const OrRefusal<TypedBalance>& answer);

/// The answer of GET /api/v1/balance for the value of its "reaction" parameter (nothing when
/// the parameter is missing): 200 with the balance, 422 with the reason a reaction is refused,
/// 400 for a request without a reaction or with one that is not UTF-8. The shapes are those of
/// the service's OpenAPI description.
JsonAnswer BalanceJson(std::optional<std::string_view> reaction);

/// The body of a 503 answer of the JSON API: the service is busy with other long searches.
std::string BusyJson();

/// The body of a 405 answer of the JSON API: a method other than GET, HEAD and OPTIONS.
std::string NotAllowedJson();

}  // namespace zentavir::balancer
