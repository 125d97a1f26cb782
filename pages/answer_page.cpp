#include "pages/answer_page.h"

#include <optional>
#include <utility>
#include <variant>

#include "balancer/reaction/elements.h"
#include "balancer/typed_balance.h"
#include "pages/html_text.h"
#include "pages/page_parts.h"
#include "pages/typed_notation.h"

namespace zentavir::balancer {
namespace {

// The tool reads an answer page without parsing it: it refuses any page holding "Warning" or
// "error", cuts from "Balanced equation" and from the "<br>" after it by lengths that come from
// the position of "balanced big", and rebuilds the signs from the characters next to them. So a
// balanced page never holds those two words (not in styles or attributes either); the equation
// sits alone between two "<br>" in lower-case markup; and "balanced big" follows in a class name
// with lower-case words after it, because the second cut runs on past the marker by the length
// of what stands between "Balanced equation" and the "<br>". The two words are hidden from
// readers, who see the page in Russian.

void AppendSub(std::string& out, std::uint32_t count) {
    if (count == 1) return;
    out += "<sub>";
    AppendDigits(out, count);
    out += "</sub>";
}

// A page's head with its title, written once: the page only ever has these two.
const std::string& Head(bool balanced) {
    static const std::string kBalanced = [] {
        std::string out;
        AppendHead(out, "Зентавир: уравнено");
        return out;
    }();
    static const std::string kRefused = [] {
        std::string out;
        AppendHead(out, "Зентавир: не уравнено");
        return out;
    }();
    return balanced ? kBalanced : kRefused;
}

// Writes `parts` with `count` as each kind of notation writes a count.
template <class WriteCount>
void AppendParts(std::string& out, const std::vector<Part>& parts, WriteCount write_count) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Hydrate and adduct parts after the first become groups: CuSO4*5H2O is CuSO4(H2O)5.
        if (i > 0) out += '(';
        for (const Unit& unit : parts[i].units) {
            if (unit.element == 0) {
                out += '(';
                AppendParts(out, unit.group, write_count);
                out += ')';
            } else {
                out += ElementSymbol(unit.element);
            }
            write_count(out, unit.count);
        }
        if (i > 0) {
            out += ')';
            write_count(out, parts[i].count);
        }
    }
}

}  // namespace

void AppendEquationMarkup(std::string& out, const Reaction& reaction, const Balanced& balanced) {
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        if (j > 0) {
            const bool arrow = reaction.species[j].side != reaction.species[j - 1].side;
            // The empty <wbr> lets the tool see every sign: its ">" stands two places before
            // the sign, also after a formula ending in ")" or a lone one-letter formula.
            out += arrow ? "<wbr> = " : "<wbr> + ";
        }
        if (balanced.coefficients[j] != 1) {
            AppendCoefficient(out, balanced.coefficients[j]);
            out += ' ';
        }
        AppendParts(out, reaction.species[j].formula, AppendSub);
    }
}

std::string EquationMarkup(const Reaction& reaction, const Balanced& balanced) {
    std::string out;
    AppendEquationMarkup(out, reaction, balanced);
    return out;
}

void AppendReadableEquationMarkup(std::string& out, const Reaction& reaction,
                                  const std::vector<mpz_class>& coefficients) {
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& species = reaction.species[j];
        // The sign keeps to the term before it, so that a line never begins with one.
        if (j > 0) out += species.side != reaction.species[j - 1].side ? "\u00a0= " : "\u00a0+ ";
        out += "<span class=\"term\">";
        if (coefficients[j] != 1) {
            out += "<span class=\"coefficient\">";
            AppendCoefficient(out, coefficients[j]);
            out += "</span>";
        }
        AppendTypedFormulaMarkup(out, species);
        if (species.charge != 0) {
            out += "<sup>";
            const long size = species.charge > 0 ? species.charge : -species.charge;
            if (size != 1) AppendDigits(out, static_cast<unsigned long>(size));
            out += species.charge > 0 ? "+" : "\u2212";
            out += "</sup>";
        }
        if (!species.marks.empty()) {
            out += "<span class=\"mark\">";
            AppendHtmlText(out, species.marks);
            out += "</span>";
        }
        out += "</span>";
    }
}

std::string ReadableEquationMarkup(const Reaction& reaction,
                                   const std::vector<mpz_class>& coefficients) {
    std::string out;
    AppendReadableEquationMarkup(out, reaction, coefficients);
    return out;
}

std::string BalancedPage(const Reaction& reaction, const Balanced& balanced,
                         std::string_view typed) {
    std::string out;
    out.reserve(2048);
    out += Head(true);
    AppendForm(out, typed);
    out += "<section class=\"answer\"><span hidden>Balanced equation:</span><br>";
    AppendEquationMarkup(out, reaction, balanced);
    out +=
        "<br><span class=\"balanced big\">проверено по атомам: каждого элемента поровну в "
        "обеих частях</span></section>\n";
    AppendTail(out);
    return out;
}

// The completions of the medium, in the paragraph that says why: the tool (and the command line)
// shows that one line of the refused page, so each completed equation is written out there.
void AppendCompletionsSentence(std::string& out, const std::vector<Completion>& completions) {
    if (completions.empty()) return;
    out += " Дополненная средой, реакция уравнивается: ";
    for (std::size_t i = 0; i < completions.size(); ++i) {
        if (i > 0) out += "; ";
        AppendEscaped(out, MediumName(completions[i].medium));
        out += " — ";
        AppendEscaped(out, completions[i].equation);
    }
    out += '.';
}

std::string RefusalPage(const Refusal& refusal, std::string_view typed) {
    std::string out;
    out.reserve(2048);
    out += Head(false);
    AppendForm(out, typed, "why");
    out += "<section class=\"answer refused\"><p id=\"why\"><span hidden>error: </span>";
    out += "Уравнять не удалось: ";
    AppendReasonSentence(out, refusal.reason);
    AppendCompletionsSentence(out, refusal.completions);
    out += "</p>";
    AppendHint(out, refusal);
    out += "</section>\n";
    AppendTail(out);
    return out;
}

namespace {

// The tool shows formulas in capitals, small letters, digits and parentheses only. The balance
// itself, charges and all, is the link to the web page, so that what the tool can show of the
// page (a command line prints the hint) still gives the answer.
std::optional<Refusal> ToolCannotShow(const TypedBalance& balance) {
    const Reaction& reaction = balance.reaction;
    std::string charged;
    for (const Species& species : reaction.species) {
        if (species.charge == 0) continue;
        if (!charged.empty()) charged += ", ";
        charged += species.formula.empty() ? "e" : species.written;
    }
    if (charged.empty()) return std::nullopt;
    return Refusal{.kind = RefusalKind::kChargesOnWebPage,
                   .reason = "заряды (" + charged +
                             ") программа показать не может: ионы и электроны с зарядами "
                             "показывает веб-страница сервиса",
                   .species = charged,
                   .corrected = PlainEquation(reaction, balance.balanced)};
}

}  // namespace

PageAnswer AnswerPage(std::string_view typed, const OrRefusal<TypedBalance>& answer) {
    if (const auto* refusal = std::get_if<Refusal>(&answer)) {
        return {200, RefusalPage(*refusal, typed), OutcomeOf(*refusal)};
    }
    const TypedBalance& balance = std::get<TypedBalance>(answer);
    if (const auto refusal = ToolCannotShow(balance)) {
        return {200, RefusalPage(*refusal, typed), OutcomeOf(*refusal)};
    }
    return {200, BalancedPage(balance.reaction, balance.balanced, typed),
            BalanceOutcome::kBalanced};
}

std::string AnswerPage(std::string_view reaction_text, BalanceOutcome* outcome) {
    PageAnswer page = AnswerPage(reaction_text, BalanceTyped(reaction_text));
    if (outcome != nullptr) *outcome = *page.outcome;
    return std::move(page.body);
}

std::string StatusPage(std::string_view status_line, std::string_view explanation) {
    std::string out;
    AppendHead(out, "Зентавир");
    out += "<section class=\"answer\"><p>";
    AppendEscaped(out, status_line);
    out += ": ";
    AppendEscaped(out, explanation);
    out += "</p><p><a href=\"/\">На главную</a></p></section>\n";
    AppendTail(out);
    return out;
}

}  // namespace zentavir::balancer
