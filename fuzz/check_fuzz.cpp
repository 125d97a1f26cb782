// Any bytes as an equation with typed coefficients: its check, whatever the verdict, agrees
// with an atom and charge count of our own; the JSON and the web page's words are made of it
// without fault, and the check's JSON is JSON.
#include <gmpxx.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/reaction/elements.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/typed_check.h"
#include "fuzz/fuzz_check.h"
#include "pages/check_html.h"
#include "pages/check_json.h"
#include "text/code_page.h"

namespace {

using namespace zentavir::balancer;

// Atoms by symbol, `times` each, walking the formula as the reader built it.
void Count(const std::vector<Part>& parts, const mpq_class& times,
           std::map<std::string, mpq_class>& atoms) {
    for (const Part& part : parts) {
        for (const Unit& unit : part.units) {
            const mpq_class n = times * part.count * unit.count;
            if (unit.element == 0) {
                Count(unit.group, n, atoms);
            } else {
                atoms[std::string(ElementSymbol(unit.element))] += n;
            }
        }
    }
}

// Left minus right under `coefficients`, the charge as "charge"; zeros left out.
std::map<std::string, mpq_class> Imbalance(const Reaction& reaction,
                                           const std::vector<mpq_class>& coefficients) {
    std::map<std::string, mpq_class> totals;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& s = reaction.species[j];
        const mpq_class c = s.side == Side::kLeft ? coefficients[j] : mpq_class(-coefficients[j]);
        Count(s.formula, c, totals);
        totals["charge"] += c * s.charge;
    }
    std::erase_if(totals, [](const auto& entry) { return entry.second == 0; });
    return totals;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    if (!typed.empty() && zentavir::Utf8ToText(typed).empty()) return 0;  // refused as a request
    WorkBudget budget(std::chrono::milliseconds(50));
    const BudgetSlice slice(budget);
    BalanceRequest request(typed, OtherWays::kLeaveOut, {}, Explaining::kLeaveOut,
                           Checking::kAlways);
    request.Work(budget);
    const auto& outcome = request.outcome();
    const PageAnswer json = CheckJson(outcome);
    FUZZ_CHECK(nlohmann::json::accept(json.body));
    const auto* balance = std::get_if<TypedBalance>(&outcome);
    if (balance == nullptr) {
        FUZZ_CHECK(json.status == 422);
        return 0;
    }
    FUZZ_CHECK(json.status == 200 && balance->check.has_value());
    const TypedCheck& check = *balance->check;
    const Reaction& reaction = balance->reaction;

    // What differs is counted over the reaction as typed: a species merged or taken out of both
    // sides before the balance still holds the atoms the student wrote.
    const auto read = ReadReaction(typed);
    FUZZ_CHECK(std::holds_alternative<Reaction>(read));
    const Reaction& as_typed = std::get<Reaction>(read);
    std::vector<mpq_class> typed_coefficients;
    for (const Species& species : as_typed.species) {
        typed_coefficients.push_back(TypedCoefficient(species.coefficient));
    }
    const auto imbalance = Imbalance(as_typed, typed_coefficients);
    FUZZ_CHECK((check.verdict == CheckVerdict::kUnbalanced) == !imbalance.empty());
    for (const SideDifference& d : check.differences) {
        FUZZ_CHECK(d.left != d.right && imbalance.at(d.element) == d.left - d.right);
    }
    FUZZ_CHECK(check.differences.size() == imbalance.size());

    std::vector<mpq_class> smallest(balance->balanced.coefficients.begin(),
                                    balance->balanced.coefficients.end());
    FUZZ_CHECK(Imbalance(reaction, smallest).empty());
    if (check.proportional) {
        for (std::size_t j = 0; j < smallest.size(); ++j) {
            FUZZ_CHECK(check.typed[j] * check.to_smallest == smallest[j]);
        }
        FUZZ_CHECK((check.verdict == CheckVerdict::kCorrect) == (check.to_smallest == 1));
    } else {
        FUZZ_CHECK(check.verdict == CheckVerdict::kOtherWay ||
                   check.verdict == CheckVerdict::kUnbalanced);
    }
    if (const auto heat = HeatForAnswer(reaction, check)) {
        FUZZ_CHECK(!heat->value.empty() && (!heat->for_answer || check.proportional));
    }
    std::string page;
    AppendTypedCheck(page, *balance);
    AppendTextbookNotes(page, *balance);
    return 0;
}
