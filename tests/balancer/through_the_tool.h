#pragma once

#include <string>

namespace zentavir::balancer {

/// What the tool shows for an answer page: the page decoded to Windows-1251 and added as a line
/// to the empty status box, then checked ("Fail"), cut and converted.
std::string ThroughTheTool(const std::string& page);

/// The query value as the tool writes it: spaces dropped, "+" and "=" as form-encoded signs
/// with a space on each side, parentheses encoded, other bytes left as they are or, with
/// `encode_all`, every byte but letters, digits and "-._~" as %XX.
std::string AsTheToolEncodesIt(const std::string& reaction, bool encode_all);

}  // namespace zentavir::balancer
