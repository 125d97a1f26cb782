/*
 * Answers the check API: whether the coefficients typed in an equation are right, and if not, what
 * is off. RefusedCheckRequest turns away unusable requests, and CheckJson writes the verdict for
 * the rest, handing refused reactions to BalanceJson so that both APIs fail alike. The text is put
 * together by hand, so each piece brings its own commas and each string must pass through
 * AppendJsonString.
 */
#include "pages/check_json.h"

#include <gmpxx.h>

#include <utility>
#include <variant>

#include "pages/answer_page.h"
#include "pages/balance_json.h"
#include "pages/check_text.h"
#include "pages/json_writer.h"
#include "text/code_page.h"

namespace zentavir::balancer {
namespace {

// A whole amount that fits a JSON reader's exact integers as a number, any other (a fraction,
// or past 2^53) as its exact text.
void AppendAmount(std::string& out, const mpq_class& amount) {
    // Doubles hold each whole number up to 2^53 = 9007199254740992 exactly. So 3 is written as 3,
    // while 1/2 and 2^53 itself become strings; a client has to accept both types. The test for a
    // denominator of 1 relies on the fraction being in lowest terms.
    static const mpz_class kExactInDoubles = mpz_class(1) << 53;
    if (amount.get_den() == 1 && abs(amount.get_num()) < kExactInDoubles) {
        out += amount.get_num().get_str();
    } else {
        AppendJsonString(out, amount.get_str());
    }
}

// One object per entry, in the order of the check. For H2+O2=H2O, oxygen has 2 on the left and 1
// on the right. An entry may also be named "charge" in place of an element.
void AppendDifferences(std::string& out, const TypedCheck& check) {
    out += "[";
    for (std::size_t i = 0; i < check.differences.size(); ++i) {
        const SideDifference& d = check.differences[i];
        if (i > 0) out += ',';
        out += "{\"element\":";
        AppendJsonString(out, d.element);
        out += ",\"left\":";
        AppendAmount(out, d.left);
        out += ",\"right\":";
        AppendAmount(out, d.right);
        out += '}';
    }
    out += ']';
}

// Species and position are null because the equation was never read. The message is escaped; the
// rest is fixed text.
PageAnswer BadRequest(std::string_view message) {
    std::string body = R"({"error":{"code":"bad-request","message":)";
    AppendJsonString(body, message);
    body += R"(,"species":null,"position":null}})";
    return {400, std::move(body), std::nullopt};
}

// The reaction's heat with the equation it belongs to; null when none was written or checked.
std::string HeatJson(const TypedBalance& balance) {
    if (!balance.check) return "null";
    const std::optional<AnswerHeat> heat = HeatForAnswer(balance.reaction, *balance.check);
    if (!heat) return "null";
    std::string out = "{\"typed\":";
    AppendJsonString(out, heat->typed);
    out += ",\"value\":";
    AppendJsonString(out, heat->value);
    out += ",\"equation\":";
    AppendJsonString(out, heat->for_answer ? PlainEquation(balance.reaction, balance.balanced)
                                           : TypedEquation(balance.reaction));
    out += ",\"for\":";
    AppendJsonString(out, heat->for_answer ? "answer" : "typed");
    out += '}';
    return out;
}

// What the student wrote on or beside the arrow.
std::string ConditionsJson(const Reaction& reaction) {
    std::string out = "[";
    for (std::size_t i = 0; i < reaction.conditions.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, reaction.conditions[i]);
    }
    out += ']';
    return out;
}

}  // namespace

// An empty equation passes, because an empty result of Utf8ToText marks unreadable bytes only when
// there were bytes to read.
std::optional<PageAnswer> RefusedCheckRequest(std::optional<std::string_view> equation) {
    if (!equation) {
        return BadRequest("нет параметра equation: /api/v1/check?equation=2H2%2BO2%3D2H2O");
    }
    if (!equation->empty() && Utf8ToText(*equation).empty()) {
        return BadRequest("уравнение должно быть в кодировке UTF-8");
    }
    return std::nullopt;
}

// The answer must have been balanced with a check: `*balance.check` is read without a test.
PageAnswer CheckJson(const OrRefusal<TypedBalance>& answer) {
    if (std::holds_alternative<Refusal>(answer)) return BalanceJson(answer);
    const TypedBalance& balance = std::get<TypedBalance>(answer);
    const TypedCheck& check = *balance.check;
    std::string body;
    body.reserve(256);
    body += "{\"verdict\":";
    AppendJsonString(body, CheckVerdictCode(check.verdict));
    body += ",\"equation\":";
    AppendJsonString(body, PlainEquation(balance.reaction, balance.balanced));
    body += ",\"typed\":";
    AppendJsonString(body, TypedEquation(balance.reaction));
    // Only the detail that explains the verdict is added: 4H2+2O2=4H2O can be divided by 2, and
    // H2+1/2O2=H2O has to be multiplied by 2. The key differs by verdict, so clients should look
    // at "verdict" first.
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
    AppendJsonString(body, CheckSentence(balance, check));
    body += ",\"heat\":";
    body += HeatJson(balance);
    body += ",\"conditions\":";
    body += ConditionsJson(balance.reaction);
    body += '}';
    // The outcome is kBalanced even for a wrong verdict: the reaction does balance, only the typed
    // coefficients may not.
    return {200, std::move(body), BalanceOutcome::kBalanced};
}

}  // namespace zentavir::balancer
