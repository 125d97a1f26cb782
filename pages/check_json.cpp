#include "pages/check_json.h"

#include <gmpxx.h>

#include <cstdio>
#include <utility>
#include <variant>

#include "pages/answer_page.h"
#include "pages/balance_json.h"
#include "pages/check_text.h"
#include "text/code_page.h"

namespace zentavir::balancer {
namespace {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// A whole amount that fits a JSON reader's exact integers as a number, any other (a fraction,
// or past 2^53) as its exact text.
void AppendAmount(std::string& out, const mpq_class& amount) {
    static const mpz_class kExactInDoubles = mpz_class(1) << 53;
    if (amount.get_den() == 1 && abs(amount.get_num()) < kExactInDoubles) {
        out += amount.get_num().get_str();
    } else {
        AppendString(out, amount.get_str());
    }
}

void AppendDifferences(std::string& out, const TypedCheck& check) {
    out += "[";
    for (std::size_t i = 0; i < check.differences.size(); ++i) {
        const SideDifference& d = check.differences[i];
        if (i > 0) out += ',';
        out += "{\"element\":";
        AppendString(out, d.element);
        out += ",\"left\":";
        AppendAmount(out, d.left);
        out += ",\"right\":";
        AppendAmount(out, d.right);
        out += '}';
    }
    out += ']';
}

PageAnswer BadRequest(std::string_view message) {
    std::string body = R"({"error":{"code":"bad-request","message":)";
    AppendString(body, message);
    body += R"(,"species":null,"position":null}})";
    return {400, std::move(body), std::nullopt};
}

}  // namespace

std::optional<PageAnswer> RefusedCheckRequest(std::optional<std::string_view> equation) {
    if (!equation) {
        return BadRequest("нет параметра equation: /api/v1/check?equation=2H2%2BO2%3D2H2O");
    }
    if (!equation->empty() && Utf8ToText(*equation).empty()) {
        return BadRequest("уравнение должно быть в кодировке UTF-8");
    }
    return std::nullopt;
}

PageAnswer CheckJson(const OrRefusal<TypedBalance>& answer) {
    if (std::holds_alternative<Refusal>(answer)) return BalanceJson(answer);
    const TypedBalance& balance = std::get<TypedBalance>(answer);
    const TypedCheck& check = *balance.check;
    std::string body;
    body.reserve(256);
    body += "{\"verdict\":";
    AppendString(body, CheckVerdictCode(check.verdict));
    body += ",\"equation\":";
    AppendString(body, PlainEquation(balance.reaction, balance.balanced));
    body += ",\"typed\":";
    AppendString(body, TypedEquation(balance.reaction));
    switch (check.verdict) {
        case CheckVerdict::kReducible:
            body += ",\"divisor\":";
            AppendAmount(body, check.divisor);
            break;
        case CheckVerdict::kFractional:
            body += ",\"multiplier\":";
            AppendAmount(body, check.multiplier);
            break;
        case CheckVerdict::kUnbalanced:
            body += ",\"differences\":";
            AppendDifferences(body, check);
            break;
        case CheckVerdict::kCorrect:
        case CheckVerdict::kOtherWay:
            break;
    }
    body += ",\"message\":";
    AppendString(body, CheckSentence(balance, check));
    body += ",\"heat\":";
    body += HeatJson(balance);
    body += ",\"conditions\":";
    body += ConditionsJson(balance.reaction);
    body += '}';
    return {200, std::move(body), BalanceOutcome::kBalanced};
}

std::string HeatJson(const TypedBalance& balance) {
    if (!balance.check) return "null";
    const std::optional<AnswerHeat> heat = HeatForAnswer(balance.reaction, *balance.check);
    if (!heat) return "null";
    std::string out = "{\"typed\":";
    AppendString(out, heat->typed);
    out += ",\"value\":";
    AppendString(out, heat->value);
    out += ",\"equation\":";
    AppendString(out, heat->for_answer ? PlainEquation(balance.reaction, balance.balanced)
                                       : TypedEquation(balance.reaction));
    out += ",\"for\":";
    AppendString(out, heat->for_answer ? "answer" : "typed");
    out += '}';
    return out;
}

std::string ConditionsJson(const Reaction& reaction) {
    std::string out = "[";
    for (std::size_t i = 0; i < reaction.conditions.size(); ++i) {
        if (i > 0) out += ',';
        AppendString(out, reaction.conditions[i]);
    }
    out += ']';
    return out;
}

}  // namespace zentavir::balancer
