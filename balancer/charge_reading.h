#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// A reaction with each of its unclearly written charges read one way.
struct ChargeReadingCandidate {
    std::string text;  ///< the whole reaction so read
    std::string hint;  ///< the species so read, in order, as "MnO4{-}, H{+}, Mn{2+}"
};

/// The readings of `typed` that a refusal of an unclear charge tries for a hint (the first that
/// balances; none when none does, since a reading that does not balance would only mislead), the
/// likelier first: each unclear charge read one way (UnclearChargeReadings, again on every reading
/// until none is left). At most 16, found by at most 64 reads.
std::vector<ChargeReadingCandidate> ChargeReadingCandidates(std::string_view typed);

}  // namespace zentavir::balancer
