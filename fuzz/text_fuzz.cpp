// Any bytes through the UTF-8 and Windows-1251 conversions, both ways.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/code_page.h"
#include "text/memo_line.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As a body from the network: one byte per character at most, or nothing when not UTF-8.
    const zentavir::Text decoded = zentavir::Utf8ToText(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());

    // As typed: empty exactly when the network's decoding is, and it differs only where that
    // decoding wrote "?" (a plain form is at most 3 bytes, "(g)", for a character of 2 to 4).
    const zentavir::Text typed = zentavir::TypedUtf8ToText(bytes);
    FUZZ_CHECK(typed.empty() == decoded.empty());
    FUZZ_CHECK(typed.size() <= bytes.size() + 2 * decoded.size());
    if (decoded.find('?') == std::string::npos) FUZZ_CHECK(typed == decoded);

    // As Windows-1251 text: every byte survives the trip to UTF-8 and back.
    FUZZ_CHECK(zentavir::Utf8ToText(zentavir::TextToUtf8(bytes)) == bytes);

    // The 1-based helpers on the two halves of the input.
    const std::string_view x = bytes.substr(0, size / 2), t = bytes.substr(size / 2);
    const std::size_t at = zentavir::PositionOf(x, t);
    if (at != 0) FUZZ_CHECK(t.substr(at - 1, x.size()) == x);
    const long long start = size > 0 ? static_cast<signed char>(data[0]) : 0;
    const long long length = size > 1 ? static_cast<signed char>(data[1]) : 0;
    const zentavir::Text piece = zentavir::Piece(t, start, length);
    FUZZ_CHECK(piece.size() <= t.size() && t.find(piece) != std::string_view::npos);

    zentavir::Text memo(x);
    zentavir::AppendLine(memo, t);
    FUZZ_CHECK(memo.size() == x.size() + t.size() + 2);
    return 0;
}
