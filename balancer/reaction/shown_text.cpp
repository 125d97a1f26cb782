/*
 * Cleans text in two passes: bytes that are not UTF-8 become U+FFFD first, and only then are
 * characters tested one by one, because the unchecked decoder of the second pass needs valid
 * input.
 */
#include "balancer/reaction/shown_text.h"

#include <utf8cpp/utf8.h>

#include <iterator>

namespace zentavir::balancer {

bool IsShowControl(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string ShownSafely(std::string_view text) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    std::string shown;
    shown.reserve(valid.size());
    for (auto it = valid.begin(); it != valid.end();) {
        const auto start = it;
        const auto code = static_cast<char32_t>(utf8::unchecked::next(it));
        if (IsShowControl(code)) {
            utf8::unchecked::append(U'\uFFFD', std::back_inserter(shown));
        } else {
            // A kept character is copied as its own bytes, from `start` to where `next` left `it`.
            shown.append(start, it);
        }
    }
    return shown;
}

}  // namespace zentavir::balancer
