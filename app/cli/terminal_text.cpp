/*
 * Turns outside text into printable UTF-8, one sequence at a time. An error message is first
 * shaped as the error box shows it and converted from the code page, then takes the same path as
 * other text.
 */
#include "app/cli/terminal_text.h"

#include "command/error_box_text.h"
#include "text/code_page.h"

namespace zentavir {
namespace {

// How many bytes the UTF-8 sequence at the start of `rest` has, or 0 when it is not one.
std::size_t SequenceLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and leads above F4 would pass U+10FFFF, so both
    // are refused.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (rest.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string ForTerminal(std::string_view utf8) {
    std::string printable;
    printable.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = SequenceLength(utf8.substr(i));
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const bool control =
            length == 1 && ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F);
        // U+0080 to U+009F: C1 controls, which some terminals obey as escapes.
        const bool c1_control =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (length == 0 || control || c1_control) {
            printable += '?';
            // A malformed byte is skipped alone, so the next is read afresh: E2 41 gives "?A",
            // while the control C2 85 gives one "?".
            i += length == 0 ? 1 : length;
        } else {
            printable += utf8.substr(i, length);
            i += length;
        }
    }
    return printable;
}

std::string ErrorLines(std::string_view message) {
    std::string lines;
    for (const char c : ErrorBoxText(message)) {
        // Dropped here because ForTerminal would show each carriage return as "?".
        if (c != '\r') lines += c;
    }
    return ForTerminal(TextToUtf8(lines));
}

}  // namespace zentavir
