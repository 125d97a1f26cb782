#pragma once

#include <string>

namespace zentavir::balancer {

/// What the tool shows for an answer page, read by the press's own ShowAnswer: the page decoded
/// to Windows-1251 and added as a line to the empty status box, then checked (the status box's
/// "Fail"), cut and converted (the result box's equation).
std::string ThroughTheTool(const std::string& page);

}  // namespace zentavir::balancer
