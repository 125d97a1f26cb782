#include "text/code_page.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "text/plain_notation.h"

namespace zentavir {
namespace {

// Characters of the bytes 0x80 to 0xFF. The byte 0x98 has no character in Windows-1251; like
// Windows, we give it the control character of the same value so that every byte round-trips.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// (character, byte) pairs sorted by character, for the way back.
constexpr auto kByCharacter = [] {
    std::array<std::pair<char16_t, unsigned char>, 128> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}();

char ToCodePage(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    if (c > 0xFFFF) return kDefaultCharacter;
    const auto it =
        std::lower_bound(kByCharacter.begin(), kByCharacter.end(),
                         std::pair<char16_t, unsigned char>{static_cast<char16_t>(c), 0});
    if (it == kByCharacter.end() || it->first != c) return kDefaultCharacter;
    return static_cast<char>(it->second);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Text Utf8ToText(std::string_view utf8) {
    // Strict UTF-8 (RFC 3629): no overlong forms, surrogates, code points past U+10FFFF or lead
    // bytes F5 to FF; checked whole first, so that a fault anywhere empties the result.
    if (!utf8::is_valid(utf8.begin(), utf8.end())) return {};
    Text text;
    text.reserve(utf8.size());
    for (auto it = utf8.begin(); it != utf8.end();) {
        text += ToCodePage(utf8::unchecked::next(it));
    }
    return text;
}

Text TypedUtf8ToText(std::string_view utf8) {
    if (!utf8::is_valid(utf8.begin(), utf8.end())) return {};
    Text text;
    text.reserve(utf8.size() + 2);
    for (auto it = utf8.begin(); it != utf8.end();) {
        const auto code = static_cast<char32_t>(utf8::unchecked::next(it));
        const char byte = ToCodePage(code);
        if (byte != kDefaultCharacter || code == U'?') {
            text += byte;
        } else if (const char plain = PlainCharacter(code)) {
            text += plain;
        } else if (const std::string_view phase = PhaseOfMark(code); !phase.empty()) {
            text += phase;
        } else if (const char first = FromSuperscript(code)) {
            // A run of superscripts is one charge: "Fe³⁺" is "Fe{3+}".
            text += '{';
            text += first;
            for (auto next = it; next != utf8.end(); it = next) {
                const char more =
                    FromSuperscript(static_cast<char32_t>(utf8::unchecked::next(next)));
                if (more == 0) break;
                text += more;
            }
            text += '}';
        } else {
            text += kDefaultCharacter;
        }
    }
    return text;
}

std::string TextToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        AppendUtf8(utf8, b < 0x80 ? char32_t{b} : char32_t{kUpperHalf[b - 0x80]});
    }
    return utf8;
}

}  // namespace zentavir
