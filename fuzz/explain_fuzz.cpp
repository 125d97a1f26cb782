// Any bytes as a reaction: when the reader reads it and the balancer balances it, the
// explanation of that balance holds together. The masses of the two sides are equal; a
// determined species' states add up to its charge; the electron balance's rows give up as many
// electrons as they take (unless the reaction is written with electrons), and so do its atoms;
// amounts from one mole of the first species follow the coefficients.
#include <gmpxx.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "balancer/explain/amounts.h"
#include "balancer/explain/balance_text.h"
#include "balancer/explain/explain.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/balance.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace zentavir::balancer;
using namespace zentavir::balancer::explain;

void CheckStates(const Reaction& reaction, const Explanation& explanation) {
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const SpeciesStates& states = explanation.species[i].states;
        if (reaction.species[i].formula.empty() || !states.Determined()) continue;  // e
        mpq_class sum = 0;
        for (const ElementState& element : states.elements) {
            sum += element.state->ToMpq() * element.atoms.ToMpz();
            mpz_class in_groups = 0;
            for (const GroupState& group : element.groups) in_groups += group.atoms.ToMpz();
            FUZZ_CHECK(element.groups.empty() || in_groups == element.atoms.ToMpz());
        }
        FUZZ_CHECK(sum == reaction.species[i].charge);
    }
}

void CheckRedox(const Reaction& reaction, const ElectronBalance& balance) {
    bool with_electrons = false;
    for (const Species& species : reaction.species) with_electrons |= species.formula.empty();
    mpq_class given = 0, taken = 0, up = 0, down = 0;
    for (const BalanceRow& row : balance.rows) {
        FUZZ_CHECK(row.multiplier > 0 && row.electrons > 0);
        (row.oxidation ? given : taken) += row.electrons.ToMpq() * row.multiplier.ToMpz();
    }
    for (const StateChange& change : balance.oxidized)
        up += (change.to.ToMpq() - change.from.ToMpq()) * change.atoms.ToMpz();
    for (const StateChange& change : balance.reduced)
        down += (change.from.ToMpq() - change.to.ToMpq()) * change.atoms.ToMpz();
    FUZZ_CHECK(balance.electrons.ToMpq() == std::max(up, down));
    if (!with_electrons) {
        FUZZ_CHECK(given == taken);
        FUZZ_CHECK(up == down);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = ReadReaction(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!std::holds_alternative<Reaction>(read)) return 0;
    const Reaction& reaction = std::get<Reaction>(read);
    SearchLimits limits;
    limits.max_time = std::chrono::milliseconds(50);
    const auto balanced = Balance(reaction, limits);
    if (!std::holds_alternative<Balanced>(balanced)) return 0;
    const auto& coefficients = std::get<Balanced>(balanced).coefficients;

    const Explanation explanation = Explain(reaction, coefficients);
    FUZZ_CHECK(explanation.species.size() == reaction.species.size());
    FUZZ_CHECK(explanation.mass_balance.Equal());
    CheckStates(reaction, explanation);
    FUZZ_CHECK((explanation.verdict == RedoxVerdict::kRedox) == explanation.redox.has_value());
    if (explanation.redox) CheckRedox(reaction, *explanation.redox);
    FUZZ_CHECK(!ElectronBalanceText(reaction, explanation).empty());

    const AmountsResult amounts =
        Amounts(reaction, coefficients, {{0, mpq_class(1), QuantityUnit::kMoles}});
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        FUZZ_CHECK(amounts.species[i].moles == amounts.extent * coefficients[i]);
    }
    return 0;
}
