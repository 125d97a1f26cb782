/*
 * Builds a request's log line from its parts, passing address, method, path and reaction through
 * one escaping step, and sends finished lines to standard error.
 */
#include "balancer/server/request_log.h"

#include <unistd.h>

#include <cstdio>

namespace zentavir::balancer {
namespace {

constexpr std::size_t kMaxShown = 200;

void AppendSafe(std::string& out, std::string_view text) {
    std::size_t shown = 0;
    for (const char c : text) {
        // The limit counts input bytes: 200 pass whole and the 201st becomes the dots, so 200
        // escaped bytes still grow to 800 characters.
        if (shown++ == kMaxShown) {
            out += "...";
            return;
        }
        // Where char is signed, byte 0xD0 would otherwise be negative and print as FFFFFFD0.
        const auto byte = static_cast<unsigned char>(c);
        // Quotes are escaped because they delimit fields, and backslashes so that a typed \x22
        // differs from an escaped quote.
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           unsigned status, std::size_t bytes, std::string_view reaction,
                           bool has_reaction) {
    std::string line;
    line.reserve(128);
    AppendSafe(line, address);
    line += " \"";
    AppendSafe(line, method);
    line += ' ';
    AppendSafe(line, path);
    line += "\" ";
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    if (has_reaction) {
        line += " reaction=\"";
        AppendSafe(line, reaction);
        line += '"';
    }
    line += '\n';
    return line;
}

void WriteLogLine(const std::string& line) {
    // A log that cannot be written must not stop the service.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace zentavir::balancer
