/*
 * Turns the page of a refusal into short text: what a reader sees, the line of it that holds a
 * failure word, and the hint. VisibleText carries the other two. It scans the page once, drops
 * tags and comments, decodes references and puts a line break at block tags, then TidyLines
 * collapses the white space. FailureReason picks a line out of that result, while FailureHint
 * finds its element in the raw markup first and passes only that slice on.
 */
#include "answer/failure_reason.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "answer/check_answer.h"
#include "text/ascii.h"
#include "text/code_page.h"

namespace zentavir {
namespace {

// Elements whose contents a reader never sees on the page.
constexpr std::array<std::string_view, 4> kHiddenElements = {"script", "style", "title",
                                                             "template"};
// Elements that start a line of their own.
constexpr std::array<std::string_view, 29> kBlockElements = {
    "address", "article", "aside", "blockquote", "body", "br",  "dd",      "div",   "dl",     "dt",
    "footer",  "form",    "h1",    "h2",         "h3",   "h4",  "h5",      "h6",    "header", "hr",
    "html",    "li",      "main",  "ol",         "p",    "pre", "section", "table", "tr"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool Contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

// The index just past the ">" that closes the tag opened at `start`, skipping quoted attribute
// values; the end of the page when it never closes.
std::size_t TagEnd(std::string_view page, std::size_t start) {
    // Holds the quote character that is open, or 0 outside quotes. Only the same character closes
    // it, so the apostrophe and the ">" in title="it's > 1" do not end anything.
    char quote = 0;
    for (std::size_t i = start; i < page.size(); ++i) {
        const char c = page[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return page.size();
}

// The index just past "</name ...>" from `from` (the name in any case), or the end of the page.
std::size_t PastClosingTag(std::string_view page, std::size_t from, std::string_view name) {
    for (std::size_t at = page.find("</", from); at != std::string_view::npos;
         at = page.find("</", at + 2)) {
        const std::size_t after = at + 2 + name.size();
        if (after > page.size() || Lower(page.substr(at + 2, name.size())) != name) continue;
        // A letter right after the name means a longer name: a search for "p" passes over
        // "</pre>". Digits and spaces do end the name.
        if (after == page.size() || !IsAsciiLetter(page[after])) return TagEnd(page, after);
    }
    return page.size();
}

// The character a reference such as "&amp;", "&#233;" or "&#xE9;" stands for, in the code page;
// empty when `reference` (without "&" and ";") is none that is known.
Text DecodedReference(std::string_view reference) {
    if (reference == "amp") return "&";
    if (reference == "lt") return "<";
    if (reference == "gt") return ">";
    if (reference == "quot") return "\"";
    if (reference == "apos") return "'";
    if (reference == "nbsp") return " ";
    if (reference.size() < 2 || reference[0] != '#') return {};
    const bool hex = reference[1] == 'x' || reference[1] == 'X';
    const std::string_view digits = reference.substr(hex ? 2 : 1);
    // At most six digits keep the value below 0x1000000, so the 32-bit sum in the loop cannot
    // overflow.
    if (digits.empty() || digits.size() > 6) return {};
    std::uint32_t code = 0;
    for (const char c : digits) {
        if (hex ? !IsAsciiHexDigit(c) : !IsAsciiDigit(c)) return {};
        // Hex letters are lowered first, so "E9" gives 14 * 16 + 9 = 233.
        const std::uint32_t digit = IsAsciiDigit(c) ? c - '0' : AsciiLower(c) - 'a' + 10;
        code = code * (hex ? 16 : 10) + digit;
    }
    // Zero, the UTF-16 surrogates and values past the last Unicode code point name no character.
    // The empty result makes VisibleText keep the reference as it was written.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    // The code point is spelled out as UTF-8 because Utf8ToText starts from that. For 233 the
    // two-byte branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    std::string utf8;
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    return Utf8ToText(utf8);
}

// Lines of `raw` with their runs of white space made one space, trimmed, empty ones left out.
Text TidyLines(std::string_view raw) {
    Text tidy;
    std::size_t start = 0;
    while (start <= raw.size()) {
        const std::size_t end = std::min(raw.find('\n', start), raw.size());
        Text line;
        for (std::size_t i = start; i < end; ++i) {
            if (!IsSpace(raw[i])) {
                line += raw[i];
            } else if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
        }
        // A run of white space leaves at most one space at the end, so one pop is enough. A line
        // of nothing but spaces stays empty, because no space is added to an empty line.
        if (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) {
            if (!tidy.empty()) tidy += '\n';
            tidy += line;
        }
        // On the last line end is raw.size(), so start moves past it and the loop ends.
        start = end + 1;
    }
    return tidy;
}

}  // namespace

Text VisibleText(std::string_view page) {
    Text raw;
    std::size_t i = 0;
    while (i < page.size()) {
        const char c = page[i];
        // Comments are tested before tags: the branch for "<!" below would stop at the first ">",
        // which may stand inside the comment. A comment that never closes hides the rest of the
        // page.
        if (c == '<' && page.substr(i, 4) == "<!--") {
            const std::size_t end = page.find("-->", i + 4);
            i = end == std::string_view::npos ? page.size() : end + 3;
            continue;
        }
        if (c == '<') {
            const bool closing = i + 1 < page.size() && page[i + 1] == '/';
            std::size_t name_end = i + (closing ? 2 : 1);
            const std::size_t name_start = name_end;
            while (name_end < page.size() &&
                   (IsAsciiLetter(page[name_end]) || IsAsciiDigit(page[name_end]))) {
                ++name_end;
            }
            // "<" not followed by a name ("a < b", "<!DOCTYPE") is text or a declaration.
            if (name_end == name_start || !IsAsciiLetter(page[name_start])) {
                if (i + 1 < page.size() && (page[i + 1] == '!' || page[i + 1] == '?')) {
                    i = TagEnd(page, i);
                } else {
                    raw += c;
                    ++i;
                }
                continue;
            }
            const std::string name = Lower(page.substr(name_start, name_end - name_start));
            const std::size_t end = TagEnd(page, name_end);
            const bool self_closing = end >= 2 && page[end - 2] == '/';
            // Opening and closing tags both break the line. The empty lines this makes, as between
            // "</p>" and "<p>", are dropped by TidyLines.
            if (Contains(kBlockElements, name)) raw += '\n';
            // Only an opening tag skips contents. A stray "</script>" sent through PastClosingTag
            // would swallow the text up to the next one, or to the end of the page.
            i = !closing && !self_closing && Contains(kHiddenElements, name)
                    ? PastClosingTag(page, end, name)
                    : end;
            continue;
        }
        if (c == '&') {
            // The longest reference known is "&#x10FFFF;".
            const std::size_t length = page.substr(i + 1, 9).find(';');
            if (length != std::string_view::npos) {
                const Text decoded = DecodedReference(page.substr(i + 1, length));
                // An unknown reference falls through, so its "&" is copied as plain text and the
                // following bytes are read in their turn.
                if (!decoded.empty()) {
                    raw += decoded;
                    // Steps over the name and the two bytes around it: "&amp;" has length 3 and
                    // takes 5 bytes.
                    i += length + 2;
                    continue;
                }
            }
        }
        // Line breaks in the source are white space; only the markup breaks lines.
        raw += IsSpace(c) ? ' ' : c;
        ++i;
    }
    return TidyLines(raw);
}

Text FailureHint(std::string_view page) {
    // The match is exact: lower case, double quotes and no second class name in the attribute.
    constexpr std::string_view kHintClass = "class=\"hint\"";
    const std::size_t marker = page.find(kHintClass);
    if (marker == std::string_view::npos) return {};
    // The class stands inside the tag, so the nearest "<" before it opens the element.
    const std::size_t open = page.rfind('<', marker);
    if (open == std::string_view::npos) return {};
    std::size_t name_end = open + 1;
    while (name_end < page.size() && IsAsciiLetter(page[name_end])) ++name_end;
    const std::string name = Lower(page.substr(open + 1, name_end - open - 1));
    if (name.empty()) return {};
    // The name read above decides where the element ends: for a "p" the "</a>" of a link inside
    // the hint is passed over.
    const std::size_t end = PastClosingTag(page, marker, name);
    Text hint = VisibleText(page.substr(open, end - open));
    // Block tags inside the hint have become line breaks, and the hint has to fit on one line.
    std::replace(hint.begin(), hint.end(), '\n', ' ');
    return hint;
}

Text FailureReason(std::string_view page) {
    const Text visible = VisibleText(page);
    std::size_t start = 0;
    while (start < visible.size()) {
        const std::size_t end = std::min(visible.find('\n', start), visible.size());
        const std::string_view line = std::string_view(visible).substr(start, end - start);
        // The order of lines decides, not the order of words: "error" on the first line wins over
        // "Warning" on the second.
        for (const std::string_view word : kFailureWords) {
            if (line.find(word) != std::string_view::npos) return Text(line);
        }
        start = end + 1;
    }
    return {};
}

}  // namespace zentavir
