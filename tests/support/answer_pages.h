#pragma once

#include <string>
#include <string_view>

namespace zentavir::support {

/// An answer page as a balancing service writes it for a balanced reaction: `markup` (the
/// equation as HTML) after "Balanced equation:<br>", then "<br>" and the "balanced big" marker.
std::string BalancedPage(std::string_view markup);

/// An answer page that refuses: `reason` in a paragraph of its own.
std::string RefusalPage(std::string_view reason);

}  // namespace zentavir::support
