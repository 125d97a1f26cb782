/*
 * Fails an answer page as soon as PositionOf reports one failure word at a nonzero position.
 */
#include "answer/check_answer.h"

namespace zentavir {

Verdict CheckAnswer(std::string_view answer) {
    for (const std::string_view word : kFailureWords) {
        if (PositionOf(word, answer) != 0) return Verdict::kFail;
    }
    return Verdict::kPass;
}

}  // namespace zentavir
