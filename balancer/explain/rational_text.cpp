/*
 * Turns exact fractions into text and typed decimals into exact fractions, without passing through
 * floating point. Rounding to decimals is tried on machine words first and falls back to GMP when
 * the value or a step does not fit. Both ways round the magnitude half up and hand its bare digits
 * to one layout helper, which puts back the point and the sign, so they give the same text.
 * Parsing shares only the power of ten with this.
 */
#include "balancer/explain/rational_text.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zentavir::balancer::explain {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The 24 characters hold the 20 digits of the largest 64-bit value. std::to_chars writes no
// terminator, so the string ends at the pointer it returns.
template <typename Word>
std::string WordText(Word value) {
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

mpz_class PowerOfTen(unsigned long exponent) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, exponent);
    return power;
}

// The digits of |value| × 10^digits rounded, laid out with their point and the sign of the
// value (`sign`).
std::string Laid(std::string text, int sign, int digits) {
    // Zeros in front leave at least one digit before the point: "5" with 3 digits becomes "0005",
    // then "0.005".
    if (text.size() <= static_cast<std::size_t>(digits)) {
        text.insert(0, static_cast<std::size_t>(digits) + 1 - text.size(), '0');
    }
    if (digits > 0) text.insert(text.size() - static_cast<std::size_t>(digits), ".");
    // Looked at after rounding, so that −0.0004 to 3 digits reads "0.000" and not "-0.000".
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (sign < 0 && !zero) text.insert(0, "-");
    return text;
}

// |numerator| / denominator × 10^digits rounded half up, on machine words: nothing where a step
// of it does not fit one.
std::optional<std::string> RoundedOnWords(std::int64_t numerator, std::uint64_t denominator,
                                          int digits) {
    // 10^19 is the largest power of ten that fits 64 bits.
    if (digits < 0 || digits > 19) return std::nullopt;
    // Negated as unsigned, since the lowest int64 has no positive counterpart in its own type.
    const std::uint64_t magnitude = numerator < 0 ? 0 - static_cast<std::uint64_t>(numerator)
                                                  : static_cast<std::uint64_t>(numerator);
    std::uint64_t scaled = magnitude;
    for (int i = 0; i < digits; ++i) {
        if (__builtin_mul_overflow(scaled, std::uint64_t{10}, &scaled)) return std::nullopt;
    }
    // (2 × scaled + denominator) / (2 × denominator), each step checked.
    std::uint64_t twice = 0;
    std::uint64_t top = 0;
    std::uint64_t bottom = 0;
    if (__builtin_mul_overflow(scaled, std::uint64_t{2}, &twice) ||
        __builtin_add_overflow(twice, denominator, &top) ||
        __builtin_mul_overflow(denominator, std::uint64_t{2}, &bottom)) {
        return std::nullopt;
    }
    // The division drops the remainder, and the added half makes that a rounding: 8/3 to 3 digits
    // gives (16000 + 3) / 6 = 2667, laid out as "2.667".
    return WordText(top / bottom);
}

}  // namespace

std::string StateText(const mpq_class& state) { return StateText(Fraction(state)); }

std::string StateText(const Fraction& state) {
    if (sgn(state) == 0) return "0";
    // As GMP writes a fraction ("-8/3", "7"), with a "+" before a positive one.
    return (sgn(state) > 0 ? "+" : "") + state.get_str();
}

std::string DecimalText(const mpq_class& value, int digits) {
    return DecimalText(Fraction(value), digits);
}

std::string DecimalText(const Fraction& value, int digits) {
    if (value.Small()) {
        // No result here only means that the words were too small; the GMP path below then does
        // the same sum.
        if (std::optional<std::string> rounded =
                RoundedOnWords(value.SmallNumerator(),
                               static_cast<std::uint64_t>(value.SmallDenominator()), digits)) {
            return Laid(std::move(*rounded), sgn(value), digits);
        }
    }
    const mpq_class exact = value.ToMpq();
    const mpz_class scale = PowerOfTen(static_cast<unsigned long>(digits));
    // |value| × 10^digits rounded half up, then the sign put back.
    const mpq_class scaled = abs(exact) * scale;
    const mpz_class rounded = (2 * scaled.get_num() + scaled.get_den()) / (2 * scaled.get_den());
    return Laid(rounded.get_str(), sgn(exact), digits);
}

std::optional<mpq_class> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::size_t at = 0;
    // A minus is not skipped: it stops the loop below before any digit, and so a negative number
    // is refused.
    if (text[at] == '+') ++at;
    std::string digits;
    long point_shift = 0;
    bool any_digit = false;
    bool after_point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            digits += c;
            any_digit = true;
            if (after_point) ++point_shift;
        } else if ((c == '.' || c == ',') && !after_point) {
            after_point = true;
        } else {
            // Only an exponent may follow the digits. A second separator also stops here, so
            // "1,234.5" is refused at the end, while "1,234" reads as 1.234.
            break;
        }
    }
    if (!any_digit) return std::nullopt;
    long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        int sign = 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            sign = text[at] == '-' ? -1 : 1;
            ++at;
        }
        // "1e" and "1e-" have no exponent digits.
        if (at == text.size()) return std::nullopt;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            exponent = exponent * 10 + (text[at] - '0');
            // Checked at each digit, so a long exponent cannot overflow before it is refused.
            if (exponent > 30) return std::nullopt;
        }
        exponent *= sign;
    }
    if (at != text.size()) return std::nullopt;
    // Base 10 is given because GMP's default would read a leading 0 as octal.
    mpq_class value(mpz_class(digits, 10));
    // "12.5e-3" has digits 125, one of them after the point, and exponent −3: the shift is −4 and
    // the value 125/10^4 = 1/80.
    const long shift = exponent - point_shift;
    if (shift >= 0) {
        value *= PowerOfTen(static_cast<unsigned long>(shift));
    } else {
        value /= PowerOfTen(static_cast<unsigned long>(-shift));
    }
    value.canonicalize();
    return value;
}

}  // namespace zentavir::balancer::explain
