#include "balancer/server/request_route.h"

namespace zentavir::balancer {

RequestRoute RouteRequest(std::string_view method, std::string_view path, bool has_reaction) {
    if (method != "GET" && method != "HEAD") return {405, ServicePage::kNotAllowed};
    if (path == "/") return {200, ServicePage::kHome};
    if (path != "/balance.php") return {404, ServicePage::kNotFound};
    return {200, has_reaction ? ServicePage::kAnswer : ServicePage::kNoReaction};
}

}  // namespace zentavir::balancer
