#include "pages/explanation_json.h"

#include <gmpxx.h>

#include <cstdlib>
#include <string>

#include "balancer/explain/amounts.h"
#include "balancer/explain/balance_text.h"
#include "balancer/explain/given_quantity.h"
#include "balancer/explain/molar_mass.h"
#include "balancer/explain/rational_text.h"
#include "balancer/reaction/elements.h"
#include "pages/answer_page.h"

namespace zentavir::balancer {
namespace {

using nlohmann::json;
using namespace explain;

// A quantity rounded to `digits` decimals, as a JSON number: the double nearest the decimal
// text, which the JSON writer gives back as that text (it writes the shortest that reads back).
json Decimal(const mpq_class& value, int digits = 3) {
    return std::strtod(DecimalText(value, digits).c_str(), nullptr);
}

// A whole number as a JSON integer where it fits 64 bits; anything else (a fraction, a number
// past 64 bits) as its exact text, "12/5".
json Exact(const mpq_class& value) {
    if (value.get_den() == 1 && value.get_num().fits_slong_p()) return value.get_num().get_si();
    return value.get_str();
}

std::string FormulaOf(const Species& species) {
    std::string formula;
    AppendPlainSpecies(formula, species);
    return formula;
}

std::string Symbol(int element) { return std::string(ElementSymbol(element)); }

void AddSpecies(json& species, const SpeciesExplanation& explained) {
    species["molar_mass"] = Decimal(explained.molar_mass.grams_per_mole);
    json states = json::object();
    json groups = json::object();
    for (const ElementState& element : explained.states.elements) {
        states[Symbol(element.element)] =
            element.state ? json(StateText(*element.state)) : json(nullptr);
        if (element.groups.empty()) continue;
        json each = json::array();
        for (const GroupState& group : element.groups) {
            each.push_back({{"group", group.group},
                            {"atoms", group.atoms.get_str()},
                            {"state", StateText(group.state)}});
        }
        groups[Symbol(element.element)] = std::move(each);
    }
    species["oxidation_states"] = std::move(states);
    if (!groups.empty()) species["oxidation_states_by_group"] = std::move(groups);
}

json Changes(const Reaction& reaction, const std::vector<StateChange>& changes) {
    json out = json::array();
    for (const StateChange& change : changes) {
        json to = json::array();
        for (const std::size_t j : change.to_species) to.push_back(FormulaOf(reaction.species[j]));
        json item = {{"element", Symbol(change.element)},
                     {"from", StateText(change.from)},
                     {"to", StateText(change.to)},
                     {"atoms", change.atoms.get_str()},
                     {"species", FormulaOf(reaction.species[change.from_species])},
                     {"to_species", std::move(to)}};
        if (!change.from_group.empty()) item["group"] = change.from_group;
        out.push_back(std::move(item));
    }
    return out;
}

json Names(const Reaction& reaction, const std::vector<std::size_t>& which) {
    json names = json::array();
    for (const std::size_t j : which) names.push_back(FormulaOf(reaction.species[j]));
    return names;
}

json RedoxJson(const Reaction& reaction, const Explanation& explanation) {
    const ElectronBalance& balance = *explanation.redox;
    json rows = json::array();
    for (const BalanceRow& row : balance.rows) {
        rows.push_back({{"text", BalanceRowText(row)},
                        {"oxidation", row.oxidation},
                        {"species", FormulaOf(reaction.species[row.species])},
                        {"electrons", Exact(row.electrons)},
                        {"multiplier", row.multiplier.get_str()}});
    }
    json halves = json::array();
    json medium = nullptr;
    if (explanation.half_reactions) {
        medium = explanation.half_reactions->medium == Medium::kAcid ? "acid" : "base";
        for (const HalfReaction& half : explanation.half_reactions->reactions) {
            halves.push_back({{"equation", HalfReactionText(half)},
                              {"oxidation", half.oxidation},
                              {"electrons", Exact(half.electrons)},
                              {"multiplier", half.multiplier.get_str()}});
        }
    }
    return {{"electrons", Exact(balance.electrons)},
            {"common_multiple", Exact(balance.common_multiple)},
            {"oxidized", Changes(reaction, balance.oxidized)},
            {"reduced", Changes(reaction, balance.reduced)},
            {"oxidizing_agents", Names(reaction, balance.oxidizing_agents)},
            {"reducing_agents", Names(reaction, balance.reducing_agents)},
            {"kind", KindName(balance.kind)},
            {"balance", std::move(rows)},
            {"medium", std::move(medium)},
            {"half_reactions", std::move(halves)}};
}

std::string_view VerdictName(RedoxVerdict verdict) {
    switch (verdict) {
        case RedoxVerdict::kRedox:
            return "redox";
        case RedoxVerdict::kNotRedox:
            return "not-redox";
        case RedoxVerdict::kUndetermined:
            return "undetermined";
    }
    return "undetermined";
}

}  // namespace

void AddExplanationJson(json& body, const TypedBalance& balance) {
    if (balance.explanation_state == ExplanationState::kNotWanted) return;
    if (balance.explanation_state == ExplanationState::kOutOfTime || !balance.explanation) {
        body["explanation"] = {
            {"verdict", "out-of-time"},
            {"notebook", nullptr},
            {"note",
             "на объяснение не хватило времени, отведённого запросу: уравнение верно, "
             "решение не показано"}};
        return;
    }
    const Explanation& explanation = *balance.explanation;
    const Reaction& reaction = balance.reaction;
    json& species = body["species"];
    for (std::size_t j = 0; j < explanation.species.size() && j < species.size(); ++j) {
        AddSpecies(species[j], explanation.species[j]);
    }
    body["redox"] = explanation.redox ? RedoxJson(reaction, explanation) : json(nullptr);
    body["explanation"] = {{"verdict", VerdictName(explanation.verdict)},
                           {"notebook", ElectronBalanceText(reaction, explanation)},
                           {"mass_balance",
                            {{"left", Decimal(explanation.mass_balance.left)},
                             {"right", Decimal(explanation.mass_balance.right)}}}};
}

json AmountsJson(const TypedBalance& balance, const std::vector<std::string>& given) {
    const Reaction& reaction = balance.reaction;
    std::vector<GivenQuantity> quantities;
    for (const std::string& text : given) quantities.push_back(ReadGiven(reaction, text));
    const AmountsResult result = Amounts(reaction, balance.balanced.coefficients, quantities);
    json species = json::array();
    for (std::size_t j = 0; j < result.species.size(); ++j) {
        const SpeciesAmount& amount = result.species[j];
        json item = {{"formula", FormulaOf(reaction.species[j])},
                     {"moles", Decimal(amount.moles, 4)},
                     {"grams", Decimal(amount.grams)},
                     {"given", amount.given}};
        if (amount.given && sgn(amount.excess_moles) != 0) {
            item["excess_moles"] = Decimal(amount.excess_moles, 4);
            item["excess_grams"] = Decimal(amount.excess_grams);
        }
        species.push_back(std::move(item));
    }
    return {{"given", given},
            {"extent", Decimal(result.extent, 4)},
            {"limiting",
             result.limiting ? json(FormulaOf(reaction.species[*result.limiting])) : json(nullptr)},
            {"species", std::move(species)}};
}

}  // namespace zentavir::balancer
