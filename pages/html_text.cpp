#include "pages/html_text.h"

#include <utf8cpp/utf8.h>

#include <iterator>

#include "balancer/reaction/shown_text.h"
#include "pages/utf8_sequence.h"

namespace zentavir::balancer {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendValid(std::string& out, std::string_view utf8) {
    for (auto it = utf8.begin(); it != utf8.end();) {
        const auto start = it;
        const char32_t c = utf8::unchecked::next(it);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
            case '\n':
            case '\r':
                out += ' ';
                break;
            default:
                if (c < 0x20 || c == 0x7F || IsShowControl(c)) {
                    out += kReplacement;
                } else {
                    out.append(start, it);
                }
        }
    }
}

// What an ASCII byte becomes in HTML text: nothing else than itself (empty), or its entity, or
// a space, or U+FFFD.
std::string_view AsciiReplacement(unsigned char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        case '\t':
        case '\n':
        case '\r':
            return " ";
        default:
            return c < 0x20 || c == 0x7F ? kReplacement : std::string_view();
    }
}

// AppendValid in one pass over text that is valid UTF-8, runs that need nothing appended whole;
// false (with `out` as it was) at the first byte that is not, for the slower way to repair it.
bool AppendIfValid(std::string& out, std::string_view text) {
    const std::size_t was = out.size();
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view instead;
        std::size_t length = 1;
        if (c < 0x80) {
            instead = AsciiReplacement(c);
        } else {
            const int sequence = Utf8SequenceAt(text.substr(i));
            if (sequence < 0) {
                out.resize(was);
                return false;
            }
            length = static_cast<std::size_t>(sequence);
            if (IsShowControl(Utf8CodePoint(text.data() + i, sequence))) instead = kReplacement;
        }
        if (!instead.empty()) {
            out.append(text.data() + run, i - run);
            out += instead;
            run = i + length;
        }
        i += length;
    }
    out.append(text.data() + run, text.size() - run);
    return true;
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view text) {
    if (AppendIfValid(out, text)) return;
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired), 0xFFFD);
    AppendValid(out, repaired);
}

}  // namespace zentavir::balancer
