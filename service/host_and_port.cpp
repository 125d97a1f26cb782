#include "service/host_and_port.h"

#include <algorithm>

namespace zentavir {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool IsHostName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_';
    });
}

// "[" hex digits, ":" and "." (an embedded IPv4 address) "]", with at least one ":".
bool IsBracketedIpv6(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const auto inner = host.substr(1, host.size() - 2);
    return inner.find(':') != std::string_view::npos &&
           std::all_of(inner.begin(), inner.end(),
                       [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
}

bool IsPort(std::string_view port) {
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) {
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
