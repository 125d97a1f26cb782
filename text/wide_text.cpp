/*
 * Converts between UTF-16 and the code page by way of UTF-8, so the character table stays in one
 * place. Both inward conversions share WideToUtf8 and differ only in which UTF-8 converter they
 * hand its result to.
 */
#include "text/wide_text.h"

#include <utf8cpp/utf8.h>

#include <iterator>

#include "text/code_page.h"

namespace zentavir {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string WideToUtf8(std::u16string_view wide) {
    std::string utf8;
    utf8.reserve(wide.size() * 2);
    auto out = std::back_inserter(utf8);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (IsLeadSurrogate(c) && i + 1 < wide.size() && IsTrailSurrogate(wide[i + 1])) {
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            const char32_t pair =
                0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            out = utf8::append(pair, out);
            ++i;
        } else if (IsLeadSurrogate(c) || IsTrailSurrogate(c)) {
            // utf8::append throws on a surrogate, so a lone one becomes U+FFFD, which the code
            // page lacks and turns into "?".
            out = utf8::append(kReplacement, out);
        } else {
            out = utf8::append(c, out);
        }
    }
    return utf8;
}

}  // namespace

Text WideToText(std::u16string_view wide) { return Utf8ToText(WideToUtf8(wide)); }

Text TypedWideToText(std::u16string_view wide) { return TypedUtf8ToText(WideToUtf8(wide)); }

std::u16string TextToWide(std::string_view text) {
    const std::string utf8 = TextToUtf8(text);
    std::u16string wide;
    wide.reserve(text.size());
    utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(wide));
    return wide;
}

}  // namespace zentavir
