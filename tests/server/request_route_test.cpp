// Where each request goes: one row per rule of the service's routing.
#include "server/request_route.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zentavir::balancer {
namespace {

using std::string_view_literals::operator""sv;

struct RouteCase {
    std::string_view method;
    std::string_view path;
    bool has_reaction;
    RequestRoute expected;
};

constexpr RouteCase kRouteCases[] = {
    {"GET", "/", false, {200, ServicePage::kHome}},
    {"HEAD", "/", false, {200, ServicePage::kHome}},
    // The home page with a reaction is the web page's answer.
    {"GET", "/", true, {200, ServicePage::kWebAnswer}},
    // The JSON API answers with and without a reaction (400 then).
    {"GET", "/api/v1/balance", true, {200, ServicePage::kJsonAnswer}},
    {"GET", "/api/v1/balance", false, {200, ServicePage::kJsonAnswer}},
    {"GET", "/api/v1/check", true, {200, ServicePage::kJsonCheck}},
    {"GET", "/api/v1/check", false, {200, ServicePage::kJsonCheck}},
    {"OPTIONS", "/api/v1/check", true, {204, ServicePage::kApiPreflight}},
    {"GET", "/api/v1/openapi.json", false, {200, ServicePage::kFile}},
    {"GET", "/favicon.ico", false, {200, ServicePage::kFile}},
    {"GET", "/api/v1/", false, {404, ServicePage::kNotFound}},
    {"GET", "/balance.php", true, {200, ServicePage::kAnswer}},
    {"HEAD", "/balance.php", true, {200, ServicePage::kAnswer}},
    // Refused on an ordinary page, so the tool shows the reason.
    {"GET", "/balance.php", false, {200, ServicePage::kNoReaction}},
    // For operators and load balancers; a query changes nothing.
    {"GET", "/healthz", false, {200, ServicePage::kHealth}},
    {"HEAD", "/healthz", true, {200, ServicePage::kHealth}},
    {"GET", "/metrics", false, {200, ServicePage::kMetrics}},
    {"POST", "/metrics", false, {405, ServicePage::kNotAllowed}},
    {"GET", "/healthz/", false, {404, ServicePage::kNotFound}},
    // Paths are matched exactly: no case folding, no trailing slash, no index file.
    {"GET", "/BALANCE.PHP", true, {404, ServicePage::kNotFound}},
    {"GET", "/balance.php/", true, {404, ServicePage::kNotFound}},
    {"GET", "/index.html", false, {404, ServicePage::kNotFound}},
    {"GET", "", false, {404, ServicePage::kNotFound}},
    {"GET", "//", false, {404, ServicePage::kNotFound}},
    {"GET", "/balance.php\0"sv, true, {404, ServicePage::kNotFound}},
    // Methods are matched exactly too, and checked before the path.
    {"POST", "/balance.php", true, {405, ServicePage::kNotAllowed}},
    {"PUT", "/", false, {405, ServicePage::kNotAllowed}},
    {"OPTIONS", "/nothing", false, {405, ServicePage::kNotAllowed}},
    {"OPTIONS", "/balance.php", true, {405, ServicePage::kNotAllowed}},
    // The JSON API answers a CORS preflight, and any other method in its own shape.
    {"OPTIONS", "/api/v1/balance", true, {204, ServicePage::kApiPreflight}},
    {"OPTIONS", "/api/v1/openapi.json", false, {204, ServicePage::kApiPreflight}},
    {"POST", "/api/v1/balance", true, {405, ServicePage::kApiNotAllowed}},
    {"DELETE", "/api/v1/openapi.json", false, {405, ServicePage::kApiNotAllowed}},
    {"POST", "/api/v1/nothing", false, {405, ServicePage::kNotAllowed}},
    {"get", "/", false, {405, ServicePage::kNotAllowed}},
    {"", "/", false, {405, ServicePage::kNotAllowed}},
};

TEST(RequestRoute, FollowsTheTable) {
    for (const RouteCase& c : kRouteCases) {
        EXPECT_EQ(RouteRequest(c.method, c.path, c.has_reaction), c.expected)
            << c.method << " " << c.path << (c.has_reaction ? "?reaction=..." : "");
    }
}

TEST(RequestRoute, EveryListedPathIsAnsweredWithItsPages) {
    ASSERT_FALSE(PathRoutes().empty());
    for (const PathRoute& listed : PathRoutes()) {
        EXPECT_EQ(RouteRequest("GET", listed.path, true), (RequestRoute{200, listed.page}));
        EXPECT_EQ(RouteRequest("GET", listed.path, false),
                  (RequestRoute{200, listed.without_reaction}));
    }
}

TEST(RequestRoute, TheCheckReadsItsEquationArgument) {
    EXPECT_EQ(ReactionArgument("/api/v1/check"), "equation");
    for (const char* path : {"/", "/balance.php", "/api/v1/balance", "/nothing"}) {
        EXPECT_EQ(ReactionArgument(path), "reaction") << path;
    }
}

}  // namespace
}  // namespace zentavir::balancer
