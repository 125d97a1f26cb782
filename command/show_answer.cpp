#include "command/show_answer.h"

#include "answer/convert_equation_markup.h"
#include "answer/cut_equation.h"

namespace zentavir {

CheckedAnswer ShowAnswer(TextBox& status, TextBox& result) {
    // The answer is read back out of the status box, which is the buffer every search runs on.
    const Text answer = status.GetText();
    if (CheckAnswer(answer) == Verdict::kFail) {
        status.SetText(Text(kFailText));
        return {Verdict::kFail, answer};
    }
    status.SetText(FirstCut(answer));
    const Text equation_markup = SecondCut(status.GetText());
    result.SetText(ConvertEquationMarkup(equation_markup));
    return {Verdict::kPass, answer};
}

}  // namespace zentavir
