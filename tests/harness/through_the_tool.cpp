#include "tests/harness/through_the_tool.h"

#include "answer/check_answer.h"
#include "answer/convert_equation_markup.h"
#include "answer/cut_equation.h"
#include "text/code_page.h"
#include "text/memo_line.h"

namespace zentavir::balancer {

std::string ThroughTheTool(const std::string& page) {
    Text memo;
    AppendLine(memo, Utf8ToText(page));
    if (CheckAnswer(memo) == Verdict::kFail) return "Fail";
    return ConvertEquationMarkup(CutEquation(memo).second);
}

}  // namespace zentavir::balancer
