/*
 * Writes the worked solution under a balanced equation as HTML: oxidation states, electron
 * balance, half-reactions, molar masses and the calculation from given quantities. AppendSolution
 * decides what can be shown and calls one helper per section in page order, each appending to the
 * same output string. The helpers read the reaction, its coefficients and the explanation side by
 * side, so index j must mean the same species in all three. StatesOver is the one piece with state
 * of its own: it hands out states symbol by symbol while a formula is being written. Formulas
 * elsewhere are rendered from their plain text by AppendFormulaText.
 */
#include "pages/explanation_html.h"

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "balancer/explain/amounts.h"
#include "balancer/explain/given_quantity.h"
#include "balancer/explain/rational_text.h"
#include "balancer/reaction/elements.h"
#include "pages/answer_page.h"
#include "pages/page_parts.h"

namespace zentavir::balancer {
namespace {

using namespace explain;

// The true minus takes several bytes in UTF-8, so it is kept as a string and replaces a hyphen by
// string replacement, not by assigning a character.
constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kSpacedMinus = " \u2212 ";

// A state as written over a symbol: "+7", "−2", "0", "+8/3", with a true minus sign.
std::string StateMarkup(const Fraction& state) {
    std::string text = StateText(state);
    if (!text.empty() && text[0] == '-') text.replace(0, 1, kMinus);
    return text;
}

// The states to write over each occurrence of each element of a species, in the order the
// formula writes them: an element the formula shows in groups of different states (N in NH4NO3,
// Fe in FeO*Fe2O3) gets each group's state where it occurs as often as it has groups; any other
// its state, the average where atoms differ, or "?" where the rules leave it open.
class StatesOver {
  public:
    // Only a reference is kept, so the states must outlive this object.
    explicit StatesOver(const SpeciesStates& states) : states_(states) {}
    // Call once for each symbol written, from left to right, after Count has seen the whole
    // formula. In NH4NO3 nitrogen occurs twice and has two groups: the first call finds seen = 0
    // and gives the state of groups[0], the second finds seen = 1 and gives that of groups[1].
    std::string Next(int element) {
        for (const ElementState& state : states_.elements) {
            if (state.element != element) continue;
            const std::size_t seen = Tally(seen_, element)++;
            if (!state.state) return "?";
            // Groups can be matched to symbols only when there are equally many of both. With
            // three occurrences and two groups there is no telling which belongs where, so all
            // three get the common state.
            if (!state.groups.empty() && seen < state.groups.size() &&
                Occurrences(element) == state.groups.size()) {
                return StateMarkup(state.groups[seen].state);
            }
            return StateMarkup(*state.state);
        }
        return "?";
    }
    // Counts symbols as written, not atoms: unit counts are ignored, so in (NH4)2SO4 nitrogen,
    // hydrogen, sulfur and oxygen each count once. Tallies add up, so a second call for the same
    // formula would double them and switch off the states by group.
    void Count(const std::vector<Part>& parts) {
        for (const Part& part : parts) {
            for (const Unit& unit : part.units) {
                // Element 0 marks a bracketed group, whose contents are a list of parts again.
                if (unit.element == 0) {
                    Count(unit.group);
                } else {
                    ++Tally(occurrences_, unit.element);
                }
            }
        }
    }

  private:
    // A species holds a few elements: a list searched from the start beats a tree.
    using Tallies = std::vector<std::pair<int, std::size_t>>;
    // Finds the tally of an element, adding a zero one if it is new. The reference points into the
    // vector and may dangle after the next addition, so use it at once.
    static std::size_t& Tally(Tallies& tallies, int element) {
        for (auto& [e, n] : tallies) {
            if (e == element) return n;
        }
        return tallies.emplace_back(element, 0).second;
    }
    std::size_t Occurrences(int element) { return Tally(occurrences_, element); }
    const SpeciesStates& states_;
    Tallies seen_;
    Tallies occurrences_;
};

void AppendSubscript(std::string& out, std::uint32_t count) {
    out += "<sub>";
    AppendDigits(out, count);
    out += "</sub>";
}

// Walks the formula in the order Count does and asks for one state per symbol; changing the order
// or skipping a symbol would shift the states of the later ones. At the top level, parts after the
// first follow a middle dot with their count in front, as in ·5H2O, while inside a group a part's
// count is a subscript.
void AppendUnitsWithStates(std::string& out, const std::vector<Part>& parts, StatesOver& over,
                           bool top) {
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        if (top && p > 0) out += "\u00b7";
        if (top && p > 0 && part.count != 1) out += std::to_string(part.count);
        for (const Unit& unit : part.units) {
            if (unit.element == 0) {
                out += "(";
                AppendUnitsWithStates(out, unit.group, over, false);
                out += ")";
            } else {
                out += "<ruby>";
                out += ElementSymbol(unit.element);
                out += "<rt>";
                out += over.Next(unit.element);
                out += "</rt></ruby>";
            }
            if (unit.count != 1) AppendSubscript(out, unit.count);
        }
        if (!top && part.count != 1) AppendSubscript(out, part.count);
    }
}

// Writes size before sign and leaves out a size of 1: 2 gives "2+", -1 gives "−", -2 gives "2−".
void AppendCharge(std::string& out, long charge) {
    if (charge == 0) return;
    out += "<sup>";
    const long size = charge > 0 ? charge : -charge;
    if (size != 1) out += std::to_string(size);
    out += charge > 0 ? "+" : std::string(kMinus);
    out += "</sup>";
}

// The equation with each symbol's state over it, as a textbook writes it.
void AppendEquationWithStates(std::string& out, const TypedBalance& balance,
                              const Explanation& explanation) {
    const Reaction& reaction = balance.reaction;
    out += "<p class=\"oxidation\">";
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& species = reaction.species[j];
        // The equals sign goes where the side changes from one species to the next, which relies
        // on the species of each side standing together. The no-break space before the sign lets a
        // line break only after it.
        if (j > 0) out += species.side != reaction.species[j - 1].side ? "\u00a0= " : "\u00a0+ ";
        out += "<span class=\"term\">";
        const mpz_class& coefficient = balance.balanced.coefficients[j];
        if (coefficient != 1) {
            out += "<span class=\"coefficient\">";
            AppendCoefficient(out, coefficient);
            out += "</span>";
        }
        // An empty formula is the electron: it has no symbols to put states over, and its sign
        // comes from AppendCharge below.
        if (species.formula.empty()) {
            out += "e";
        } else {
            // A fresh object for each species, since the tallies of one formula must not carry
            // over to the next; Count has to run before the first symbol is written.
            StatesOver over(explanation.species[j].states);
            over.Count(species.formula);
            AppendUnitsWithStates(out, species.formula, over, true);
        }
        AppendCharge(out, species.charge);
        out += "</span>";
    }
    out += "</p>";
}

// "2Cl" with the state over the symbol.
void AppendAtoms(std::string& out, const Whole& atoms, int element, const Fraction& state) {
    if (atoms != 1) out += atoms.get_str();
    out += "<ruby>";
    out += ElementSymbol(element);
    out += "<rt>";
    out += StateMarkup(state);
    out += "</rt></ruby>";
}

// A plain formula as HTML: digits as subscripts, a charge in braces as a superscript:
// "MnO4{-}" → MnO<sub>4</sub><sup>−</sup>.
void AppendFormulaText(std::string& out, std::string_view formula) {
    std::size_t at = 0;
    // Each branch moves at forward by at least one character, which is what ends the loop.
    while (at < formula.size()) {
        const char c = formula[at];
        if (c == '{') {
            const std::size_t end = formula.find('}', at);
            // In "SO4{2-}" the brace is at 3 and its end at 6, so the two characters from 4 on,
            // "2-", are the charge. Without a closing brace the rest of the text is taken.
            std::string charge(formula.substr(
                at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
            if (!charge.empty() && charge.back() == '-')
                charge.replace(charge.size() - 1, 1, kMinus);
            out += "<sup>";
            AppendEscaped(out, charge);
            out += "</sup>";
            at = end == std::string_view::npos ? formula.size() : end + 1;
        } else if (c >= '0' && c <= '9' && at > 0) {
            // A digit at the very start follows no symbol, so it is no subscript and falls to the
            // last branch.
            out += "<sub>";
            while (at < formula.size() && formula[at] >= '0' && formula[at] <= '9') {
                out += formula[at++];
            }
            out += "</sub>";
        } else {
            // Letters, brackets and the like up to the next charge or count, in one piece.
            std::size_t end = at + 1;
            // The search starts one past the current character, so a leading digit is consumed as
            // text and not met again.
            while (end < formula.size() && formula[end] != '{' &&
                   !(formula[end] >= '0' && formula[end] <= '9')) {
                ++end;
            }
            AppendEscaped(out, formula.substr(at, end - at));
            at = end;
        }
    }
}

void AppendSpeciesName(std::string& out, const Species& species) {
    AppendFormulaText(out, PlainSpecies(species));
}

// Writes one side of a row, before the electrons move or after. A side with a simple substance
// must have at least one term, since its state is read from the first.
void AppendRowSide(std::string& out, const BalanceRow& row, bool from) {
    const std::string& simple = from ? row.simple_from : row.simple_to;
    if (!simple.empty()) {
        // A simple substance: its formula, the state over its first symbol.
        out += "<ruby>";
        AppendFormulaText(out, simple);
        out += "<rt>";
        out += StateMarkup(from ? row.terms[0].from : row.terms[0].to);
        out += "</rt></ruby>";
        return;
    }
    for (std::size_t t = 0; t < row.terms.size(); ++t) {
        if (t > 0) out += " + ";
        const BalanceTerm& term = row.terms[t];
        AppendAtoms(out, term.atoms, term.element, from ? term.from : term.to);
    }
}

void AppendElectronBalance(std::string& out, const Reaction& reaction,
                           const ElectronBalance& balance) {
    out += "<h3>Электронный баланс</h3><div class=\"scroll\"><table class=\"notebook\">";
    for (std::size_t r = 0; r < balance.rows.size(); ++r) {
        const BalanceRow& row = balance.rows[r];
        out += "<tr><td class=\"half\">";
        AppendRowSide(out, row, true);
        // The electron count carries no sign of its own: oxidation subtracts electrons on the
        // left, as in 2Cl − 2e → Cl2, and reduction adds them.
        out += row.oxidation ? kSpacedMinus : " + ";
        out += row.electrons.get_str();
        out += "e \u2192 ";
        AppendRowSide(out, row, false);
        out += "</td>";
        // The common multiple is one cell spanning all rows, so only the first row writes it;
        // repeating it would push the later cells out of their columns. For rows of 5 and 2
        // electrons it is 10, beside multipliers 2 and 5.
        if (r == 0) {
            out += "<td class=\"bar lcm\" rowspan=\"";
            AppendDigits(out, balance.rows.size());
            out += "\">";
            out += balance.common_multiple.get_str();
            out += "</td>";
        }
        out += "<td class=\"bar\">";
        out += row.multiplier.get_str();
        out += "</td><td class=\"role\">";
        out += row.oxidation ? "окисление" : "восстановление";
        out += "</td></tr>";
    }
    out += "</table></div>";
    out += "<p>Окислитель: ";
    for (std::size_t k = 0; k < balance.oxidizing_agents.size(); ++k) {
        if (k > 0) out += ", ";
        // The agents are kept as indices into the species of the reaction, not as names.
        AppendSpeciesName(out, reaction.species[balance.oxidizing_agents[k]]);
    }
    out += "; восстановитель: ";
    for (std::size_t k = 0; k < balance.reducing_agents.size(); ++k) {
        if (k > 0) out += ", ";
        AppendSpeciesName(out, reaction.species[balance.reducing_agents[k]]);
    }
    out += ".</p><p>";
    // Each case writes only the beginning of a sentence, which the line after the switch completes
    // with the number of electrons. A new kind needs its own case, or the paragraph would start
    // with a semicolon.
    switch (balance.kind) {
        case RedoxKind::kIntermolecular:
            out += "Межмолекулярная окислительно-восстановительная реакция";
            break;
        case RedoxKind::kIntramolecular:
            out += "Внутримолекулярная окислительно-восстановительная реакция";
            break;
        case RedoxKind::kDisproportionation:
            out += "Реакция диспропорционирования";
            break;
        case RedoxKind::kComproportionation:
            out += "Реакция конпропорционирования";
            break;
        case RedoxKind::kHalfReaction:
            out += "Полуреакция, записанная с электронами";
            break;
    }
    out += "; уравнение передаёт ";
    out += balance.electrons.get_str();
    out += " e.</p>";
}

void AppendHalfTerms(std::string& out, const std::vector<HalfTerm>& terms) {
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k > 0) out += " + ";
        if (terms[k].coefficient != 1) out += terms[k].coefficient.get_str();
        // A term names its species by plain formula text rather than by index, so half-reactions
        // may contain species the equation itself does not list.
        AppendFormulaText(out, terms[k].species);
    }
}

void AppendHalfReactions(std::string& out, const HalfReactions& halves) {
    out += halves.medium == Medium::kAcid ? "<h3>Полуреакции (кислая среда)</h3>"
                                          : "<h3>Полуреакции (щелочная среда)</h3>";
    out += "<div class=\"scroll\"><table class=\"notebook\">";
    for (const HalfReaction& half : halves.reactions) {
        out += "<tr><td class=\"half\">";
        AppendHalfTerms(out, half.left);
        // Here the sign is part of the number, unlike in the electron balance: -5 becomes " − "
        // followed by its absolute value, giving " − 5e = ".
        out += sgn(half.electrons) < 0 ? kSpacedMinus : " + ";
        out += abs(half.electrons).get_str();
        out += "e = ";
        AppendHalfTerms(out, half.right);
        out += "</td><td class=\"bar\">";
        out += half.multiplier.get_str();
        out += "</td></tr>";
    }
    out += "</table></div>";
}

void AppendMasses(std::string& out, const Reaction& reaction, const Explanation& explanation) {
    out += "<h3>Молярные массы</h3><ul class=\"masses\">";
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        // Skipping by continue keeps j in step with explanation.species.
        if (reaction.species[j].formula.empty()) continue;  // the electron
        out += "<li>M(";
        AppendSpeciesName(out, reaction.species[j]);
        out += ") = ";
        out += DecimalText(explanation.species[j].molar_mass.grams_per_mole);
        out += " г/моль</li>";
    }
    out += "</ul><p>Масса исходных веществ ";
    out += DecimalText(explanation.mass_balance.left);
    out += " г, продуктов ";
    out += DecimalText(explanation.mass_balance.right);
    out += " г: ";
    // The verdict comes from the comparison of the masses themselves, not of the decimal texts
    // printed above.
    out += explanation.mass_balance.Equal() ? "поровну." : "не поровну.";
    out += "</p>";
}

void AppendAmountsForm(std::string& out, std::string_view typed,
                       const std::vector<std::string>& given) {
    // The form sends the reaction along in a hidden field, because the page is built anew from the
    // query: without it the quantities would arrive with nothing to apply them to.
    out +=
        "<h3 id=\"amounts\">Расчёт по уравнению</h3>"
        "<form class=\"amounts\" method=\"get\" action=\"/#amounts\">"
        "<input type=\"hidden\" name=\"reaction\" value=\"";
    // Typed text stands inside an attribute value here, as the quantities do below, so it has to
    // be escaped.
    AppendEscaped(out, typed);
    out +=
        "\"><label for=\"given1\">Дано: вещество, двоеточие, масса в граммах (g) или "
        "количество в моль (mol); второе — для двух исходных веществ</label>"
        "<div class=\"row\">";
    // Both inputs share the name "given", so they arrive as one list, in this order; only their
    // ids differ. Values already sent are filled in again, and a missing second one leaves its
    // field blank.
    for (int k = 0; k < 2; ++k) {
        out += "<input id=\"given" + std::to_string(k + 1) +
               "\" name=\"given\" autocomplete=\"off\" spellcheck=\"false\" placeholder=\"";
        out += k == 0 ? "KMnO4:15.8g" : "HCl:0.5mol";
        out += "\" value=\"";
        if (static_cast<std::size_t>(k) < given.size()) AppendEscaped(out, given[k]);
        out += "\">";
    }
    out += "<button type=\"submit\">Рассчитать</button></div></form>";
}

void AppendAmounts(std::string& out, const TypedBalance& balance,
                   const std::vector<std::string>& given) {
    if (given.empty()) return;
    const Reaction& reaction = balance.reaction;
    AmountsResult result;
    // Reading and calculating both finish before any of the table is written, so a failure leaves
    // a message and not half a table. One unusable quantity fails the whole calculation.
    try {
        std::vector<GivenQuantity> quantities;
        for (const std::string& text : given) quantities.push_back(ReadGiven(reaction, text));
        result = Amounts(reaction, balance.balanced.coefficients, quantities);
    } catch (const AmountsError& error) {
        out += "<p class=\"refused\" role=\"alert\">Рассчитать не удалось: ";
        AppendEscaped(out, error.what());
        out += ".</p>";
        return;
    }
    out +=
        "<div class=\"scroll\"><table class=\"amounts\"><tr><th>Вещество</th><th>n, моль</th>"
        "<th>m, г</th></tr>";
    for (std::size_t j = 0; j < result.species.size(); ++j) {
        const SpeciesAmount& amount = result.species[j];
        out += amount.given ? "<tr class=\"given\"><td>" : "<tr><td>";
        AppendSpeciesName(out, reaction.species[j]);
        // Electrons get an amount in moles but a dash for the mass.
        out +=
            "</td><td>" + DecimalText(amount.moles, 4) + "</td><td>" +
            (reaction.species[j].formula.empty() ? std::string("—") : DecimalText(amount.grams)) +
            "</td></tr>";
    }
    out += "</table></div>";
    if (result.limiting) {
        out += "<p>В недостатке ";
        AppendSpeciesName(out, reaction.species[*result.limiting]);
        out += ": расчёт ведут по нему.";
        // Names what is left of a given species that was not used up. With 2 mol of H2 and 2 mol
        // of O2 in 2H2+O2=2H2O, hydrogen limits and 1 mol of O2 remains; species that were not
        // given or have no excess are passed over.
        for (std::size_t j = 0; j < result.species.size(); ++j) {
            if (!result.species[j].given || sgn(result.species[j].excess_moles) == 0) continue;
            out += " Остаётся в избытке ";
            AppendSpeciesName(out, reaction.species[j]);
            out += ": " + DecimalText(result.species[j].excess_moles, 4) + " моль, " +
                   DecimalText(result.species[j].excess_grams) + " г.";
        }
        out += "</p>";
    }
}

}  // namespace

void AppendSolution(std::string& out, std::string_view typed, const TypedBalance& balance,
                    const std::vector<std::string>& given) {
    if (balance.explanation_state == ExplanationState::kNotWanted) return;
    out +=
        "<section class=\"solution\" aria-labelledby=\"solution\"><h2 id=\"solution\">Решение</h2>";
    // The section is already open here, so this early return has to close it itself. Testing the
    // explanation too guards the dereference below.
    if (balance.explanation_state == ExplanationState::kOutOfTime || !balance.explanation) {
        out +=
            "<p class=\"note\">На решение не хватило времени, отведённого запросу: уравнение "
            "верно, но решение не показано.</p></section>\n";
        return;
    }
    const Explanation& explanation = *balance.explanation;
    const Reaction& reaction = balance.reaction;
    out += "<h3>Степени окисления</h3>";
    AppendEquationWithStates(out, balance, explanation);
    switch (explanation.verdict) {
        case RedoxVerdict::kNotRedox:
            out +=
                "<p>Степени окисления не меняются: реакция не окислительно-восстановительная.</p>";
            break;
        case RedoxVerdict::kUndetermined: {
            out += "<p>Степени окисления в ";
            // The index cannot tell whether a comma is due, because determined species are
            // skipped: the first one listed may well stand at j = 2.
            bool first = true;
            for (std::size_t j = 0; j < explanation.species.size(); ++j) {
                if (explanation.species[j].states.Determined()) continue;
                if (!first) out += ", ";
                first = false;
                AppendSpeciesName(out, reaction.species[j]);
            }
            out += " правила не определяют (знак «?»): электронный баланс не составлен.</p>";
            break;
        }
        case RedoxVerdict::kRedox:
            // A redox verdict must come with the electron balance filled in, as it is dereferenced
            // unchecked; the half-reactions are optional and tested.
            AppendElectronBalance(out, reaction, *explanation.redox);
            if (explanation.half_reactions) AppendHalfReactions(out, *explanation.half_reactions);
            break;
    }
    // Masses and amounts do not depend on oxidation states, so they follow whatever the verdict.
    // The form comes before its results, which puts an error message right under the values that
    // caused it.
    AppendMasses(out, reaction, explanation);
    AppendAmountsForm(out, typed, given);
    AppendAmounts(out, balance, given);
    out += "</section>\n";
}

}  // namespace zentavir::balancer
