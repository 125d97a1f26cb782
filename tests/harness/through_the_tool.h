#pragma once

#include <string>

namespace zentavir::balancer {

/// What the tool shows for an answer page: the page decoded to Windows-1251 and added as a line
/// to the empty status box, then checked ("Fail"), cut and converted.
std::string ThroughTheTool(const std::string& page);

}  // namespace zentavir::balancer
