#include "server/request_route.h"

namespace zentavir::balancer {
namespace {

constexpr PathRoute kPathRoutes[] = {
    {"/", ServicePage::kWebAnswer, ServicePage::kHome},
    {"/balance.php", ServicePage::kAnswer, ServicePage::kNoReaction},
    {"/api/v1/balance", ServicePage::kJsonAnswer, ServicePage::kJsonAnswer},
    {"/api/v1/openapi.json", ServicePage::kFile, ServicePage::kFile},
    {"/style.css", ServicePage::kFile, ServicePage::kFile},
    {"/favicon.svg", ServicePage::kFile, ServicePage::kFile},
    {"/favicon.ico", ServicePage::kFile, ServicePage::kFile},
    {"/healthz", ServicePage::kHealth, ServicePage::kHealth},
    {"/metrics", ServicePage::kMetrics, ServicePage::kMetrics},
};

}  // namespace

std::span<const PathRoute> PathRoutes() { return kPathRoutes; }

RequestRoute RouteRequest(std::string_view method, std::string_view path, bool has_reaction) {
    if (method != "GET" && method != "HEAD") return {405, ServicePage::kNotAllowed};
    for (const PathRoute& route : kPathRoutes) {
        if (route.path == path) return {200, has_reaction ? route.page : route.without_reaction};
    }
    return {404, ServicePage::kNotFound};
}

}  // namespace zentavir::balancer
