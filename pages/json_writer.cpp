#include "pages/json_writer.h"

#include "pages/utf8_sequence.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace zentavir::balancer {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    constexpr char kHex[] = "0123456789abcdef";
    const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    out.append(escaped, sizeof escaped);
}

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// ASCII that goes out as it stands.
bool Plain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !NeedsEscape(byte);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && Plain(text[i])) ++i;
    out += '"';
    // Most strings of an answer are plain ASCII: they go out in one piece.
    out.append(text.data(), i);
    while (i < text.size()) {
        // The longest run that goes out as it stands, in one append.
        std::size_t plain = i;
        while (plain < text.size()) {
            const auto c = static_cast<unsigned char>(text[plain]);
            if (c < 0x80) {
                if (NeedsEscape(c)) break;
                ++plain;
                continue;
            }
            const int length = Utf8SequenceAt(text.substr(plain));
            if (length < 0) break;
            plain += static_cast<std::size_t>(length);
        }
        out.append(text.data() + i, plain - i);
        i = plain;
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            AppendEscaped(out, c);
            ++i;
        } else {
            out += kReplacement;
            i += static_cast<std::size_t>(-Utf8SequenceAt(text.substr(i)));
        }
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Zero is handled before the sign below, because -0.0 < 0 is false and its minus would be
    // lost.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // The shortest digits that read back, d.ddd e±x, laid out again as the library did: plain
    // decimals while the point falls within 15 digits and no more than four zeros follow it.
    char scientific[32];
    const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, value,
                                            std::chars_format::scientific);
    if (error != std::errc()) throw std::logic_error("a double without its digits");
    const auto* e = static_cast<const char*>(
        std::memchr(scientific, 'e', static_cast<std::size_t>(end - scientific)));
    char digits[24];
    std::size_t k = 0;
    for (const char* c = scientific; c != e; ++c) {
        if (*c != '.') digits[k++] = *c;
    }
    int exponent = 0;
    // from_chars takes a minus but no plus, so a plus is stepped over first.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    const std::string_view all(digits, k);
    // 158.034 comes as 1.58034e+02: the digits are 158034, the exponent is 2, and n is 3.
    const int n = exponent + 1;  // where the point falls, counted from the first digit
    constexpr int kMaxPoint = 15;
    constexpr int kMinPoint = -4;
    const auto point = static_cast<std::size_t>(n > 0 ? n : 0);
    if (k <= point && n <= kMaxPoint) {
        // A whole number: 1500 has digits 15 and n = 4, so two zeros fill it up to "1500.0".
        out += all;
        out.append(point - k, '0');
        out += ".0";
    } else if (0 < n && n <= kMaxPoint) {
        out += all.substr(0, point);
        out += '.';
        out += all.substr(point);
    } else if (kMinPoint < n && n <= 0) {
        // Here n is -3 to 0: 0.00012 has n = -3 and gets three zeros before its 12, while 0.00001
        // has n = -4 and goes out as "1e-05".
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += all;
    } else {
        out += all[0];
        if (k > 1) {
            out += '.';
            out += all.substr(1);
        }
        out += 'e';
        const int shown = n - 1;
        out += shown < 0 ? '-' : '+';
        const int magnitude = shown < 0 ? -shown : shown;
        // The exponent has at least two digits, as in "1.5e-07".
        if (magnitude < 10) out += '0';
        char text[8];
        out.append(text, std::to_chars(text, text + sizeof text, magnitude).ptr);
    }
}

bool AppendJsonDecimal(std::string& out, std::string_view decimal) {
    const bool negative = !decimal.empty() && decimal.front() == '-';
    const std::string_view digits = decimal.substr(negative ? 1 : 0);
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto all_digits = [](std::string_view run) {
        return std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !all_digits(whole) || (whole.size() > 1 && whole.front() == '0') ||
        (point != std::string_view::npos && fraction.empty()) || !all_digits(fraction)) {
        return false;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    // A decimal of at most 15 significant digits reads back from the double nearest it, so it is
    // that double's shortest text; with at most 15 places before the point, and from 0.0001 on,
    // the writer lays such a double out in plain decimals. (Zeros ending the whole part are counted
    // too: an overcount only sends a number the long way.)
    std::size_t significant = whole.size() + fraction.size();
    if (whole == "0") {
        const std::size_t first = fraction.find_first_not_of('0');
        significant = first == std::string_view::npos ? 0 : fraction.size() - first;
        // Below 0.0001 the writer takes the exponent form ("1e-05").
        if (first != std::string_view::npos && first >= 4) return false;
    }
    if (whole.size() > 15 || significant > 15) return false;
    if (negative) out += '-';
    out += whole;
    out += '.';
    if (fraction.empty()) {
        out += '0';
    } else {
        out += fraction;
    }
    return true;
}

void JsonWriter::Integer(long long value) {
    Separate();
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, result.ptr);
}

void JsonWriter::Number(double value) {
    Separate();
    AppendJsonNumber(out_, value);
}

void JsonWriter::Decimal(std::string_view decimal) {
    Separate();
    if (AppendJsonDecimal(out_, decimal)) return;
    AppendJsonNumber(out_, std::strtod(std::string(decimal).c_str(), nullptr));
}

void JsonWriter::Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    Separate();
    out_ += "null";
}

void JsonWriter::Begin(char bracket) {
    // The bracket is itself a value of the outer level, so its comma is settled before the depth
    // changes.
    Separate();
    // Bit 63 is the last one first_ has; one level more would shift past its width.
    if (depth_ == 63) throw std::length_error("JSON nested deeper than its writer keeps");
    out_ += bracket;
    ++depth_;
    first_ |= std::uint64_t{1} << depth_;
}

// Nothing checks that the bracket matches the one opened; the caller pairs them.
void JsonWriter::End(char bracket) {
    first_ &= ~(std::uint64_t{1} << depth_);
    --depth_;
    out_ += bracket;
}

}  // namespace zentavir::balancer
