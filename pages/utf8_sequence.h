#pragma once

#include <string_view>

namespace zentavir::balancer {

/// The length of the well-formed UTF-8 sequence at the start of `rest` (its first byte not
/// ASCII), or minus the number of bytes that make its ill-formed start: the lead and the
/// continuation bytes read before the byte that broke it (1 for a byte that cannot lead).
inline int Utf8SequenceAt(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    // How many bytes follow the lead, and the range of the first of them: the table of
    // well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
    int follow = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead == 0xE0) {
        follow = 2;
        low = 0xA0;
    } else if (lead == 0xED) {
        follow = 2;
        high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        follow = 2;
    } else if (lead == 0xF0) {
        follow = 3;
        low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        follow = 3;
    } else if (lead == 0xF4) {
        follow = 3;
        high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k <= follow; ++k) {
        if (static_cast<std::size_t>(k) >= rest.size()) return -k;
        const auto byte = static_cast<unsigned char>(rest[static_cast<std::size_t>(k)]);
        if (byte < low || byte > high) return -k;
        low = 0x80;
        high = 0xBF;
    }
    return follow + 1;
}

/// The code point of a well-formed sequence of `length` bytes (Utf8SequenceAt) at `at`.
inline char32_t Utf8CodePoint(const char* at, int length) {
    const auto lead = static_cast<unsigned char>(at[0]);
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(at[k]) & 0x3Fu);
    return code;
}

}  // namespace zentavir::balancer
