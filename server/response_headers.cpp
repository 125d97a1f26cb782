#include "server/response_headers.h"

#include <microhttpd.h>

#include <stdexcept>
#include <string>

namespace zentavir::balancer {
namespace {

// The pages link the service's own style sheet and icons, hold a form that GETs this service
// and links within it: nothing else may load, run, frame them or be the target of a form.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'";

}  // namespace

std::array<HeaderField, 5> ResponseHeaders(std::string_view content_type, Caching caching) {
    return {{
        {"Content-Type", content_type},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", kContentSecurityPolicy},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", caching == Caching::kBriefly ? "max-age=60" : "no-store"},
    }};
}

void AddResponseHeaders(MHD_Response* response, const char* content_type, Caching caching) {
    // Every view is a whole string literal or `content_type`, so each ends in a NUL.
    for (const HeaderField& field : ResponseHeaders(content_type, caching)) {
        if (MHD_add_response_header(response, field.name.data(), field.value.data()) != MHD_YES) {
            throw std::runtime_error("cannot add the header " + std::string(field.name));
        }
    }
}

Caching CachingForStatus(unsigned status) {
    return status >= 200 && status <= 299 ? Caching::kBriefly : Caching::kNever;
}

}  // namespace zentavir::balancer
