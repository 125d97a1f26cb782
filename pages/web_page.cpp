/*
 * Builds the service's HTML page by appending pieces in document order to one string: head, form,
 * result section, then a fixed block of examples and notation guide, then the tail. One entry
 * point renders an answer already worked out, as a refusal with its suggested corrections or as a
 * balanced equation with notes and a solution. The other takes raw typed text, spends a budget
 * balancing it and hands the result on to be rendered, or makes the bare page when nothing was
 * typed. Text that comes from a reaction goes through the escaping helpers, while plain appends
 * carry markup, numbers and fixed wording. The only state kept between calls is the fixed block.
 */
#include "pages/web_page.h"

#include <utility>
#include <variant>

#include "balancer/balance_request.h"
#include "balancer/typed_balance.h"
#include "pages/answer_page.h"
#include "pages/check_html.h"
#include "pages/explanation_html.h"
#include "pages/page_parts.h"

namespace zentavir::balancer {
namespace {

// Both views point into string literals, so they stay valid for the whole run. The text is kept
// unescaped here, because each use needs a different encoding.
struct Example {
    std::string_view reaction;
    std::string_view what;
};

// Each reaction is both the visible text and the query of its link, so an entry must be notation
// the balancer reads as it stands.
constexpr Example kExamples[] = {
    {"H2 + O2 = H2O", "горение водорода"},
    {"KMnO4 + HCl = KCl + MnCl2 + Cl2 + H2O", "окислительно-восстановительная"},
    {"Cu + HNO3 = Cu(NO3)2 + NO + H2O", "медь и разбавленная азотная кислота"},
    {"MnO4{-} + Fe{2+} + H{+} = Mn{2+} + Fe{3+} + H2O", "ионное уравнение"},
    {"Cr2O7{2-} + H{+} + e = Cr{3+} + H2O", "полуреакция"},
    {"CuSO4*5H2O = CuSO4 + H2O", "кристаллогидрат"},
    {"Fe + O2 = FeO + Fe2O3", "несколько способов"},
};

void AppendExamples(std::string& out) {
    out +=
        "<section class=\"examples\" aria-labelledby=\"examples\"><h2 "
        "id=\"examples\">Примеры</h2><ul>";
    for (const Example& example : kExamples) {
        out += "<li><a href=\"/?reaction=";
        // The same reaction is encoded twice: percent-encoded for the link, HTML-escaped for
        // display. "H2 + O2" becomes "H2%20%2B%20O2" in the query; a bare "+" there would commonly
        // be read as a space and lose the separator between substances.
        AppendQueryValue(out, example.reaction);
        out += "\">";
        AppendEscaped(out, example.reaction);
        out += "</a> <span class=\"what\">";
        AppendEscaped(out, example.what);
        out += "</span></li>";
    }
    out += "</ul></section>\n";
}

void AppendGuide(std::string& out) {
    // This literal goes out as raw HTML, so an angle bracket meant to be seen has to be an entity,
    // as in "-&gt;".
    out +=
        "<section class=\"guide\" aria-labelledby=\"guide\"><h2 id=\"guide\">Как записывать</h2>"
        "<ul>"
        "<li>Вещества разделяйте знаком <kbd>+</kbd>, части реакции — знаком <kbd>=</kbd> или "
        "стрелкой (<kbd>-&gt;</kbd>, <kbd>→</kbd>, <kbd>⇌</kbd>).</li>"
        "<li>Символы элементов — латиницей, с заглавной буквы: <kbd>NaCl</kbd>, "
        "<kbd>H2SO4</kbd>; русские буквы, похожие на латинские (Н, О, С…), тоже читаются. "
        "Индексы можно писать и так: <kbd>H₂O</kbd>.</li>"
        "<li>Группы — в скобках: <kbd>Ca(OH)2</kbd>, <kbd>K3[Fe(CN)6]</kbd>; кристаллогидраты — "
        "через <kbd>*</kbd> или <kbd>·</kbd>: <kbd>CuSO4*5H2O</kbd>.</li>"
        "<li>Заряд иона — в фигурных скобках или после <kbd>^</kbd>: <kbd>Fe{3+}</kbd>, "
        "<kbd>SO4{2-}</kbd>, <kbd>Fe^3+</kbd>, <kbd>Fe³⁺</kbd>; электрон — <kbd>e</kbd>.</li>"
        "<li>Фазы <kbd>(s)</kbd>, <kbd>(l)</kbd>, <kbd>(g)</kbd>, <kbd>(aq)</kbd> и знаки "
        "<kbd>↑</kbd>, <kbd>↓</kbd> можно оставить: в ответе их нет.</li>"
        "<li>Как в учебнике: стрелки <kbd>--&gt;</kbd>, <kbd>⟶</kbd>, <kbd>⇄</kbd>; пометки "
        "<kbd>(конц.)</kbd>, <kbd>(разб.)</kbd>, <kbd>(р-р)</kbd>, <kbd>(тв.)</kbd>, "
        "<kbd>(г)</kbd>, <kbd>(изб.)</kbd> после формулы; условия на стрелке или рядом: "
        "<kbd>=t°=</kbd>, "
        "<kbd>→(t°)</kbd>, <kbd>=кат.=</kbd>, <kbd>(кат. Pt)</kbd>, <kbd>эл. ток</kbd>; "
        "тепловой эффект после части: <kbd>+ 572 кДж</kbd>, <kbd>−Q</kbd>, "
        "<kbd>ΔH = −286 кДж</kbd>. В расчёт они не входят; условия и тепловой эффект показаны "
        "под ответом.</li>"
        "<li>Коэффициенты писать не нужно. Если они написаны (<kbd>2H2 + O2 = 2H2O</kbd>, "
        "<kbd>H2 + 1/2O2 = H2O</kbd>, <kbd>0,5O2</kbd>), над ответом сказано, верны ли они; "
        "тепловой эффект пересчитан на коэффициенты ответа, если они кратны написанным, иначе "
        "показан для уравнения, как оно написано.</li>"
        "<li>Если реакция не уравнивается как записана, потому что не хватает воды или среды "
        "(<kbd>H{+}</kbd>, <kbd>OH{-}</kbd>), страница предложит дополненные уравнения. "
        "Вещество в обеих частях из обеих убирается, записанное дважды учитывается один "
        "раз.</li>"
        "</ul></section>\n";
}

// The examples and the guide close every web page the same way: made once, copied after.
const std::string& ExamplesAndGuide() {
    // The language runs this initialiser once, even when several threads make their first page
    // together; later calls only return the reference.
    static const std::string kFixed = [] {
        std::string out;
        AppendExamples(out);
        AppendGuide(out);
        return out;
    }();
    return kFixed;
}

// Both equations are written from the same reaction, so each coefficient list has to follow that
// reaction's order of substances.
void AppendBalance(std::string& out, const TypedBalance& answer) {
    const Reaction& reaction = answer.reaction;
    const Balanced& balanced = answer.balanced;
    out += "<p class=\"equation\">";
    AppendReadableEquationMarkup(out, reaction, balanced.coefficients);
    out += "</p>";
    // Fe + O2 = FeO + Fe2O3 has four coefficients to find and two elements to balance, which
    // leaves two independent ways, so the note appears with the number 2. With one way nothing is
    // added.
    if (balanced.ways > 1) {
        out += "<div class=\"ways\"><p>Эта реакция уравнивается ";
        out += std::to_string(balanced.ways);
        out +=
            " независимыми способами. Показан тот, у которого сумма коэффициентов наименьшая."
            "</p>";
        // The number of ways is stated even when there is no second set of coefficients to show.
        if (!balanced.other_way.empty()) {
            out += "<p>Другой независимый способ, например:</p><p class=\"equation other\">";
            AppendReadableEquationMarkup(out, reaction, balanced.other_way);
            out += "</p>";
        }
        out += "</div>";
    }
}

// Each medium that completes a refused reaction, as a link to the completed reaction balanced.
void AppendCompletionLinks(std::string& out, const std::vector<Completion>& completions) {
    // Returns before the opening tag, so that a refusal without completions gets no heading over
    // an empty list.
    if (completions.empty()) return;
    out +=
        "<div class=\"completions\"><p>Как записано, реакция не уравнивается: не хватает "
        "среды. Дополненная, она уравнивается так:</p><ul>";
    for (const Completion& completion : completions) {
        out += "<li><span class=\"medium\">";
        AppendEscaped(out, MediumName(completion.medium));
        out += "</span>: <a href=\"/?reaction=";
        AppendQueryValue(out, completion.equation);
        out += "\">";
        AppendEscaped(out, completion.equation);
        out += "</a></li>";
    }
    out += "</ul></div>";
}

// What the reaction lost before its balance: it is the reduced reaction that is shown balanced.
void AppendReducedNote(std::string& out, const Reduced& reduced) {
    if (!reduced.Any()) return;
    // Joins names with ", " straight into the page, escaping each one; two names come out as "A,
    // B".
    const auto listed = [&](const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) out += ", ";
            AppendEscaped(out, names[i]);
        }
    };
    out += "<p class=\"reduced\">";
    if (!reduced.removed.empty()) {
        listed(reduced.removed);
        // The Russian verb and participle agree with the number of substances: one takes "стоит"
        // and "убрано", several take "стоят" and "убраны".
        out += reduced.removed.size() == 1
                   ? " стоит в обеих частях и не меняется: убрано из обеих."
                   : " стоят в обеих частях и не меняются: убраны из обеих.";
    }
    if (!reduced.merged.empty()) {
        // The space parts the two sentences, so it is needed only when the first was written.
        if (!reduced.removed.empty()) out += ' ';
        listed(reduced.merged);
        out += reduced.merged.size() == 1 ? " записано в одной части дважды: учтено один раз."
                                          : " записаны в одной части дважды: учтены один раз.";
    }
    out += "</p>";
}

}  // namespace

// A refusal is also a page with status 200; what tells it from a balanced reaction is the outcome
// returned beside the body.
PageAnswer WebPage(std::string_view typed, const OrRefusal<TypedBalance>& answer,
                   const std::vector<std::string>& given) {
    std::string out;
    // The fixed examples and guide, and room for an answer with its «Решение».
    out.reserve(ExamplesAndGuide().size() + 12288);
    std::optional<BalanceOutcome> outcome = BalanceOutcome::kBalanced;
    if (const auto* refusal = std::get_if<Refusal>(&answer)) {
        outcome = OutcomeOf(*refusal);
        AppendHead(out, "Не уравнено — Зентавир");
        // This name must equal the id of the paragraph below, or the form's description would
        // point at nothing.
        AppendForm(out, typed, "why");
        out += "<section class=\"result refused\" role=\"status\"><p id=\"why\">";
        out += "Уравнять не удалось: ";
        AppendReasonSentence(out, refusal->reason);
        out += "</p>";
        AppendCompletionLinks(out, refusal->completions);
        AppendHint(out, *refusal);
        out += "</section>\n";
    } else {
        const TypedBalance& balance = std::get<TypedBalance>(answer);
        AppendHead(out, PlainEquation(balance.reaction, balance.balanced) + " — Зентавир");
        AppendForm(out, typed);
        out += "<section class=\"result\" role=\"status\" aria-label=\"Уравнение\">";
        AppendTypedCheck(out, balance);
        AppendBalance(out, balance);
        AppendTextbookNotes(out, balance);
        AppendReducedNote(out, balance.reduced);
        out += "</section>\n";
        // Comes after the closing tag, so the solution stays outside the status region, which
        // assistive technology announces when it changes.
        AppendSolution(out, typed, balance, given);
    }
    out += ExamplesAndGuide();
    AppendTail(out);
    return {200, std::move(out), outcome};
}

std::string WebPage(std::optional<std::string_view> typed, BalanceOutcome* outcome) {
    // Tests presence, not content: an empty string still counts as typed and is balanced like any
    // other.
    if (typed) {
        BalanceRequest request(std::string(*typed), OtherWays::kFind, {}, Explaining::kWanted,
                               Checking::kWhenTyped);
        WorkBudget budget(SearchLimits{}.max_time);
        {
            // The slice lasts only for this block, so it has ended before the page is made.
            const BudgetSlice slice(budget);
            request.Work(budget);
        }
        PageAnswer page = WebPage(*typed, request.outcome());
        // A null pointer means the caller does not want the outcome. The dereference relies on a
        // page for a typed reaction holding one.
        if (outcome != nullptr) *outcome = *page.outcome;
        // The body is a member, not a local variable, so without the move it would be copied.
        return std::move(page.body);
    }
    std::string out;
    out.reserve(8192);
    AppendHead(out, "Зентавир — уравнивание химических реакций");
    AppendForm(out, "");
    // With nothing typed the result section stays in place but empty, and `outcome` is left
    // untouched.
    out += "<section class=\"result\" role=\"status\"></section>\n";
    out += ExamplesAndGuide();
    AppendTail(out);
    return out;
}

}  // namespace zentavir::balancer
