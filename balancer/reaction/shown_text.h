#pragma once

#include <string>
#include <string_view>

namespace zentavir::balancer {

/// Whether `code` is a control that would change how the text around it is shown: C1 controls
/// (U+0080 to U+009F) and the bidirectional marks, embeddings, overrides and isolates (U+061C,
/// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which can make a reason read backwards.
bool IsShowControl(char32_t code);

/// `text` as a refusal may show it: strict UTF-8, with what is not UTF-8 and every control that
/// IsShowControl names as U+FFFD. The C0 controls stay: the reader names them as "U+0001".
std::string ShownSafely(std::string_view text);

}  // namespace zentavir::balancer
