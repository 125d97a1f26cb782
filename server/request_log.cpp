#include "server/request_log.h"

#include <cstdio>

namespace zentavir::balancer {
namespace {

// What each field may take of a line, "..." included, so that a whole line stays within
// kMaxLogLine: 48 + 24 + 160 + 220 plus at most 49 bytes of its own.
constexpr std::size_t kAddressBytes = 48;
constexpr std::size_t kMethodBytes = 24;
constexpr std::size_t kPathBytes = 160;
constexpr std::size_t kReactionBytes = 220;
constexpr std::size_t kMessageBytes = 400;

bool ShownEscaped(unsigned char byte) {
    return byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\';
}

// Appends `text` with control and non-ASCII bytes, quotes and backslashes as \xNN, in at most
// `budget` bytes; when it does not fit, what does is followed by "...".
void AppendSafe(std::string& out, std::string_view text, std::size_t budget) {
    std::size_t whole = 0;
    for (const char c : text) whole += ShownEscaped(static_cast<unsigned char>(c)) ? 4 : 1;
    const std::size_t room = whole <= budget ? budget : budget - 3;
    std::size_t used = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t size = ShownEscaped(byte) ? 4 : 1;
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

}  // namespace

std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           unsigned status, std::size_t bytes, std::string_view reaction,
                           bool has_reaction) {
    std::string line;
    line.reserve(128);
    AppendSafe(line, address, kAddressBytes);
    line += " \"";
    AppendSafe(line, method, kMethodBytes);
    line += ' ';
    AppendSafe(line, path, kPathBytes);
    line += "\" ";
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    if (has_reaction) {
        line += " reaction=\"";
        AppendSafe(line, reaction, kReactionBytes);
        line += '"';
    }
    line += '\n';
    return line;
}

std::string LibraryLogLine(std::string_view message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.remove_suffix(1);
    }
    std::string line = "zentavir-service: ";
    AppendSafe(line, message, kMessageBytes);
    line += '\n';
    return line;
}

}  // namespace zentavir::balancer
