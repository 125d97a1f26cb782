#pragma once

#include <string>
#include <string_view>

namespace zentavir::balancer {

/// The reaction text of a decoded query value: UTF-8 as a browser sends it is kept, anything
/// else is taken as the Windows-1251 bytes the tool sends and converted to UTF-8.
std::string ReactionFromQuery(std::string_view value);

}  // namespace zentavir::balancer
