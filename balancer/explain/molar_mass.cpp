#include "balancer/explain/molar_mass.h"

#include "balancer/explain/atomic_weights.h"
#include "balancer/explain/formula_pieces.h"

namespace zentavir::balancer::explain {

MolarMass MolarMassOf(const Species& species) {
    MolarMass mass;
    for (const AtomCount& atom : CountAtoms(species.formula)) {
        const AtomicWeight& weight = AtomicWeightOf(atom.element);
        mass.grams_per_mole += weight.value * atom.atoms;
        if (!weight.standard) mass.without_standard_weight.push_back(atom.element);
    }
    return mass;
}

MassBalance MassBalanceOf(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                          const std::vector<MolarMass>& masses) {
    MassBalance balance;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const mpq_class mass = masses[i].grams_per_mole * coefficients[i];
        (reaction.species[i].side == Side::kLeft ? balance.left : balance.right) += mass;
    }
    return balance;
}

}  // namespace zentavir::balancer::explain
