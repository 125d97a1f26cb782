/*
 * Writes the explanation of a balanced reaction as fields of a JSON object that the caller has
 * already opened. Data goes one way: the balance is read and not changed, and each value goes
 * straight into the shared `JsonWriter`, so the order of the statements is the order of the keys
 * in the answer. The helpers in the unnamed namespace write either a bare value, which needs its
 * key written just before, or a whole field with its key. The explanation fields go through one
 * check that an explanation was really made, while the amounts depend only on the reaction, its
 * coefficients and the given quantities.
 */
#include "pages/explanation_json.h"

#include <gmpxx.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "balancer/explain/amounts.h"
#include "balancer/explain/balance_text.h"
#include "balancer/explain/given_quantity.h"
#include "balancer/explain/molar_mass.h"
#include "balancer/explain/rational_text.h"
#include "balancer/reaction/elements.h"
#include "pages/answer_page.h"

namespace zentavir::balancer {
namespace {

using namespace explain;

// The keys of every object are written in byte order, as the API has always given them.

// A quantity rounded to `digits` decimals, as a JSON number: the double nearest the decimal
// text, which the writer gives back as that text (it writes the shortest that reads back).
void Decimal(JsonWriter& json, const Fraction& value, int digits = 3) {
    // The writer drops zeros at the end of the fraction but keeps one digit after the point, so
    // "2.000" goes out as 2.0.
    json.Decimal(DecimalText(value, digits));
}

// The same for the amounts, which are GMP's fractions.
void Decimal(JsonWriter& json, const mpq_class& value, int digits = 3) {
    json.Decimal(DecimalText(value, digits));
}

// A whole number as a JSON integer where it fits 64 bits; anything else (a fraction, a number
// past 64 bits) as its exact text, "12/5".
void Exact(JsonWriter& json, const Fraction& value) {
    // A reader of the API must accept both types under one key: 5 goes out as the number 5, but
    // 12/5 as the string "12/5". `Small()` is tested first, as only then is the numerator taken as
    // a 64-bit integer.
    if (value.Small() && value.IsWhole()) {
        json.Integer(value.SmallNumerator());
    } else {
        json.String(value.get_str());
    }
}

// The elements of a species' states in the order of their symbols, the last of a symbol kept.
std::vector<const ElementState*> BySymbol(const std::vector<ElementState>& elements) {
    // The pointers refer into `elements`, so the caller's vector must outlive the result and stay
    // unchanged while it is used.
    std::vector<const ElementState*> sorted;
    sorted.reserve(elements.size());
    for (const ElementState& element : elements) sorted.push_back(&element);
    // The sort has to be stable: entries of one symbol stay in their given order, which makes the
    // last of a run the last one given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ElementState* a, const ElementState* b) {
                         return ElementSymbol(a->element) < ElementSymbol(b->element);
                     });
    // In place: each one kept moves up over those dropped before it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // An entry is dropped when its right neighbour is the same element. H(+1), O(-2), H(-1)
        // sorts to H(+1), H(-1), O(-2), and H(-1), O(-2) are kept.
        if (i + 1 < sorted.size() && sorted[i + 1]->element == sorted[i]->element) continue;
        sorted[kept++] = sorted[i];
    }
    sorted.resize(kept);
    return sorted;
}

// Expects the list from `BySymbol`: its order gives sorted keys, and its single entry per element
// keeps a key from appearing twice in the object.
void StatesField(JsonWriter& json, const std::vector<const ElementState*>& elements) {
    json.Key("oxidation_states").BeginObject();
    for (const ElementState* element : elements) {
        json.Key(ElementSymbol(element->element));
        // An element without a state keeps its key with null, so a reader can tell it from an
        // element that is not in the formula.
        if (element->state) {
            json.String(StateText(*element->state));
        } else {
            json.Null();
        }
    }
    json.EndObject();
}

// Unlike the states themselves, this field is optional: with no groups on any element the key is
// left out, and otherwise elements without groups are skipped. It has to follow
// "oxidation_states", which is a prefix of its key and so sorts first.
void StatesByGroupField(JsonWriter& json, const std::vector<const ElementState*>& elements) {
    const bool any = std::any_of(elements.begin(), elements.end(),
                                 [](const ElementState* e) { return !e->groups.empty(); });
    if (!any) return;
    json.Key("oxidation_states_by_group").BeginObject();
    for (const ElementState* element : elements) {
        if (element->groups.empty()) continue;
        json.Key(ElementSymbol(element->element)).BeginArray();
        for (const GroupState& group : element->groups) {
            json.BeginObject();
            json.Key("atoms").String(group.atoms.get_str());
            json.Key("group").String(group.group);
            json.Key("state").String(StateText(group.state));
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

// Each species' plain formula, written once for the many places of an answer that name it.
using Formulas = std::vector<std::string>;

// Entry j belongs to `reaction.species[j]`. The functions below index this list with species
// numbers and no range check, so it must be built from the same reaction as the balance.
Formulas FormulasOf(const Reaction& reaction) {
    Formulas formulas;
    formulas.reserve(reaction.species.size());
    for (const Species& species : reaction.species) formulas.push_back(PlainSpecies(species));
    return formulas;
}

// Writes only the array, so the caller gives the key first. One change can name several product
// species, hence the inner array for "to_species".
void Changes(JsonWriter& json, const Formulas& formulas, const std::vector<StateChange>& changes) {
    json.BeginArray();
    for (const StateChange& change : changes) {
        json.BeginObject();
        json.Key("atoms").String(change.atoms.get_str());
        json.Key("element").String(ElementSymbol(change.element));
        json.Key("from").String(StateText(change.from));
        // Present only where the change starts from a named group; its place between "from" and
        // "species" keeps the byte order.
        if (!change.from_group.empty()) json.Key("group").String(change.from_group);
        json.Key("species").String(formulas[change.from_species]);
        json.Key("to").String(StateText(change.to));
        json.Key("to_species").BeginArray();
        for (const std::size_t j : change.to_species) json.String(formulas[j]);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

void Names(JsonWriter& json, const Formulas& formulas, const std::vector<std::size_t>& which) {
    json.BeginArray();
    for (const std::size_t j : which) json.String(formulas[j]);
    json.EndArray();
}

// "electrons" may be a number or a string from row to row, as `Exact` decides, while "multiplier"
// is a string in every row.
void BalanceRows(JsonWriter& json, const Formulas& formulas, const ElectronBalance& balance) {
    json.BeginArray();
    for (const BalanceRow& row : balance.rows) {
        json.BeginObject();
        json.Key("electrons");
        Exact(json, row.electrons);
        json.Key("multiplier").String(row.multiplier.get_str());
        json.Key("oxidation").Bool(row.oxidation);
        json.Key("species").String(formulas[row.species]);
        json.Key("text").String(BalanceRowText(row));
        json.EndObject();
    }
    json.EndArray();
}

// Without half reactions the result is an empty array, not null; "medium" is the key that turns
// null in that case.
void HalfReactionsJson(JsonWriter& json, const Explanation& explanation) {
    json.BeginArray();
    if (explanation.half_reactions) {
        for (const HalfReaction& half : explanation.half_reactions->reactions) {
            json.BeginObject();
            json.Key("electrons");
            Exact(json, half.electrons);
            json.Key("equation").String(HalfReactionText(half));
            json.Key("multiplier").String(half.multiplier.get_str());
            json.Key("oxidation").Bool(half.oxidation);
            json.EndObject();
        }
    }
    json.EndArray();
}

// Requires `explanation.redox` to be set, since it is dereferenced unchecked; `RedoxField` tests
// it before calling.
void RedoxJson(JsonWriter& json, const Reaction& reaction, const Explanation& explanation) {
    const ElectronBalance& balance = *explanation.redox;
    const Formulas formulas = FormulasOf(reaction);
    json.BeginObject();
    json.Key("balance");
    BalanceRows(json, formulas, balance);
    json.Key("common_multiple");
    Exact(json, balance.common_multiple);
    json.Key("electrons");
    Exact(json, balance.electrons);
    json.Key("half_reactions");
    HalfReactionsJson(json, explanation);
    json.Key("kind").String(KindName(balance.kind));
    json.Key("medium");
    if (explanation.half_reactions) {
        json.String(explanation.half_reactions->medium == Medium::kAcid ? "acid" : "base");
    } else {
        json.Null();
    }
    json.Key("oxidized");
    Changes(json, formulas, balance.oxidized);
    json.Key("oxidizing_agents");
    Names(json, formulas, balance.oxidizing_agents);
    json.Key("reduced");
    Changes(json, formulas, balance.reduced);
    json.Key("reducing_agents");
    Names(json, formulas, balance.reducing_agents);
    json.EndObject();
}

// These strings are part of the API's answer, so changing one changes what clients receive. The
// return after the switch covers a value outside the enumerators. "out-of-time" is not among them:
// `ExplanationField` writes it itself.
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

// The explanation that was made, or nothing where none was wanted or the budget ran out first.
const Explanation* Made(const TypedBalance& balance) {
    // Both conditions matter, because callers dereference the result after a null check alone. The
    // pointer refers into `balance` and is valid only as long as that object keeps its
    // explanation.
    if (balance.explanation_state != ExplanationState::kExplained || !balance.explanation) {
        return nullptr;
    }
    return &*balance.explanation;
}

}  // namespace

// Adds keys to the species object the caller has open, and writes nothing when `j` is past the
// explained species.
void SpeciesExplanationFields(JsonWriter& json, const TypedBalance& balance, std::size_t j) {
    const Explanation* explanation = Made(balance);
    if (!explanation || j >= explanation->species.size()) return;
    const SpeciesExplanation& explained = explanation->species[j];
    json.Key("molar_mass");
    Decimal(json, explained.molar_mass.grams_per_mole);
    // Sorted once and shared, so both fields list the elements in the same order.
    const std::vector<const ElementState*> elements = BySymbol(explained.states.elements);
    StatesField(json, elements);
    StatesByGroupField(json, elements);
}

// A missing key and a null differ here: no key means no explanation was made, null means one was
// made but has no electron balance.
void RedoxField(JsonWriter& json, const TypedBalance& balance) {
    const Explanation* explanation = Made(balance);
    if (!explanation) return;
    json.Key("redox");
    if (explanation->redox) {
        RedoxJson(json, balance.reaction, *explanation);
    } else {
        json.Null();
    }
}

void ExplanationField(JsonWriter& json, const TypedBalance& balance) {
    // This state has to be handled before `Made`, which returns null for it too; otherwise an
    // answer that asked for no explanation would carry the out-of-time note.
    if (balance.explanation_state == ExplanationState::kNotWanted) return;
    json.Key("explanation").BeginObject();
    const Explanation* explanation = Made(balance);
    if (!explanation) {
        json.Key("note").String(
            "на объяснение не хватило времени, отведённого запросу: уравнение верно, "
            "решение не показано");
        json.Key("notebook").Null();
        json.Key("verdict").String("out-of-time");
        json.EndObject();
        return;
    }
    json.Key("mass_balance").BeginObject();
    json.Key("left");
    Decimal(json, explanation->mass_balance.left);
    json.Key("right");
    Decimal(json, explanation->mass_balance.right);
    json.EndObject();
    json.Key("notebook").String(ElectronBalanceText(balance.reaction, *explanation));
    json.Key("verdict").String(VerdictName(explanation->verdict));
    json.EndObject();
}

// Does not look at the explanation, so amounts are written even where none was wanted or the
// budget ran out.
void AmountsField(JsonWriter& json, const TypedBalance& balance,
                  const std::vector<std::string>& given) {
    if (given.empty()) return;
    const Reaction& reaction = balance.reaction;
    std::vector<GivenQuantity> quantities;
    // Reading and computing finish before the first key is written. An exception from either
    // therefore leaves the JSON without a half-written "amounts" object.
    for (const std::string& text : given) quantities.push_back(ReadGiven(reaction, text));
    const AmountsResult result = Amounts(reaction, balance.balanced.coefficients, quantities);
    json.Key("amounts").BeginObject();
    json.Key("extent");
    // The extent and moles get four decimals and grams the default three: 0.0125 mol would lose
    // its last digit at three.
    Decimal(json, result.extent, 4);
    json.Key("given").BeginArray();
    for (const std::string& text : given) json.String(text);
    json.EndArray();
    json.Key("limiting");
    if (result.limiting) {
        json.String(PlainSpecies(reaction.species[*result.limiting]));
    } else {
        json.Null();
    }
    json.Key("species").BeginArray();
    // `result.species` runs parallel to `reaction.species`, so `j` names the same species in both.
    for (std::size_t j = 0; j < result.species.size(); ++j) {
        const SpeciesAmount& amount = result.species[j];
        json.BeginObject();
        // The test is on the exact fraction, not the rounded text. An excess of 1/100000 mol still
        // gets both keys, though "excess_moles" then reads 0.0.
        if (amount.given && sgn(amount.excess_moles) != 0) {
            json.Key("excess_grams");
            Decimal(json, amount.excess_grams);
            json.Key("excess_moles");
            Decimal(json, amount.excess_moles, 4);
        }
        json.Key("formula").String(PlainSpecies(reaction.species[j]));
        json.Key("given").Bool(amount.given);
        json.Key("grams");
        Decimal(json, amount.grams);
        json.Key("moles");
        Decimal(json, amount.moles, 4);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace zentavir::balancer
