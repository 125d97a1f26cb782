#pragma once

#include <span>
#include <string_view>

namespace zentavir::balancer {

/// The pages the service answers with.
enum class ServicePage {
    kHome,        ///< the web page for people, with its form
    kWebAnswer,   ///< the web page with the balance of the request's reaction
    kAnswer,      ///< the tool's answer page for the request's reaction
    kNoReaction,  ///< a refusal: "/balance.php" without "?reaction="
    kJsonAnswer,  ///< the JSON API's answer (400 without a reaction)
    kJsonCheck,   ///< the JSON API's check of typed coefficients (400 without an equation)
    kFile,        ///< a file served as it is: style sheet, icon, API description
    kNotFound,
    kNotAllowed,
    kApiNotAllowed,  ///< the JSON API's 405, in JSON, readable from a page of any origin
    kApiPreflight,   ///< the JSON API's answer to a CORS preflight (OPTIONS): 204
    kHealth,         ///< whether the service takes work ("ok"), or is stopping
    kMetrics,        ///< its counters, in the Prometheus text format
};

/// Where a request goes: the status and the page to answer with.
struct RequestRoute {
    unsigned status = 200;
    ServicePage page = ServicePage::kHome;

    friend bool operator==(const RequestRoute&, const RequestRoute&) = default;
};

/// One path that the service answers (GET and HEAD), with its page: `page` when the query has
/// a "reaction" argument, `without_reaction` when it has none.
struct PathRoute {
    std::string_view path;
    ServicePage page;
    ServicePage without_reaction;
    /// The query's argument that holds the reaction on this path.
    std::string_view argument = "reaction";
};

/// Every path the service answers; a new page is one more row here.
std::span<const PathRoute> PathRoutes();

/// The query's argument that holds the reaction on `path`: "equation" for the check, else
/// "reaction".
std::string_view ReactionArgument(std::string_view path);

/// Routes a request by its method, its path (without the query) and whether its query has a
/// "reaction" argument: GET and HEAD of a path in PathRoutes() get its page (200); any other
/// path is not found (404) and any other method not allowed (405). On the JSON API's paths
/// (under /api/), OPTIONS is a CORS preflight (204) and the 405 is the API's own, in JSON.
RequestRoute RouteRequest(std::string_view method, std::string_view path, bool has_reaction);

}  // namespace zentavir::balancer
