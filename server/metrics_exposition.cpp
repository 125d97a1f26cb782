/*
 * Builds the metrics text by appending to one string. Family writes a family's two heading lines,
 * and the caller adds its samples right after it, since nothing here sorts or checks the order.
 * Both Sample overloads share SampleStart and differ only in how the number is written.
 */
#include "server/metrics_exposition.h"

#include <charconv>
#include <cmath>

namespace zentavir::balancer {
namespace {

// HELP text escapes backslash and line feed; label values the double quote as well.
void AppendEscaped(std::string& out, std::string_view text, bool quotes) {
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' && quotes) {
            out += "\\\"";
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string MetricNumber(double value) {
    // Handled before to_chars, which would write "inf" and "nan" in its own spelling.
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    if (std::isnan(value)) return "NaN";
    // Plain decimals where they stay short, as Prometheus's own clients write bucket bounds.
    const double size = std::fabs(value);
    // 1e-4 gives "0.0001" and 1e15 gives "1e+15"; zero is named because it lies below the lower
    // bound.
    const auto format = size == 0 || (size >= 1e-4 && size < 1e15) ? std::chars_format::fixed
                                                                   : std::chars_format::general;
    // The shortest form stays well under 64 characters within these bounds, and to_chars ignores
    // the locale, so the decimal point never becomes a comma.
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, format);
    return error == std::errc() ? std::string(digits, end) : "NaN";
}

void MetricsExposition::Family(std::string_view name, std::string_view type,
                               std::string_view help) {
    text_ += "# HELP ";
    text_ += name;
    text_ += ' ';
    AppendEscaped(text_, help, false);
    text_ += "\n# TYPE ";
    text_ += name;
    text_ += ' ';
    text_ += type;
    text_ += '\n';
}

void MetricsExposition::SampleStart(std::string_view name,
                                    std::initializer_list<MetricLabel> labels) {
    text_ += name;
    if (labels.size() != 0) {
        // The first label opens the brace and later ones get a comma; without labels no braces are
        // written.
        char separator = '{';
        for (const auto& [label, value] : labels) {
            text_ += separator;
            text_ += label;
            text_ += "=\"";
            AppendEscaped(text_, value, true);
            text_ += '"';
            separator = ',';
        }
        text_ += '}';
    }
    text_ += ' ';
}

void MetricsExposition::Sample(std::string_view name, std::initializer_list<MetricLabel> labels,
                               std::uint64_t value) {
    SampleStart(name, labels);
    // Written as an integer, so that counts above 2^53 keep every digit.
    text_ += std::to_string(value);
    text_ += '\n';
}

void MetricsExposition::Sample(std::string_view name, std::initializer_list<MetricLabel> labels,
                               double value) {
    SampleStart(name, labels);
    text_ += MetricNumber(value);
    text_ += '\n';
}

}  // namespace zentavir::balancer
