/*
 * Writes the parts of the web page that answer what the student typed around the species: a
 * verdict on the coefficients, and a list with the conditions and the heat. Both functions append
 * to the page being built and add nothing when there is nothing to say. Typed text goes through
 * AppendEscaped, since it ends up inside markup.
 */
#include "pages/check_html.h"

#include "balancer/typed_check.h"
#include "pages/answer_page.h"
#include "pages/check_text.h"
#include "pages/page_parts.h"

namespace zentavir::balancer {

// A check may exist without typed coefficients, so both are tested. Only kCorrect counts as right;
// a reducible or fractional balance is marked off too. The paragraph ends by announcing the right
// answer, so the equation must follow it.
void AppendTypedCheck(std::string& out, const TypedBalance& balance) {
    if (!balance.check || !HasTypedCoefficients(balance.reaction)) return;
    const TypedCheck& check = *balance.check;
    const bool right = check.verdict == CheckVerdict::kCorrect;
    out += "<p class=\"check ";
    out += right ? "right" : "off";
    out += "\" data-verdict=\"";
    out += CheckVerdictCode(check.verdict);
    out += "\">";
    out += right ? "✓ " : "✗ ";
    AppendEscaped(out, CheckSentence(balance, check));
    out += ". Правильный ответ:</p>";
}

void AppendTextbookNotes(std::string& out, const TypedBalance& balance) {
    const Reaction& reaction = balance.reaction;
    const std::optional<AnswerHeat> heat =
        balance.check ? HeatForAnswer(reaction, *balance.check) : std::nullopt;
    if (reaction.conditions.empty() && !heat) return;
    out += "<ul class=\"textbook\">";
    if (!reaction.conditions.empty()) {
        out += "<li>Условия: ";
        for (std::size_t i = 0; i < reaction.conditions.size(); ++i) {
            if (i > 0) out += ", ";
            out += "<span class=\"condition\">";
            AppendEscaped(out, reaction.conditions[i]);
            out += "</span>";
        }
        out += "</li>";
    }
    if (heat) {
        out += "<li class=\"heat\">Тепловой эффект: <strong>";
        AppendEscaped(out, heat->value);
        out += "</strong> ";
        if (heat->for_answer) {
            out += "— для уравнения с этими коэффициентами";
            // When the value was restated for the answer, the heat as typed is shown beside it
            // with its own equation.
            if (heat->value != heat->as_typed) {
                out += " (написано ";
                AppendEscaped(out, heat->as_typed);
                out += " для ";
                AppendEscaped(out, TypedEquation(reaction));
                out += ")";
            }
        } else {
            // Not a multiple of the answer: the heat stays with the equation it was written for.
            out += "— для уравнения, как оно написано: ";
            AppendEscaped(out, TypedEquation(reaction));
        }
        out += "</li>";
    }
    out += "</ul>";
}

}  // namespace zentavir::balancer
