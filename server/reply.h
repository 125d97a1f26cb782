#pragma once

#include <optional>
#include <string>
#include <vector>

#include "balancer/balance_outcome.h"
#include "server/response_headers.h"

namespace zentavir::balancer {

struct FixedPage;

/// One header beyond the set every response carries (Retry-After).
struct ExtraHeader {
    const char* name;
    std::string value;
};

/// One answer to one request, whatever made it: a fixed page, a page made for the request, the
/// health or the metrics, busy, an error. SendReply turns it into the response.
struct Reply {
    unsigned status = 200;
    /// A page made once (FixedPage), whose responses are reused; when set, the fields below
    /// up to `extra` are not used.
    const FixedPage* fixed = nullptr;
    std::string body{};
    const char* content_type = kHtmlType;
    Caching caching = Caching::kNever;
    bool any_origin = false;  ///< readable by a page of any origin (CORS): the JSON API
    std::vector<ExtraHeader> extra{};
    /// What became of the request's reaction, for the counts; nothing when none was balanced.
    std::optional<BalanceOutcome> outcome{};
};

}  // namespace zentavir::balancer
