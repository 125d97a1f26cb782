#include "pages/html_text.h"

#include <utf8cpp/utf8.h>

#include <iterator>

#include "balancer/reaction/shown_text.h"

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

}  // namespace

void AppendHtmlText(std::string& out, std::string_view text) {
    if (utf8::is_valid(text.begin(), text.end())) {
        AppendValid(out, text);
        return;
    }
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired), 0xFFFD);
    AppendValid(out, repaired);
}

}  // namespace zentavir::balancer
