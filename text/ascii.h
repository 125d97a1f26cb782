#pragma once

namespace zentavir {

// ASCII character classes. <cctype> answers by the C locale in force, which the window may set
// to one where bytes above 127 are letters; formulas, hosts and markup are plain ASCII.

constexpr bool IsAsciiCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiSmall(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiLetter(char c) { return IsAsciiCapital(c) || IsAsciiSmall(c); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiHexDigit(char c) {
    return IsAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr char AsciiLower(char c) {
    return IsAsciiCapital(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace zentavir
