#include "client/host_and_port.h"

#include <algorithm>

#include "text/ascii.h"

namespace zentavir {
namespace {

bool IsHostName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_';
    });
}

// "[" hex digits, ":" and "." (an embedded IPv4 address) "]", with at least one ":".
bool IsBracketedIpv6(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const auto inner = host.substr(1, host.size() - 2);
    return inner.find(':') != std::string_view::npos &&
           std::all_of(inner.begin(), inner.end(),
                       [](char c) { return IsAsciiHexDigit(c) || c == ':' || c == '.'; });
}

bool IsPort(std::string_view port) {
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsAsciiDigit)) {
        return false;
    }
    long value = 0;
    for (const char c : port) value = value * 10 + (c - '0');
    return value >= 1 && value <= 65535;
}

}  // namespace

bool IsHostAndPort(std::string_view text) {
    // The port is what follows the last ":" after the host; an IPv6 address keeps its own ":"
    // inside the brackets.
    std::string_view host = text;
    const auto bracket = text.rfind(']');
    const auto colon = text.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        if (!IsPort(text.substr(colon + 1))) return false;
        host = text.substr(0, colon);
    }
    return IsHostName(host) || IsBracketedIpv6(host);
}

}  // namespace zentavir
