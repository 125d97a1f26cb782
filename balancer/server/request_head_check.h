#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace zentavir::balancer {

/// A request's header lines as they arrived: (name, value), in order, names as written.
using HeaderLines = std::vector<std::pair<std::string_view, std::string_view>>;

/// Why a request head must be refused (400) because a proxy in front of the service could read
/// it otherwise, or an empty view when it is sound: two Content-Length headers, a Content-Length
/// beside a Transfer-Encoding, white space in a header's name (before its colon), or an
/// HTTP/1.1 request without a Host.
std::string_view AmbiguousHead(std::string_view version, const HeaderLines& headers);

}  // namespace zentavir::balancer
