/*
 * Turns exact fractions into text and typed decimals back into exact fractions, never passing
 * through floating point. Writing first tries machine words and falls back to GMP when a value
 * does not fit, with the same rounding on both paths. Both then share one layout step that places
 * the point and the sign. Parsing collects the digits without their point and applies the point
 * and the exponent together as one power of ten.
 */
#include "balancer/explain/rational_text.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace zentavir::balancer::explain {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

mpz_class PowerOfTen(unsigned long exponent) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, exponent);
    return power;
}

// The digits of |value| × 10^digits rounded, laid out with their point and the sign of `value`.
std::string Laid(std::string text, const mpq_class& value, int digits) {
    // Pads with zeros until one digit stands before the point: "5" with 3 digits becomes "0005",
    // then "0.005".
    if (text.size() <= static_cast<std::size_t>(digits)) {
        text.insert(0, static_cast<std::size_t>(digits) + 1 - text.size(), '0');
    }
    if (digits > 0) text.insert(text.size() - static_cast<std::size_t>(digits), ".");
    // The sign is decided after rounding, so −0.0001 with 3 digits is written "0.000" without a
    // minus.
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (sgn(value) < 0 && !zero) text.insert(0, "-");
    return text;
}

// |value| × 10^digits rounded half up, on machine words: nothing where a step of it does not
// fit one.
std::optional<std::string> RoundedOnWords(const mpq_class& value, int digits) {
    // Ten to the 19th is the largest power of ten that fits 64 unsigned bits, so more digits are
    // left to GMP.
    if (digits < 0 || digits > 19) return std::nullopt;
    if (!value.get_num().fits_slong_p() || !value.get_den().fits_ulong_p()) return std::nullopt;
    const long numerator = value.get_num().get_si();
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest long, whose
    // negation as a signed value would overflow.
    const unsigned long magnitude = numerator < 0 ? 0UL - static_cast<unsigned long>(numerator)
                                                  : static_cast<unsigned long>(numerator);
    const unsigned long denominator = value.get_den().get_ui();
    unsigned long scaled = magnitude;
    for (int i = 0; i < digits; ++i) {
        if (__builtin_mul_overflow(scaled, 10UL, &scaled)) return std::nullopt;
    }
    // (2 × scaled + denominator) / (2 × denominator), each step checked.
    unsigned long twice = 0;
    unsigned long top = 0;
    unsigned long bottom = 0;
    // Adding half the denominator before dividing rounds up from the half, and doubling everything
    // keeps that half whole. For 1/8 with 2 digits, `scaled` is 100 and (200 + 8) / 16 gives 13,
    // laid out as "0.13".
    if (__builtin_mul_overflow(scaled, 2UL, &twice) ||
        __builtin_add_overflow(twice, denominator, &top) ||
        __builtin_mul_overflow(denominator, 2UL, &bottom)) {
        return std::nullopt;
    }
    // An unsigned 64-bit number has at most 20 digits, so to_chars cannot run out of room here.
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, top / bottom).ptr);
}

}  // namespace

std::string StateText(const mpq_class& state) {
    if (sgn(state) == 0) return "0";
    if (state.get_num().fits_slong_p() && state.get_den().fits_slong_p()) {
        // As GMP writes it ("-8/3", "7"), without its temporaries.
        char numerator[24];
        char denominator[24];
        const long n = state.get_num().get_si();
        const long d = state.get_den().get_si();
        std::string text = n > 0 ? "+" : "";
        text.append(numerator, std::to_chars(numerator, numerator + sizeof numerator, n).ptr);
        // A whole number has denominator 1 in lowest terms and is written without the slash.
        if (d != 1) {
            text += '/';
            text.append(denominator,
                        std::to_chars(denominator, denominator + sizeof denominator, d).ptr);
        }
        return text;
    }
    // get_str already writes the minus, so only the plus has to be added.
    return (sgn(state) > 0 ? "+" : "") + state.get_str();
}

std::string DecimalText(const mpq_class& value, int digits) {
    if (std::optional<std::string> rounded = RoundedOnWords(value, digits)) {
        return Laid(std::move(*rounded), value, digits);
    }
    const mpz_class scale = PowerOfTen(static_cast<unsigned long>(digits));
    // |value| × 10^digits rounded half up, then the sign put back.
    const mpq_class scaled = abs(value) * scale;
    // Both operands are non-negative, so the truncating division of mpz_class rounds down, as the
    // half-up formula needs.
    const mpz_class rounded = (2 * scaled.get_num() + scaled.get_den()) / (2 * scaled.get_den());
    return Laid(rounded.get_str(), value, digits);
}

std::optional<mpq_class> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::size_t at = 0;
    // Only a plus is skipped. A leading minus ends the digit loop at once, and the text is refused
    // for having no digit.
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
            // A second point or comma ends the loop instead, and the check for leftover characters
            // refuses the text.
            after_point = true;
        } else {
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
        if (at == text.size()) return std::nullopt;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            exponent = exponent * 10 + (text[at] - '0');
            // Checked after each digit, so a long exponent can neither overflow `exponent` nor ask
            // for a huge power of ten.
            if (exponent > 30) return std::nullopt;
        }
        exponent *= sign;
    }
    if (at != text.size()) return std::nullopt;
    // Base 10 is given explicitly because GMP's default would read a leading 0 as octal, as in
    // "012".
    mpq_class value(mpz_class(digits, 10));
    // For "1.5e-3" the digits are "15", `point_shift` is 1 and `exponent` is −3, so the shift is
    // −4 and the value 15/10000, reduced to 3/2000.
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
