/*
 * Builds log lines as strings and leaves writing them to the caller. The first RequestLogLine
 * takes the current time and hands everything to the second, which appends the fields in order.
 * Text from outside goes through AppendSafe with a byte budget for each field, so one long field
 * cannot eat the room of another. LibraryLogLine uses the same escaping for a line without a time.
 */
#include "server/request_log.h"

#include <cstdio>

namespace zentavir::balancer {
namespace {

// What each field may take of a line, "..." included, so that a whole line stays within
// kMaxLogLine: 48 + 14 + 160 + 220 plus at most 49 bytes of its own and 21 of the time.
constexpr std::size_t kAddressBytes = 48;
constexpr std::size_t kMethodBytes = 14;
constexpr std::size_t kPathBytes = 160;
constexpr std::size_t kReactionBytes = 220;
constexpr std::size_t kMessageBytes = 400;

// The backslash is escaped too, so that a literal \x0A in the input cannot be read as an escaped
// line break.
bool ShownEscaped(unsigned char byte) {
    return byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\';
}

// Appends `text` with control and non-ASCII bytes, quotes and backslashes as \xNN, in at most
// `budget` bytes; when it does not fit, what does is followed by "...".
void AppendSafe(std::string& out, std::string_view text, std::size_t budget) {
    std::size_t whole = 0;
    for (const char c : text) whole += ShownEscaped(static_cast<unsigned char>(c)) ? 4 : 1;
    // Room for the dots is held back only when the text is too long, so `budget` must be at least
    // 3 or the subtraction wraps. For 20 plain letters and a budget of 14, room is 11: eleven
    // letters and "..." make 14.
    const std::size_t room = whole <= budget ? budget : budget - 3;
    std::size_t used = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t size = ShownEscaped(byte) ? 4 : 1;
        // Stops before an escape that would not fit whole, so the output may end below the budget
        // but never inside \xNN.
        if (used + size > room) break;
        if (size == 4) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else {
            out += c;
        }
        used += size;
    }
    if (whole > budget) out += "...";
}

// "2026-12-01T09:15:42Z ": the time in UTC, to the second.
void AppendTime(std::string& out, std::chrono::system_clock::time_point time) {
    const std::chrono::sys_seconds seconds = std::chrono::floor<std::chrono::seconds>(time);
    // Rounding down, also before 1970, keeps the rest of the day from being negative; 33342
    // seconds into a day give 09:15:42.
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(seconds - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    out += text;
}

}  // namespace

std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           unsigned status, std::size_t bytes, std::string_view reaction,
                           bool has_reaction) {
    return RequestLogLine(std::chrono::system_clock::now(), address, method, path, status, bytes,
                          reaction, has_reaction);
}

std::string RequestLogLine(std::chrono::system_clock::time_point time, std::string_view address,
                           std::string_view method, std::string_view path, unsigned status,
                           std::size_t bytes, std::string_view reaction, bool has_reaction) {
    std::string line;
    line.reserve(160);
    AppendTime(line, time);
    AppendSafe(line, address, kAddressBytes);
    line += " \"";
    AppendSafe(line, method, kMethodBytes);
    line += ' ';
    AppendSafe(line, path, kPathBytes);
    line += "\" ";
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    // A reaction that was given but is empty shows as reaction="", distinct from none.
    if (has_reaction) {
        line += " reaction=\"";
        AppendSafe(line, reaction, kReactionBytes);
        line += '"';
    }
    line += '\n';
    return line;
}

std::string LibraryLogLine(std::string_view message) {
    // Taken off first, or AppendSafe would show them as \x0D\x0A at the end.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.remove_suffix(1);
    }
    std::string line = "zentavir-service: ";
    AppendSafe(line, message, kMessageBytes);
    line += '\n';
    return line;
}

}  // namespace zentavir::balancer
