/*
 * Keeps one table of ions and neutral molecules and answers lookups on it. The formulas are parsed
 * into atoms on the first lookup, and the table then stays unchanged until the program ends, so
 * callers may keep the pointers they get. The anion list holds pointers into that same table
 * rather than copies. The disulfide test stands apart and looks only at an atomic number.
 */
#include "balancer/explain/known_groups.h"

#include <algorithm>
#include <string>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// Reads "Cr2O7" into its atoms; the table below is written as textbooks write the groups.
std::vector<GroupAtom> AtomsOf(std::string_view text) {
    // Atoms stay in written order and a repeated element is not merged: CH3COO gives C, H3, C, O,
    // O, five entries. SameAtoms relies on this order.
    std::vector<GroupAtom> atoms;
    for (std::size_t i = 0; i < text.size();) {
        // A lower-case letter after the capital belongs to the symbol, so "Cr2O7" starts with Cr,
        // while "CO" is read as C and then O.
        std::size_t length =
            (i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z') ? 2 : 1;
        GroupAtom atom{AtomicNumber(text.substr(i, length)), 0};
        i += length;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            atom.count = atom.count * 10 + static_cast<std::uint32_t>(text[i++] - '0');
        }
        // The count is still 0 when no digits followed the symbol, which means one atom.
        if (atom.count == 0) atom.count = 1;
        atoms.push_back(atom);
    }
    return atoms;
}

struct Row {
    std::string_view text;
    GroupRole role;
    std::vector<long> charges;
};

const std::vector<KnownGroup>& Groups() {
    static const std::vector<KnownGroup> groups = [] {
        const Row rows[] = {
            {"NH4", GroupRole::kCation, {1}},      {"OH", GroupRole::kAnion, {-1}},
            {"CN", GroupRole::kAnion, {-1}},       {"SCN", GroupRole::kAnion, {-1}},
            {"NO3", GroupRole::kAnion, {-1}},      {"NO2", GroupRole::kAnion, {-1}},
            {"SO4", GroupRole::kAnion, {-2}},      {"HSO4", GroupRole::kAnion, {-1}},
            {"SO3", GroupRole::kAnion, {-2}},      {"HSO3", GroupRole::kAnion, {-1}},
            {"S2O3", GroupRole::kAnion, {-2}},     {"CO3", GroupRole::kAnion, {-2}},
            {"HCO3", GroupRole::kAnion, {-1}},     {"C2O4", GroupRole::kAnion, {-2}},
            {"CH3COO", GroupRole::kAnion, {-1}},   {"PO4", GroupRole::kAnion, {-3}},
            {"HPO4", GroupRole::kAnion, {-2}},     {"H2PO4", GroupRole::kAnion, {-1}},
            {"AsO4", GroupRole::kAnion, {-3}},     {"AsO3", GroupRole::kAnion, {-3}},
            {"SiO3", GroupRole::kAnion, {-2}},     {"AlO2", GroupRole::kAnion, {-1}},
            {"CrO4", GroupRole::kAnion, {-2}},     {"Cr2O7", GroupRole::kAnion, {-2}},
            {"MnO4", GroupRole::kAnion, {-1, -2}}, {"ClO4", GroupRole::kAnion, {-1}},
            {"ClO3", GroupRole::kAnion, {-1}},     {"ClO2", GroupRole::kAnion, {-1}},
            {"ClO", GroupRole::kAnion, {-1}},      {"BrO3", GroupRole::kAnion, {-1}},
            {"IO3", GroupRole::kAnion, {-1}},      {"NH3", GroupRole::kLigand, {0}},
            {"H2O", GroupRole::kLigand, {0}},      {"CO", GroupRole::kLigand, {0}},
        };
        std::vector<KnownGroup> made;
        for (const Row& row : rows) {
            // The view in `row.text` may outlive the local `rows` because it points at a string
            // literal.
            made.push_back(KnownGroup{row.text, AtomsOf(row.text), row.role, row.charges});
        }
        return made;
    }();
    return groups;
}

bool SameAtoms(std::span<const GroupAtom> a, std::span<const GroupAtom> b) {
    // Given both ends, std::equal also compares the lengths, so a group that is merely the
    // beginning of `atoms` does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GroupAtom& x, const GroupAtom& y) {
                          return x.element == y.element && x.count == y.count;
                      });
}

}  // namespace

const KnownGroup* FindKnownGroup(std::span<const GroupAtom> atoms) {
    for (const KnownGroup& group : Groups()) {
        if (SameAtoms(group.atoms, atoms)) return &group;
    }
    return nullptr;
}

std::span<const KnownGroup* const> AnionsLongestFirst() {
    static const std::vector<const KnownGroup*> anions = [] {
        std::vector<const KnownGroup*> sorted;
        for (const KnownGroup& group : Groups()) {
            if (group.role == GroupRole::kAnion) sorted.push_back(&group);
        }
        // The size is the number of written entries, not of atoms: HCO3 has three and goes before
        // Cr2O7 with two. The stable sort leaves groups of equal size in table order, which keeps
        // the result predictable.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
            return a->atoms.size() > b->atoms.size();
        });
        return sorted;
    }();
    return anions;
}

bool FormsDisulfide(int metal) {
    constexpr int kPyriteMetals[] = {25, 26, 27, 28, 44, 76};  // Mn, Fe, Co, Ni, Ru, Os
    return std::find(std::begin(kPyriteMetals), std::end(kPyriteMetals), metal) !=
           std::end(kPyriteMetals);
}

}  // namespace zentavir::balancer::explain
