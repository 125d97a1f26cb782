#pragma once

#include <string>
#include <string_view>

namespace zentavir::balancer {

/// Appends `text` to `out` as HTML text or attribute content that is always valid UTF-8 and
/// holds no control character: the HTML specials as entities, tab, CR and LF as a space, every
/// other control character (U+0000 to U+001F, U+007F to U+009F), every bidirectional control
/// (IsShowControl) and every byte that is not strict UTF-8 as U+FFFD.
void AppendHtmlText(std::string& out, std::string_view text);

}  // namespace zentavir::balancer
