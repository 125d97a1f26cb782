#include "tests/harness/through_the_tool.h"

#include "command/memory_box.h"
#include "command/show_answer.h"
#include "text/code_page.h"
#include "text/memo_line.h"

namespace zentavir::balancer {

std::string ThroughTheTool(const std::string& page) {
    // The page as a press puts it into the status box: decoded to Windows-1251 as FetchText
    // hands it over, and added as a line to the emptied box.
    Text answer;
    AppendLine(answer, Utf8ToText(page));
    MemoryBox status(answer);
    MemoryBox result;
    const CheckedAnswer checked = ShowAnswer(status, result);
    return checked.verdict == Verdict::kFail ? status.GetText() : result.GetText();
}

}  // namespace zentavir::balancer
