#include "pages/balance_json.h"

#include <gmpxx.h>

#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "balancer/explain/amounts.h"
#include "balancer/reaction/elements.h"
#include "balancer/typed_balance.h"
#include "pages/answer_page.h"
#include "pages/check_json.h"
#include "pages/explanation_json.h"
#include "text/code_page.h"

namespace zentavir::balancer {
namespace {

using nlohmann::json;

// Atoms of one formula unit by atomic number; counts may pass 64 bits through nested groups.
void CountAtoms(const std::vector<Part>& parts, const mpz_class& times,
                std::map<int, mpz_class>& atoms) {
    for (const Part& part : parts) {
        for (const Unit& unit : part.units) {
            const mpz_class n = times * part.count * unit.count;
            if (unit.element == 0) {
                CountAtoms(unit.group, n, atoms);
            } else {
                atoms[unit.element] += n;
            }
        }
    }
}

json SpeciesJson(const Species& species, const mpz_class& coefficient) {
    std::string formula;
    AppendPlainSpecies(formula, species);
    std::map<int, mpz_class> counts;
    CountAtoms(species.formula, 1, counts);
    json atoms = json::object();
    for (const auto& [element, count] : counts) {
        atoms[std::string(ElementSymbol(element))] = count.get_str();
    }
    return {{"formula", formula},
            {"side", species.side == Side::kLeft ? "left" : "right"},
            {"coefficient", coefficient.get_str()},
            {"charge", species.charge},
            {"atoms", std::move(atoms)}};
}

// What the student wrote beside the species: the conditions on the arrow, and the heat with the
// equation it belongs to (written by check_json.cpp without a tree, read back in here).
void AddTextbookJson(json& body, const TypedBalance& balance) {
    if (!balance.reaction.conditions.empty()) {
        body["conditions"] = json::parse(ConditionsJson(balance.reaction));
    }
    if (!balance.reaction.heat.empty() && balance.check) {
        body["heat"] = json::parse(HeatJson(balance));
    }
}

// What was taken out of both sides or merged on one before the balance, when anything was.
void AddReducedJson(json& body, const Reduced& reduced) {
    if (!reduced.Any()) return;
    body["reduced"] = {{"removed", reduced.removed}, {"merged", reduced.merged}};
}

// The reaction completed by each medium that balances it, when a balance refused it.
void AddCompletionsJson(json& error, const std::vector<Completion>& completions) {
    if (completions.empty()) return;
    json list = json::array();
    for (const Completion& completion : completions) {
        list.push_back(
            {{"medium", MediumCode(completion.medium)}, {"equation", completion.equation}});
    }
    error["completions"] = std::move(list);
}

json BalanceBody(const TypedBalance& balance) {
    const Reaction& reaction = balance.reaction;
    const Balanced& balanced = balance.balanced;
    json species = json::array();
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        species.push_back(SpeciesJson(reaction.species[j], balanced.coefficients[j]));
    }
    json body = {{"equation", PlainEquation(reaction, balanced)},
                 {"species", std::move(species)},
                 {"ways", balanced.ways}};
    if (!balanced.other_way.empty()) {
        json coefficients = json::array();
        for (const mpz_class& c : balanced.other_way) coefficients.push_back(c.get_str());
        body["other"] = {{"equation", PlainEquation(reaction, balanced.other_way)},
                         {"coefficients", std::move(coefficients)}};
    }
    AddReducedJson(body, balance.reduced);
    AddExplanationJson(body, balance);
    AddTextbookJson(body, balance);
    return body;
}

json FailureBody(const Refusal& refusal) {
    json error = {{"code", RefusalCode(refusal.kind)},
                  {"message", refusal.reason},
                  {"species", refusal.species.empty() ? json(nullptr) : json(refusal.species)},
                  {"position", refusal.position == 0 ? json(nullptr) : json(refusal.position)}};
    if (!refusal.hint.empty()) {
        error["hint"] = refusal.hint;
        error["corrected"] = refusal.corrected;
    }
    AddCompletionsJson(error, refusal.completions);
    return {{"error", std::move(error)}};
}

// Text that is not UTF-8 cannot reach here; should any, it is replaced rather than thrown.
std::string Written(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

JsonAnswer BadRequest(std::string message) {
    return {400,
            Written(FailureBody(
                Refusal{.kind = RefusalKind::kBadRequest, .reason = std::move(message)})),
            std::nullopt};
}

}  // namespace

std::optional<JsonAnswer> RefusedJsonRequest(std::optional<std::string_view> reaction,
                                             const AnswerQuery& query) {
    if (!reaction) {
        return BadRequest("нет параметра reaction: /api/v1/balance?reaction=H2%2BO2%3DH2O");
    }
    if (!reaction->empty() && Utf8ToText(*reaction).empty()) {
        return BadRequest("реакция должна быть в кодировке UTF-8");
    }
    if (query.explain && *query.explain != "1" && *query.explain != "0") {
        return BadRequest("параметр explain может быть 1 (с решением) или 0 (без него)");
    }
    if (query.given.size() > kMostGiven) {
        return BadRequest("given можно дать для одного вещества или для двух исходных веществ");
    }
    for (const std::string& given : query.given) {
        if (Utf8ToText(given).empty()) return BadRequest("given должен быть в кодировке UTF-8");
    }
    return std::nullopt;
}

JsonAnswer BalanceJson(const OrRefusal<TypedBalance>& answer,
                       const std::vector<std::string>& given) {
    if (const auto* refusal = std::get_if<Refusal>(&answer)) {
        return {422, Written(FailureBody(*refusal)), OutcomeOf(*refusal)};
    }
    const TypedBalance& balance = std::get<TypedBalance>(answer);
    json body = BalanceBody(balance);
    if (!given.empty()) {
        try {
            body["amounts"] = AmountsJson(balance, given);
        } catch (const explain::AmountsError& error) {
            return BadRequest(std::string("given: ") + error.what());
        }
    }
    return {200, Written(body), BalanceOutcome::kBalanced};
}

JsonAnswer BalanceJson(std::optional<std::string_view> reaction) {
    if (auto refused = RefusedJsonRequest(reaction)) return std::move(*refused);
    return BalanceJson(BalanceTyped(*reaction, OtherWays::kFind));
}

std::string BusyJson() {
    return Written(FailureBody(
        Refusal{.kind = RefusalKind::kBusy,
                .reason = "служба занята другими долгими поисками: попробуйте ещё раз через "
                          "минуту"}));
}

std::string NotAllowedJson() {
    return Written(FailureBody(
        Refusal{.kind = RefusalKind::kMethodNotAllowed,
                .reason = "здесь отвечают только на запросы GET (и HEAD, и OPTIONS перед ними)"}));
}

}  // namespace zentavir::balancer
