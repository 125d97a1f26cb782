#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zentavir::balancer::explain {

/// One element of a known group as it is written: Cr2 in Cr2O7.
struct GroupAtom {
    int element = 0;
    std::uint32_t count = 1;
};

enum class GroupRole {
    kCation,  ///< NH4: a salt's first group
    kAnion,   ///< SO4, NO3, CN...: a salt's last group, or a group in brackets
    kLigand,  ///< NH3, H2O, CO: a neutral molecule bound in a complex, in brackets only
};

/// An ion or molecule that textbooks name inside a formula, so that a species is read as they
/// read it: NH4NO3 as NH4⁺ and NO3⁻, K4[Fe(CN)6] with six CN⁻.
struct KnownGroup {
    std::string_view text;  ///< as written, "Cr2O7"
    std::vector<GroupAtom> atoms;
    GroupRole role = GroupRole::kAnion;
    /// The charges it may have, the usual one first: MnO4 is −1 (permanganate) or −2 (manganate),
    /// and the one the rest of the formula agrees with is taken.
    std::vector<long> charges;
};

/// The group written exactly as `atoms` (same elements, counts and order), or none.
const KnownGroup* FindKnownGroup(std::span<const GroupAtom> atoms);

/// The anions a formula may end with, longest first, so that HCO3 is taken before CO3.
std::span<const KnownGroup* const> AnionsLongestFirst();

/// Disulfide, S2 with charge −2, in the pyrite-type FeS2, CoS2, NiS2, MnS2, RuS2, OsS2; `metal`
/// is the atomic number of the metal that stands before S2.
bool FormsDisulfide(int metal);

}  // namespace zentavir::balancer::explain
