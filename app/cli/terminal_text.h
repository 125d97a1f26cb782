#pragma once

#include <string>
#include <string_view>

namespace zentavir {

/// UTF-8 text made safe to print: text from the outside (a server's page or status line, an
/// argument) must not drive the terminal, so control characters other than line breaks and
/// tabs (C0, DEL and the C1 range) and bytes that are not UTF-8 are shown as "?".
std::string ForTerminal(std::string_view utf8);

/// An error message in the code page (a failed request's) as the error box shows it, as UTF-8
/// lines for the terminal.
std::string ErrorLines(std::string_view message);

}  // namespace zentavir
