#pragma once

#include <gmpxx.h>

#include <optional>
#include <vector>

#include "balancer/reaction/reaction.h"
#include "balancer/solver/balance.h"

namespace zentavir::balancer {

/// A refused reaction with its medium added: water, H⁺ or OH⁻, each on one side.
struct MediumCandidate {
    MissingMedium medium;
    Reaction reaction;
};

/// Whether a refusal of the balance may come from a medium left out: the atoms or the charge do
/// not close (only zero, a species that cannot take part or must change sides, a charge left
/// over); a search past its bounds or a budget spent may not.
bool MediumMayBeMissing(const Refusal& refusal);

/// The completions of `reaction` that a refusal for a missing medium tries, each to be balanced:
/// for an ionic reaction (a species with a charge) water with H⁺ (acid), water with OH⁻ (base)
/// and water alone; for a molecular one water alone, since a bare H⁺ or OH⁻ added to species that
/// carry no charge could never close the charge (the acid or base of a molecular equation is a
/// compound the student names: HCl, KOH). Each added species is tried on either side, so each
/// medium has up to four candidates. An H⁺ or OH⁻ the reaction holds already names its medium:
/// then water alone is tried; water it holds already is not added again. At most ten, in the
/// order acid, base, water.
std::vector<MediumCandidate> MediumCandidates(const Reaction& reaction);

/// Of the balances of one medium's candidates, the better: smaller sum of coefficients first.
bool BetterCompletion(const std::vector<mpz_class>& coefficients,
                      const std::vector<mpz_class>& than);

}  // namespace zentavir::balancer
