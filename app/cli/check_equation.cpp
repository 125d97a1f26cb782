/*
 * Checks hand-balanced equations through the service's JSON API and words the verdicts in Russian.
 * CheckEquation sends one request and gives the body to VerdictLine; when the service answers 422
 * it presses the reaction as well, to learn the reason. RunCheckWorksheet repeats this for each
 * line that is not blank and keeps the worst result. Failed requests come back as CliCheck values,
 * so one bad line does not stop a worksheet.
 */
#include "app/cli/check_equation.h"

#include <algorithm>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cli/explain_reaction.h"
#include "app/cli/terminal_text.h"

namespace zentavir {
namespace {

using nlohmann::json;

// Editors on Windows start a UTF-8 file with it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An exact amount of the answer: a number, or the text of a fraction or of a large one.
std::string AmountOf(const json& amount) {
    if (amount.is_string()) return amount.get<std::string>();
    if (amount.is_number_integer()) return amount.dump();
    // Null, which stands in for a missing side of a difference, ends here, as does a
    // floating-point number.
    return "?";
}

std::string TextOf(const json& object, const char* field) {
    const auto found = object.find(field);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

CliCheck Failed(std::string message) {
    return {.result = PressResult::kError, .line = "", .message = std::move(message)};
}

}  // namespace

std::string CheckAddress(std::string_view host, std::string_view equation) {
    return "http://" + std::string(host) + "/api/v1/check?equation=" + PercentEncoded(equation);
}

std::optional<std::string> VerdictLine(std::string_view body) {
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which is no
    // object and so ends as no verdict.
    const json answer = json::parse(body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const std::string verdict = TextOf(answer, "verdict");
    if (verdict == "correct") return "верно";
    // The field is tested first because operator[] on a const json must not be asked for a missing
    // key.
    if (verdict == "reducible" && answer.contains("divisor")) {
        return "можно сократить на " + AmountOf(answer["divisor"]);
    }
    if (verdict == "fractional" && answer.contains("multiplier")) {
        return "уравнено в дробных коэффициентах, умножьте на " + AmountOf(answer["multiplier"]);
    }
    if (verdict == "other_way") {
        return "уравнено иначе, наименьшие коэффициенты: " + TextOf(answer, "equation");
    }
    if (verdict == "unbalanced" && answer.contains("differences") &&
        answer["differences"].is_array()) {
        std::string line = "не уравнено: ";
        bool first = true;
        for (const json& difference : answer["differences"]) {
            if (!difference.is_object()) return std::nullopt;
            if (!first) line += "; ";
            first = false;
            const std::string element = TextOf(difference, "element");
            // The charge comes in the same list as the elements, under the name "charge".
            line += element == "charge" ? "заряд" : element;
            line += ' ' + AmountOf(difference.value("left", json())) + " слева, " +
                    AmountOf(difference.value("right", json())) + " справа";
        }
        return line;
    }
    return std::nullopt;
}

CliCheck CheckEquation(std::string_view equation, HttpClient& client, const ServiceHosts& hosts) {
    std::string body;
    try {
        body = client.Get(CheckAddress(hosts.balance, equation));
    } catch (const FetchError& error) {
        // A 422: the service cannot read or balance the equation at all. The client keeps no
        // body of an answer outside 2xx, so its reason is read the press's way, from the page.
        if (std::string_view(error.what()).find(" 422 ") == std::string_view::npos) {
            return Failed("the check: " + ErrorLines(error.what()));
        }
        const CliPress press = PressReaction(equation, client, hosts);
        // A press that balances, or fails to get an answer, gives no reason for the 422. That
        // counts as an error, with the press's message or, if it has none, the text of the 422.
        if (press.result != PressResult::kFail) {
            return Failed("the check: " +
                          (press.message.empty() ? ErrorLines(error.what()) : press.message));
        }
        std::string_view reason = press.message;
        // Each prefix is taken off at most once and in this order, so "error: Уравнять не удалось:
        // X" becomes "X".
        for (const std::string_view said : {"error: ", "Уравнять не удалось: "}) {
            if (reason.starts_with(said)) reason.remove_prefix(said.size());
        }
        return {.result = PressResult::kFail,
                .line = "не уравнивается: " + std::string(reason),
                .message = ""};
    }
    const std::optional<std::string> line = VerdictLine(body);
    if (!line) return Failed("the check: the service's answer holds no verdict.");
    // The verdict is recognised by its wording, so this string must stay equal to the one
    // VerdictLine returns for "correct".
    const bool right = *line == "верно";
    return {.result = right ? PressResult::kBalanced : PressResult::kFail,
            .line = ForTerminal(*line),
            .message = ""};
}

PressResult RunCheckWorksheet(std::istream& in, std::ostream& out, std::ostream& err,
                              HttpClient& client, const ServiceHosts& hosts) {
    PressResult worst = PressResult::kBalanced;
    std::string line;
    for (unsigned long number = 1; std::getline(in, line); ++number) {
        // std::getline leaves the "\r" of a Windows line ending in the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Removed before the test for a blank line, so a line with nothing but the mark sends no
        // request.
        if (std::string_view(line).starts_with(kByteOrderMark)) {
            line.erase(0, kByteOrderMark.size());
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            out << '\n' << std::flush;
            continue;
        }
        const CliCheck check = CheckEquation(line, client, hosts);
        // After an error check.line is empty, which still writes a line and keeps output line N
        // beside input line N. The flush lets a reader of a pipe see each verdict at once.
        out << check.line << '\n' << std::flush;
        if (!check.message.empty()) err << "line " << number << ": " << check.message << '\n';
        // Relies on PressResult growing from balanced through failed to error.
        worst = std::max(worst, check.result);
    }
    return worst;
}

}  // namespace zentavir
