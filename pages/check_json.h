#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/typed_balance.h"
#include "pages/page_answer.h"

namespace zentavir::balancer {

/// The 400 answer of GET /api/v1/check for the value of its "equation" parameter (nothing when
/// the parameter is missing), when the request is one: no equation, or one that is not UTF-8.
/// Nothing when the equation is to be checked.
std::optional<PageAnswer> RefusedCheckRequest(std::optional<std::string_view> equation);

/// The answer of GET /api/v1/check for an equation balanced and checked as `answer` (Checking::
/// kAlways): 200 with the verdict and the smallest balance, 422 with the reason a reaction is
/// refused, as the balance API gives it. Written straight into its text, without a document tree.
PageAnswer CheckJson(const OrRefusal<TypedBalance>& answer);

}  // namespace zentavir::balancer
