/*
 * Appends the pieces that pages are put together from, each at the end of the caller's string and
 * with no state between calls. AppendHead leaves the body and main elements open and AppendTail
 * closes them, so whatever a page shows goes between the two. Text that is not fixed markup passes
 * through AppendEscaped, or through AppendQueryValue where it becomes part of a link.
 */
#include "pages/page_parts.h"

#include "pages/html_text.h"
#include "text/ascii.h"

namespace zentavir::balancer {

void AppendEscaped(std::string& out, std::string_view text) { AppendHtmlText(out, text); }

void AppendQueryValue(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
            continue;
        }
        // As a signed char, a byte of a Cyrillic letter would be negative and index before kHex.
        // Each byte is encoded by itself, so "·" becomes %C2%B7; "+" becomes %2B, since a bare
        // plus in a form query reads as a space.
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

void AppendHead(std::string& out, std::string_view title) {
    out +=
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendEscaped(out, title);
    out +=
        "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n"
        "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">\n"
        "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n</head>\n<body>\n<main>\n"
        "<h1><a href=\"/\">Зентавир</a> <span class=\"subtitle\">уравнивание химических "
        "реакций</span></h1>\n";
}

void AppendForm(std::string& out, std::string_view typed, std::string_view described_by) {
    out +=
        "<form action=\"/\" method=\"get\" role=\"search\">"
        "<label for=\"reaction\">Реакция</label>"
        "<div class=\"row\"><input id=\"reaction\" name=\"reaction\" autocomplete=\"off\" "
        "autocapitalize=\"off\" spellcheck=\"false\" enterkeyhint=\"go\" "
        "placeholder=\"H2 + O2 = H2O\" value=\"";
    AppendEscaped(out, typed);
    out += '"';
    // Without a described element the field is not marked invalid either.
    if (!described_by.empty()) {
        out += " aria-invalid=\"true\" aria-describedby=\"";
        AppendEscaped(out, described_by);
        out += '"';
    }
    out += "><button type=\"submit\">Уравнять</button></div></form>\n";
}

void AppendReasonSentence(std::string& out, std::string_view reason) {
    AppendEscaped(out, reason);
    if (!reason.ends_with('?') && !reason.ends_with('.')) out += '.';
}

void AppendHint(std::string& out, const Refusal& refusal) {
    if (refusal.corrected.empty()) return;
    out += "<p class=\"hint\">";
    // With no hint text the sentence changes and the corrected reaction labels its own link. The
    // link leads to the corrected reaction in both cases.
    out += refusal.hint.empty() ? "Ионы и электроны уравнивает веб-страница: "
                                : "Может быть, вы имели в виду ";
    out += "<a href=\"/?reaction=";
    AppendQueryValue(out, refusal.corrected);
    out += "\">";
    AppendEscaped(out, refusal.hint.empty() ? refusal.corrected : refusal.hint);
    out += refusal.hint.empty() ? "</a></p>" : "</a>?</p>";
}

void AppendTail(std::string& out) {
    out +=
        "<footer>Зентавир считает точно: целые коэффициенты любой величины, наименьшие из "
        "возможных.</footer>\n</main>\n</body>\n</html>\n";
}

}  // namespace zentavir::balancer
