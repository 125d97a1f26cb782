#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// The line break that memo boxes use.
inline constexpr std::string_view kLineBreak = "\r\n";

/// Appends `line` to a memo's text the way a memo box adds a line: after the text when it is
/// empty or already ends with a line break (then a line break closes the new line), otherwise
/// after a line break of its own.
void AppendLine(Text& memo, std::string_view line);

}  // namespace zentavir
