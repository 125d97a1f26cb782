#include "balancer/explain/rational_text.h"

#include <cstddef>

namespace zentavir::balancer::explain {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

mpz_class PowerOfTen(unsigned long exponent) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, exponent);
    return power;
}

}  // namespace

std::string StateText(const mpq_class& state) {
    if (sgn(state) == 0) return "0";
    return (sgn(state) > 0 ? "+" : "") + state.get_str();
}

std::string DecimalText(const mpq_class& value, int digits) {
    const mpz_class scale = PowerOfTen(static_cast<unsigned long>(digits));
    // |value| × 10^digits rounded half up, then the sign put back.
    const mpq_class scaled = abs(value) * scale;
    mpz_class rounded = (2 * scaled.get_num() + scaled.get_den()) / (2 * scaled.get_den());
    std::string text = rounded.get_str();
    if (text.size() <= static_cast<std::size_t>(digits)) {
        text.insert(0, static_cast<std::size_t>(digits) + 1 - text.size(), '0');
    }
    if (digits > 0) text.insert(text.size() - static_cast<std::size_t>(digits), ".");
    if (sgn(value) < 0 && sgn(rounded) != 0) text.insert(0, "-");
    return text;
}

std::optional<mpq_class> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::size_t at = 0;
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
            if (exponent > 30) return std::nullopt;
        }
        exponent *= sign;
    }
    if (at != text.size()) return std::nullopt;
    mpq_class value(mpz_class(digits, 10));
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
