#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentavir::balancer {

/// A reaction made to order, with the balance it was built around.
struct SyntheticReaction {
    std::string text;
    std::vector<std::uint64_t> coefficients;  ///< its smallest balance
};

/// A reaction of `species` species (3 to 119: every element once) over `species` − 1 elements that
/// balances in one way only, drawn from `seed`: most species hold two to five elements, and the
/// first and the last species take up whatever the others leave, so they hold many. Its
/// coefficients run from 1 to 6; the way is confirmed unique by a rank computed here, independently
/// of the balancer.
SyntheticReaction OneWayReaction(int species, std::uint32_t seed);

/// CpH(2p+1) + O2 = CO + CO2 + H2O: two independent ways, counts as large as `p`.
std::string AlkaneBurning(std::uint64_t p);

/// Ha + Ob = H2O + H2O2 + O3: three independent ways, counts as large as `a` and `b`.
std::string HydrogenOxides(std::uint64_t a, std::uint64_t b);

}  // namespace zentavir::balancer
