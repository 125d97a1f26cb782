#pragma once

#include "answer/check_answer.h"
#include "command/text_box.h"
#include "text/text.h"

namespace zentavir {

/// What one press found in the answer, for a caller that reports more than the boxes show.
struct CheckedAnswer {
    Verdict verdict = Verdict::kPass;
    Text answer;  ///< the answer as the status box held it when it was checked
};

/// The end of a press, once the balance answer is in the status box: reads it back out of the
/// box, checks it ("Fail" into the status box and stop), cuts the equation (the first cut into
/// the status box, the second from it read back) and converts it into the result box.
CheckedAnswer ShowAnswer(TextBox& status, TextBox& result);

}  // namespace zentavir
