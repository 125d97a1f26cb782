#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// The reaction as the balancing service's "reaction" query value: every space (code 32) is
/// dropped, "+" becomes "+%2B+", "=" becomes "+%3D+", "(" and ")" become "%28" and "%29", ASCII
/// letters, digits, "-", ".", "_" and "~" stay as they are, and every other byte is written as
/// "%XX" (upper-case hex of its Windows-1251 byte).
Text EncodeReaction(std::string_view reaction);

}  // namespace zentavir
