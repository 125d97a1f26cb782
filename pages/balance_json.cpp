/*
 * Turns the outcome of a balance into the body and status of a JSON API answer. RefusedJsonRequest
 * looks at the request first; a reaction that passes is balanced, and BalanceJson then picks
 * BalanceBody for a balance or FailureBody for a refusal. Both bodies are built by small field
 * writers that share one JsonWriter and append straight to its string, so the order of the calls
 * is the order of the keys. An optional field checks its own data and writes neither key nor value
 * when there is none.
 */
#include "pages/balance_json.h"

#include <gmpxx.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <variant>

#include "balancer/explain/amounts.h"
#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction/elements.h"
#include "balancer/typed_balance.h"
#include "pages/answer_page.h"
#include "pages/check_json.h"
#include "pages/check_text.h"
#include "pages/explanation_json.h"
#include "pages/json_writer.h"
#include "text/code_page.h"

namespace zentavir::balancer {
namespace {

// Every object below is written with its keys in byte order ("atoms" < "charge" < ...), as the
// API has always given them: a field added goes where its key sorts.

// A whole number as the JSON string of its decimal digits, with no heap block where it fits a
// machine word.
void WholeString(JsonWriter& json, const mpz_class& value) {
    // A 64-bit value needs at most 20 characters, 19 digits and a sign, so the 24 of the buffer
    // suffice and the error code of to_chars need not be read.
    if (value.fits_slong_p()) {
        char digits[24];
        // to_chars writes no terminating zero: the text must be passed as a range ending at the
        // returned pointer.
        json.String({digits, std::to_chars(digits, digits + sizeof digits, value.get_si()).ptr});
    } else {
        json.String(value.get_str());
    }
}

// "atoms": the count of each element in one formula unit, keyed by its symbol.
void AtomsField(JsonWriter& json, const Species& species) {
    // by_symbol keeps pointers into this vector, so it must stay alive and unchanged until the
    // last count is written.
    const std::vector<explain::AtomCount> counts = explain::CountAtoms(species.formula);
    std::vector<std::pair<std::string_view, const explain::Whole*>> by_symbol;
    by_symbol.reserve(counts.size());
    for (const explain::AtomCount& count : counts) {
        by_symbol.emplace_back(ElementSymbol(count.element), &count.atoms);
    }
    // Pairs compare by symbol first, byte by byte: C, H, Ca come out as C, Ca, H.
    std::sort(by_symbol.begin(), by_symbol.end());
    json.Key("atoms").BeginObject();
    for (const auto& [symbol, count] : by_symbol) {
        json.Key(symbol);
        json.String(count->get_str());
    }
    json.EndObject();
}

// "charge", "coefficient", "formula": the species as read and balanced.
void SpeciesBalanceFields(JsonWriter& json, const Species& species, const mpz_class& coefficient) {
    json.Key("charge").Integer(species.charge);
    json.Key("coefficient");
    WholeString(json, coefficient);
    json.Key("formula").String(PlainSpecies(species));
    // "marks" sorts after "formula" and is left out when there are none, unlike the three keys
    // before it.
    if (!species.marks.empty()) json.Key("marks").String(species.marks);
}

// "conditions": what the student wrote on or beside the arrow, as typed.
void ConditionsField(JsonWriter& json, const TypedBalance& balance) {
    if (balance.reaction.conditions.empty()) return;
    json.Key("conditions").BeginArray();
    for (const std::string& condition : balance.reaction.conditions) json.String(condition);
    json.EndArray();
}

// "heat": the heat the student wrote, with the equation it belongs to (HeatForAnswer).
void HeatField(JsonWriter& json, const TypedBalance& balance) {
    // HeatForAnswer needs the check of the typed coefficients, so without one the heat is left out
    // even if it was typed.
    if (balance.reaction.heat.empty() || !balance.check) return;
    const std::optional<AnswerHeat> heat = HeatForAnswer(balance.reaction, *balance.check);
    if (!heat) return;
    json.Key("heat").BeginObject();
    // for_answer picks the equation here and the word in "for" below; the two must agree, or the
    // heat would be read against the wrong coefficients.
    json.Key("equation")
        .String(heat->for_answer ? PlainEquation(balance.reaction, balance.balanced)
                                 : TypedEquation(balance.reaction));
    json.Key("for").String(heat->for_answer ? "answer" : "typed");
    json.Key("typed").String(heat->typed);
    json.Key("value").String(heat->value);
    json.EndObject();
}

// "reduced": what was taken out of both sides or merged on one before the balance.
void ReducedField(JsonWriter& json, const TypedBalance& balance) {
    const Reduced& reduced = balance.reduced;
    if (!reduced.Any()) return;
    json.Key("reduced").BeginObject();
    // Once anything was reduced both arrays are written, so one of them may be empty.
    json.Key("merged").BeginArray();
    for (const std::string& name : reduced.merged) json.String(name);
    json.EndArray();
    json.Key("removed").BeginArray();
    for (const std::string& name : reduced.removed) json.String(name);
    json.EndArray();
    json.EndObject();
}

// "completions": the reaction completed by each medium that balances it, when a balance refused
// it.
void CompletionsField(JsonWriter& json, const std::vector<Completion>& completions) {
    if (completions.empty()) return;
    json.Key("completions").BeginArray();
    for (const Completion& completion : completions) {
        json.BeginObject();
        json.Key("equation").String(completion.equation);
        json.Key("medium").String(MediumCode(completion.medium));
        json.EndObject();
    }
    json.EndArray();
}

void SpeciesJson(JsonWriter& json, const TypedBalance& balance, std::size_t j) {
    const Species& species = balance.reaction.species[j];
    json.BeginObject();
    AtomsField(json, species);
    // One index serves the species, its coefficient and its explanation: coefficients must hold an
    // entry for each species, in the same order.
    SpeciesBalanceFields(json, species, balance.balanced.coefficients[j]);
    SpeciesExplanationFields(json, balance, j);
    json.Key("side").String(species.side == Side::kLeft ? "left" : "right");
    json.EndObject();
}

void EquationField(JsonWriter& json, const TypedBalance& balance) {
    json.Key("equation").String(PlainEquation(balance.reaction, balance.balanced));
}

// "other": another balance, where the reaction balances in several independent ways.
void OtherField(JsonWriter& json, const TypedBalance& balance) {
    const std::vector<mpz_class>& other = balance.balanced.other_way;
    // An empty other_way means there is no second balance to show; otherwise it holds coefficients
    // in the order of the species, as the main balance does.
    if (other.empty()) return;
    json.Key("other").BeginObject();
    json.Key("coefficients").BeginArray();
    for (const mpz_class& c : other) WholeString(json, c);
    json.EndArray();
    json.Key("equation").String(PlainEquation(balance.reaction, other));
    json.EndObject();
}

void SpeciesField(JsonWriter& json, const TypedBalance& balance) {
    json.Key("species").BeginArray();
    for (std::size_t j = 0; j < balance.reaction.species.size(); ++j) SpeciesJson(json, balance, j);
    json.EndArray();
}

// Room for the answer at once: its fixed text, and about what each species adds to it.
std::size_t SizeOf(const TypedBalance& balance) {
    // Only an estimate to spare reallocations, since the string still grows when it falls short.
    // Three species reserve 1024 + 3 * 512 = 2560 bytes with an explanation and 128 + 3 * 160 =
    // 608 without.
    const bool explained = balance.explanation_state != ExplanationState::kNotWanted;
    return (explained ? 1024 : 128) + balance.reaction.species.size() * (explained ? 512 : 160);
}

// The balance, explained where that was wanted; throws explain::AmountsError for a quantity
// `given` that cannot be used.
std::string BalanceBody(const TypedBalance& balance, const std::vector<std::string>& given) {
    std::string body;
    body.reserve(SizeOf(balance));
    JsonWriter json(body);
    json.BeginObject();
    // The calls below follow the byte order of their keys, e.g. "conditions" < "equation" < "heat"
    // < "other" < "reduced" < "species" < "ways". When a given quantity cannot be used, the
    // exception drops the partly written local body, so no broken JSON leaves this function.
    AmountsField(json, balance, given);
    ConditionsField(json, balance);
    EquationField(json, balance);
    ExplanationField(json, balance);
    HeatField(json, balance);
    OtherField(json, balance);
    RedoxField(json, balance);
    ReducedField(json, balance);
    SpeciesField(json, balance);
    json.Key("ways").Integer(static_cast<long long>(balance.balanced.ways));
    json.EndObject();
    return body;
}

// The shape shared by refusals, bad requests and service errors: one "error" object. "code",
// "message", "position" and "species" are present in each; the rest appear only when there is
// something to say.
std::string FailureBody(const Refusal& refusal) {
    std::string body;
    body.reserve(256 + refusal.reason.size() + refusal.corrected.size());
    JsonWriter json(body);
    json.BeginObject();
    json.Key("error").BeginObject();
    json.Key("code").String(RefusalCode(refusal.kind));
    CompletionsField(json, refusal.completions);
    // Both keys hang on the hint, so they appear together or not at all.
    if (!refusal.hint.empty()) json.Key("corrected").String(refusal.corrected);
    if (!refusal.hint.empty()) json.Key("hint").String(refusal.hint);
    json.Key("message").String(refusal.reason);
    json.Key("position");
    // Position 0 stands for no particular place in the text and is given as null, so a client need
    // not know the special value.
    if (refusal.position == 0) {
        json.Null();
    } else {
        json.Integer(static_cast<long long>(refusal.position));
    }
    json.Key("species");
    if (refusal.species.empty()) {
        json.Null();
    } else {
        json.String(refusal.species);
    }
    json.EndObject();
    json.EndObject();
    return body;
}

// The outcome stays empty because the request failed before, or apart from, the balancing of its
// reaction.
JsonAnswer BadRequest(std::string message) {
    return {400,
            FailureBody(Refusal{.kind = RefusalKind::kBadRequest, .reason = std::move(message)}),
            std::nullopt};
}

}  // namespace

// The checks run from the reaction to the optional parameters and stop at the first failure, so a
// request with several faults is told of one.
std::optional<JsonAnswer> RefusedJsonRequest(std::optional<std::string_view> reaction,
                                             const AnswerQuery& query) {
    if (!reaction) {
        return BadRequest("нет параметра reaction: /api/v1/balance?reaction=H2%2BO2%3DH2O");
    }
    // An empty result of Utf8ToText is the sign of bad encoding, so an empty reaction has to be
    // let through by the first test; it goes on to the balancer, which answers for it.
    if (!reaction->empty() && Utf8ToText(*reaction).empty()) {
        return BadRequest("реакция должна быть в кодировке UTF-8");
    }
    // A missing parameter passes; a value such as "true" does not.
    if (query.explain && *query.explain != "1" && *query.explain != "0") {
        return BadRequest("параметр explain может быть 1 (с решением) или 0 (без него)");
    }
    if (query.given.size() > kMostGiven) {
        return BadRequest("given можно дать для одного вещества или для двух исходных веществ");
    }
    // Only the encoding is tested here. Whether a quantity fits the reaction shows when
    // BalanceBody uses it.
    for (const std::string& given : query.given) {
        if (Utf8ToText(given).empty()) return BadRequest("given должен быть в кодировке UTF-8");
    }
    return std::nullopt;
}

JsonAnswer BalanceJson(const OrRefusal<TypedBalance>& answer,
                       const std::vector<std::string>& given) {
    if (const auto* refusal = std::get_if<Refusal>(&answer)) {
        return {422, FailureBody(*refusal), OutcomeOf(*refusal)};
    }
    // The reaction itself balanced, but an unusable quantity is the fault of the request: the
    // answer becomes 400 with no outcome instead of 200.
    try {
        return {200, BalanceBody(std::get<TypedBalance>(answer), given), BalanceOutcome::kBalanced};
    } catch (const explain::AmountsError& error) {
        return BadRequest(std::string("given: ") + error.what());
    }
}

JsonAnswer BalanceJson(std::optional<std::string_view> reaction) {
    // This must come before the dereference below, since it is what turns away a missing reaction.
    if (auto refused = RefusedJsonRequest(reaction)) return std::move(*refused);
    // Other ways are searched for here because OtherField can show a second balance only if one
    // was looked for.
    return BalanceJson(BalanceTyped(*reaction, OtherWays::kFind));
}

// Built by FailureBody so that clients read it as they read a refusal; the status is left to the
// caller.
std::string BusyJson() {
    return FailureBody(
        Refusal{.kind = RefusalKind::kBusy,
                .reason = "служба занята другими долгими поисками: попробуйте ещё раз через "
                          "минуту"});
}

std::string NotAllowedJson() {
    return FailureBody(
        Refusal{.kind = RefusalKind::kMethodNotAllowed,
                .reason = "здесь отвечают только на запросы GET (и HEAD, и OPTIONS перед ними)"});
}

}  // namespace zentavir::balancer
