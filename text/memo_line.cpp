#include "text/memo_line.h"

namespace zentavir {

void AppendLine(Text& memo, std::string_view line) {
    // A memo ending in "\r\n" (or a bare "\n" typed into it) already starts a new line.
    const bool at_line_start = memo.empty() || memo.back() == '\n';
    if (at_line_start) {
        memo.append(line);
        memo.append(kLineBreak);
    } else {
        memo.append(kLineBreak);
        memo.append(line);
    }
}

}  // namespace zentavir
