#include "balancer/explain/explain.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// What the reaction leaves of each element's atoms and of the charge, added on machine words:
// true when it leaves nothing, false when it leaves something, none when a sum overflows.
std::optional<bool> BalancesOnMachineWords(const Reaction& reaction,
                                           const std::vector<mpz_class>& coefficients,
                                           const std::vector<std::vector<AtomCount>>& atoms_of) {
    std::vector<std::pair<int, long>> atoms;
    long charge = 0;
    const auto add = [](long& sum, long coefficient, long count) {
        long product = 0;
        return !__builtin_mul_overflow(coefficient, count, &product) &&
               !__builtin_add_overflow(sum, product, &sum);
    };
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const Species& species = reaction.species[i];
        if (!coefficients[i].fits_slong_p()) return std::nullopt;
        const long signed_coefficient =
            species.side == Side::kLeft ? coefficients[i].get_si() : -coefficients[i].get_si();
        for (const AtomCount& atom : atoms_of[i]) {
            if (!atom.atoms.fits_slong_p()) return std::nullopt;
            auto sum = std::find_if(atoms.begin(), atoms.end(),
                                    [&](const auto& a) { return a.first == atom.element; });
            if (sum == atoms.end()) sum = atoms.insert(atoms.end(), {atom.element, 0});
            if (!add(sum->second, signed_coefficient, atom.atoms.get_si())) return std::nullopt;
        }
        if (!add(charge, signed_coefficient, species.charge)) return std::nullopt;
    }
    return charge == 0 &&
           std::all_of(atoms.begin(), atoms.end(), [](const auto& a) { return a.second == 0; });
}

// Throws std::invalid_argument unless `coefficients` balance `reaction`, whose species hold the
// atoms `atoms_of` (CountAtoms of each).
void RequireBalance(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                    const std::vector<std::vector<AtomCount>>& atoms_of) {
    if (coefficients.size() != reaction.species.size()) {
        throw std::invalid_argument("one coefficient per species is needed");
    }
    for (const mpz_class& coefficient : coefficients) {
        if (sgn(coefficient) <= 0) throw std::invalid_argument("a coefficient is not positive");
    }
    // The usual case, balanced and small, without GMP; anything else is worked out again with
    // GMP, which also names what is left unbalanced.
    if (BalancesOnMachineWords(reaction, coefficients, atoms_of) == std::optional<bool>(true)) {
        return;
    }
    std::map<int, mpz_class> atoms;
    mpz_class charge;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        if (sgn(coefficients[i]) <= 0) throw std::invalid_argument("a coefficient is not positive");
        const Species& species = reaction.species[i];
        const int sign = species.side == Side::kLeft ? 1 : -1;
        for (const AtomCount& atom : atoms_of[i]) {
            atoms[atom.element] += sign * coefficients[i] * atom.atoms;
        }
        charge += sign * coefficients[i] * species.charge;
    }
    for (const auto& [element, left] : atoms) {
        if (sgn(left) != 0) {
            throw std::invalid_argument("the coefficients do not balance " +
                                        std::string(ElementSymbol(element)));
        }
    }
    if (sgn(charge) != 0) throw std::invalid_argument("the coefficients do not balance the charge");
}

}  // namespace

Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                    WorkBudget& budget) {
    // A budget already spent by the balance explains nothing: one look at the wall clock.
    budget.Look();
    // Each species' atoms counted once, for the balance check, its states and its mass.
    std::vector<std::vector<AtomCount>> atoms_of;
    atoms_of.reserve(reaction.species.size());
    for (const Species& species : reaction.species) atoms_of.push_back(CountAtoms(species.formula));
    RequireBalance(reaction, coefficients, atoms_of);
    Explanation explanation;
    std::vector<SpeciesStates> states;
    std::vector<MolarMass> masses;
    states.reserve(reaction.species.size());
    masses.reserve(reaction.species.size());
    explanation.species.reserve(reaction.species.size());
    bool determined = true;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        states.push_back(OxidationStates(reaction.species[i], atoms_of[i]));
        masses.push_back(MolarMassOf(atoms_of[i]));
        budget.Spend(kStepsPerSpecies + kStepsPerElement * states.back().elements.size());
        determined = determined && states.back().Determined();
    }
    explanation.mass_balance = MassBalanceOf(reaction, coefficients, masses);
    if (!determined) {
        explanation.verdict = RedoxVerdict::kUndetermined;
    } else if ((explanation.redox = BalanceElectrons(reaction, coefficients, states))) {
        explanation.verdict = RedoxVerdict::kRedox;
        // The half reactions eliminate over a few columns of fractions: too uneven to count.
        budget.Look();
        explanation.half_reactions = BalanceHalfReactions(reaction, *explanation.redox);
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        explanation.species.push_back(
            SpeciesExplanation{std::move(states[i]), std::move(masses[i])});
    }
    return explanation;
}

Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients) {
    WorkBudget unlimited;
    return Explain(reaction, coefficients, unlimited);
}

}  // namespace zentavir::balancer::explain
