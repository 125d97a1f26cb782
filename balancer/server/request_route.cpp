/*
 * Maps a method and path to a status and page through a small table; the method is checked first,
 * so a POST to an unknown path gets 405, not 404.
 */
#include "balancer/server/request_route.h"

namespace zentavir::balancer {
namespace {

constexpr PathRoute kPathRoutes[] = {
    {"/", ServicePage::kHome, ServicePage::kHome},
    {"/balance.php", ServicePage::kAnswer, ServicePage::kNoReaction},
    {"/healthz", ServicePage::kHealth, ServicePage::kHealth},
    {"/metrics", ServicePage::kMetrics, ServicePage::kMetrics},
};

}  // namespace

std::span<const PathRoute> PathRoutes() { return kPathRoutes; }

RequestRoute RouteRequest(std::string_view method, std::string_view path, bool has_reaction) {
    if (method != "GET" && method != "HEAD") return {405, ServicePage::kNotAllowed};
    for (const PathRoute& route : kPathRoutes) {
        // The match is exact, so "/healthz/" is not found. A missing reaction changes the page,
        // not the status.
        if (route.path == path) return {200, has_reaction ? route.page : route.without_reaction};
    }
    return {404, ServicePage::kNotFound};
}

}  // namespace zentavir::balancer
