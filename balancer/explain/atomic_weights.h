#pragma once

#include <gmpxx.h>

namespace zentavir::balancer::explain {

/// The atomic weight used for an element's molar mass, in g/mol.
struct AtomicWeight {
    mpq_class value;
    /// False for an element with no standard atomic weight: `value` is then the mass number of
    /// its longest-lived known isotope, which tables print in brackets, as [97] for Tc.
    bool standard = true;
};

/// The atomic weight of the element with atomic number `number` (1 to 118).
const AtomicWeight& AtomicWeightOf(int number);

}  // namespace zentavir::balancer::explain
