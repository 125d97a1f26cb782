/*
 * Maps a method and a path to a status and a page through one constant table. RouteRequest settles
 * the method first and the path second, so a POST to an unknown path gets 405, not 404. Paths and
 * methods match exactly, case included: "/healthz/" is not found and "get" is not allowed.
 * ReactionArgument reads the same table, so a path's argument name and its pages stay in one row.
 */
#include "server/request_route.h"

#include <algorithm>
#include <iterator>

namespace zentavir::balancer {
namespace {

constexpr PathRoute kPathRoutes[] = {
    {"/", ServicePage::kWebAnswer, ServicePage::kHome},
    {"/balance.php", ServicePage::kAnswer, ServicePage::kNoReaction},
    {"/api/v1/balance", ServicePage::kJsonAnswer, ServicePage::kJsonAnswer},
    {"/api/v1/check", ServicePage::kJsonCheck, ServicePage::kJsonCheck, "equation"},
    {"/api/v1/openapi.json", ServicePage::kFile, ServicePage::kFile},
    {"/style.css", ServicePage::kFile, ServicePage::kFile},
    {"/favicon.svg", ServicePage::kFile, ServicePage::kFile},
    {"/favicon.ico", ServicePage::kFile, ServicePage::kFile},
    {"/healthz", ServicePage::kHealth, ServicePage::kHealth},
    {"/metrics", ServicePage::kMetrics, ServicePage::kMetrics},
};

}  // namespace

std::span<const PathRoute> PathRoutes() { return kPathRoutes; }

std::string_view ReactionArgument(std::string_view path) {
    for (const PathRoute& route : kPathRoutes) {
        if (route.path == path) return route.argument;
    }
    return "reaction";
}

RequestRoute RouteRequest(std::string_view method, std::string_view path, bool has_reaction) {
    if (method != "GET" && method != "HEAD") {
        // A program on another origin asks before it sends a header of its own: the API says
        // what it takes, and answers any other method in its own shape.
        const bool api = path.starts_with("/api/") &&
                         std::any_of(std::begin(kPathRoutes), std::end(kPathRoutes),
                                     [&](const PathRoute& route) { return route.path == path; });
        // Paths under /api/ that are not in the table end here as well, OPTIONS included.
        if (!api) return {405, ServicePage::kNotAllowed};
        if (method == "OPTIONS") return {204, ServicePage::kApiPreflight};
        return {405, ServicePage::kApiNotAllowed};
    }
    for (const PathRoute& route : kPathRoutes) {
        // The 200 means that the path is known; a row's refusal page such as kNoReaction comes
        // with it too.
        if (route.path == path) return {200, has_reaction ? route.page : route.without_reaction};
    }
    return {404, ServicePage::kNotFound};
}

}  // namespace zentavir::balancer
