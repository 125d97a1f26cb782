/*
 * Puts the result of a check into words and codes, shared by the web page and the JSON API so that
 * both say the same. It computes nothing about the reaction itself.
 */
#include "pages/check_text.h"

#include "pages/answer_page.h"

namespace zentavir::balancer {

// Clients and the page's data-verdict attribute see these codes, so they must stay as they are.
// The empty string is reached only by a value outside the enum.
std::string_view CheckVerdictCode(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::kCorrect:
            return "correct";
        case CheckVerdict::kReducible:
            return "reducible";
        case CheckVerdict::kFractional:
            return "fractional";
        case CheckVerdict::kOtherWay:
            return "other_way";
        case CheckVerdict::kUnbalanced:
            return "unbalanced";
    }
    return "";
}

// Uses the coefficients as typed, where PlainEquation uses those found. The sign is "=" where the
// side changes from one species to the next.
std::string TypedEquation(const Reaction& reaction) {
    std::string out;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& species = reaction.species[j];
        if (j > 0) out += species.side != reaction.species[j - 1].side ? '=' : '+';
        out += species.coefficient;
        AppendPlainSpecies(out, species);
    }
    return out;
}

// A whole amount comes out as "3", a fraction as "1/2".
std::string AmountText(const mpq_class& amount) { return amount.get_str(); }

// The sentence has no final period, since the page adds its own. Only kUnbalanced leaves the
// switch, to list each difference.
std::string CheckSentence(const TypedBalance& balance, const TypedCheck& check) {
    switch (check.verdict) {
        case CheckVerdict::kCorrect:
            return "Коэффициенты верны";
        case CheckVerdict::kReducible:
            return "Можно сократить на " + check.divisor.get_str();
        case CheckVerdict::kFractional:
            return "Уравнено в дробных коэффициентах; умножьте на " + AmountText(check.multiplier) +
                   ", чтобы получить наименьшие целые";
        case CheckVerdict::kOtherWay:
            return "Уравнено иначе; наименьшие коэффициенты: " +
                   PlainEquation(balance.reaction, balance.balanced);
        case CheckVerdict::kUnbalanced:
            break;
    }
    std::string sentence = "Не уравнено: ";
    for (std::size_t i = 0; i < check.differences.size(); ++i) {
        const SideDifference& d = check.differences[i];
        if (i > 0) sentence += "; ";
        sentence += d.element == "charge" ? std::string("заряд") : d.element;
        sentence += " — " + AmountText(d.left) + " слева, " + AmountText(d.right) + " справа";
    }
    return sentence;
}

}  // namespace zentavir::balancer
