#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/balance_outcome.h"
#include "server/request_route.h"

namespace zentavir::balancer {

/// An answer made for one request: the tool's answer page, the web page with a balance, or the
/// JSON API's answer.
struct RouteAnswer {
    unsigned status = 200;
    std::string body;
    const char* content_type = nullptr;
    bool any_origin = false;  ///< readable by a page of any origin (the JSON API)
    /// What became of the request's reaction; nothing when none was balanced.
    std::optional<BalanceOutcome> outcome;
};

/// Whether `page` is an answer made per request (so possibly heavy work), not a fixed page.
bool IsAnswerPage(ServicePage page);

/// The answer of route `page` (IsAnswerPage) for the request's "reaction" value as decoded from
/// the query, or nothing when the request has none.
RouteAnswer AnswerRoute(ServicePage page, std::optional<std::string_view> query);

/// The busy answer of route `page`: the JSON API's error body, or `busy_page` for the others.
RouteAnswer BusyAnswer(ServicePage page, const std::string& busy_page);

}  // namespace zentavir::balancer
