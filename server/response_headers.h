#pragma once

#include <array>
#include <string_view>

struct MHD_Response;

namespace zentavir::balancer {

/// How long a response may be kept by a browser or a cache on the way.
enum class Caching {
    kBriefly,  ///< an answer: the same request gets the same page, for a minute
    kNever,    ///< an error, a refusal of the request itself, or anything that may change
};

/// One header line of a response.
struct HeaderField {
    std::string_view name;
    std::string_view value;

    friend bool operator==(const HeaderField&, const HeaderField&) = default;
};

/// The media type of the service's pages.
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";

/// The media type of the JSON API's answers (always UTF-8, so it names no charset).
inline constexpr const char* kJsonType = "application/json";

/// The headers every response of the service carries, whatever its route or status:
/// Content-Type (`content_type`, with its charset where it is text), X-Content-Type-Options,
/// a Content-Security-Policy that lets a page use only the service's own style sheet and icons
/// and send its form to this service (nothing inline, nothing from outside, no script, no
/// frames), Referrer-Policy and
/// Cache-Control.
std::array<HeaderField, 5> ResponseHeaders(std::string_view content_type, Caching caching);

/// Adds ResponseHeaders(content_type, caching) to `response`. Throws std::runtime_error when
/// libmicrohttpd cannot.
void AddResponseHeaders(MHD_Response* response, const char* content_type, Caching caching);

/// Caching for a response of status `status`: answers (2xx) briefly, anything else never.
Caching CachingForStatus(unsigned status);

}  // namespace zentavir::balancer
