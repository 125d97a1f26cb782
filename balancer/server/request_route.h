#pragma once

#include <string_view>

namespace zentavir::balancer {

/// The pages the service answers with.
enum class ServicePage {
    kHome,        ///< what the service is, with its form
    kAnswer,      ///< the answer for the request's reaction
    kNoReaction,  ///< a refusal: "/balance.php" without "?reaction="
    kNotFound,
    kNotAllowed,
};

/// Where a request goes: the status and the page to answer with.
struct RequestRoute {
    unsigned status = 200;
    ServicePage page = ServicePage::kHome;

    friend bool operator==(const RequestRoute&, const RequestRoute&) = default;
};

/// Routes a request by its method, its path (without the query) and whether its query has a
/// "reaction" argument: GET and HEAD of "/" get the home page and of "/balance.php" the answer
/// (200 both); any other path is not found (404) and any other method not allowed (405).
RequestRoute RouteRequest(std::string_view method, std::string_view path, bool has_reaction);

}  // namespace zentavir::balancer
