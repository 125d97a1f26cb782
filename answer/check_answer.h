#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// Words that, anywhere in an answer page, mean the service could not balance the reaction.
inline constexpr std::string_view kFailureWords[] = {"Warning", "error"};

/// What the status box shows when the service refused the reaction.
inline constexpr std::string_view kFailText = "Fail";

enum class Verdict { kPass, kFail };

/// kFail when a failure word occurs in `answer` (case-sensitive, anywhere), otherwise kPass.
Verdict CheckAnswer(std::string_view answer);

}  // namespace zentavir
