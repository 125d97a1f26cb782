/*
 * Balances an ionic redox reaction by the ion-electron method, solving a small linear system in
 * exact fractions for each row of the electron balance. BalanceHalfReactions turns the species
 * into columns of atoms and charge, picks the medium from the ions present and hands the rows to
 * HalfOf. HalfOf lays out the system, OnlySolution solves it, and the signs of the answer tell on
 * which side water, the medium's ion and the electrons stand. The multipliers come last, since
 * they need the electron count of all the halves; one row that fails leaves the whole reaction
 * without half reactions.
 */
#include "balancer/explain/half_reactions.h"

#include <algorithm>
#include <cstddef>

#include "balancer/explain/formula_pieces.h"

namespace zentavir::balancer::explain {
namespace {

constexpr int kHydrogen = 1;
constexpr int kOxygen = 8;

// A species of a half reaction: its atoms, charge and name.
struct Column {
    std::vector<AtomCount> atoms;
    long charge = 0;
    std::string name;
    // Set in HalfOf for products; columns built from the reaction's species start as false,
    // whatever side they stand on there.
    bool right = false;
};

bool SameSpecies(const Column& a, const Column& b) {
    // CountAtoms lists an element once, so with equal sizes a one-way check is enough. The order
    // of atoms does not matter: a species written HO{-} matches OH{-}.
    if (a.charge != b.charge || a.atoms.size() != b.atoms.size()) return false;
    return std::all_of(a.atoms.begin(), a.atoms.end(), [&](const AtomCount& x) {
        return std::any_of(b.atoms.begin(), b.atoms.end(), [&](const AtomCount& y) {
            return x.element == y.element && x.atoms == y.atoms;
        });
    });
}

Column ColumnOf(const Species& species) {
    return Column{CountAtoms(species.formula), species.charge, species.written, false};
}

// The species of the reaction (`species`, each species' column) that is `wanted`, with its name
// as written, or `wanted` itself.
Column Named(const std::vector<Column>& species, Column wanted) {
    for (const Column& column : species) {
        if (SameSpecies(column, wanted)) return column;
    }
    return wanted;
}

bool Holds(const std::vector<Column>& species, const Column& wanted) {
    return std::any_of(species.begin(), species.end(),
                       [&](const Column& column) { return SameSpecies(column, wanted); });
}

// The one solution of m·x = 0 up to a factor, or none when there are none or many.
std::optional<std::vector<Fraction>> OnlySolution(std::vector<std::vector<Fraction>> m,
                                                  std::size_t columns) {
    // pivots[r] is the pivot column of row r; the back-substitution below relies on this pairing.
    std::vector<std::size_t> pivots;
    std::size_t row = 0;
    for (std::size_t c = 0; c < columns && row < m.size(); ++c) {
        std::size_t p = row;
        while (p < m.size() && sgn(m[p][c]) == 0) ++p;
        // No pivot here: the column stays free and the same row is tried on the next one.
        if (p == m.size()) continue;
        std::swap(m[p], m[row]);
        const Fraction lead = m[row][c];
        for (Fraction& v : m[row]) v /= lead;
        // Clearing the rows above as well as below leaves each pivot variable depending on the
        // free columns alone.
        for (std::size_t r = 0; r < m.size(); ++r) {
            if (r == row || sgn(m[r][c]) == 0) continue;
            const Fraction factor = m[r][c];
            for (std::size_t k = 0; k < columns; ++k) m[r][k] -= factor * m[row][k];
        }
        pivots.push_back(c);
        ++row;
    }
    // Exactly one free column means one solution up to a factor. With no free column only zero
    // solves the system; with more, the half reaction could be balanced in several ways.
    if (columns - pivots.size() != 1) return std::nullopt;
    std::size_t free = 0;
    while (std::find(pivots.begin(), pivots.end(), free) != pivots.end()) ++free;
    std::vector<Fraction> x(columns);
    x[free] = 1;
    for (std::size_t r = 0; r < pivots.size(); ++r) x[pivots[r]] = -m[r][free];
    return x;
}

// The half reaction of one row: its reactant and products, with water, the medium's ion and
// electrons added where the atoms and the charge need them.
std::optional<HalfReaction> HalfOf(const std::vector<Column>& species, const BalanceRow& row,
                                   const Column& water, const Column& ion) {
    std::vector<Column> columns{species[row.species]};
    for (const std::size_t product : row.products) {
        columns.push_back(species[product]);
        columns.back().right = true;
    }
    // Columns before this index are the row's own reactant and products, whose sides are fixed;
    // helpers after it may land on either side.
    const std::size_t named = columns.size();
    for (const Column& helper : {water, ion}) {
        // A helper that is already a reactant or product is not added again: two equal columns
        // would give the system a second free solution.
        if (std::none_of(columns.begin(), columns.begin() + static_cast<long>(named),
                         [&](const Column& c) { return SameSpecies(c, helper); })) {
            columns.push_back(helper);
        }
    }
    // Must stay the last column: the electron count is read from the back of the solution.
    columns.push_back(Column{{}, -1, "e", false});  // the electron
    std::vector<int> elements{kHydrogen, kOxygen};
    for (const Column& column : columns) {
        for (const AtomCount& atom : column.atoms) {
            if (std::find(elements.begin(), elements.end(), atom.element) == elements.end()) {
                elements.push_back(atom.element);
            }
        }
    }
    // One row per element and one for the charge; a product counts against the reactants.
    std::vector<std::vector<Fraction>> m(elements.size() + 1,
                                         std::vector<Fraction>(columns.size()));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int sign = columns[c].right ? -1 : 1;
        for (const AtomCount& atom : columns[c].atoms) {
            const auto e = std::find(elements.begin(), elements.end(), atom.element);
            m[static_cast<std::size_t>(e - elements.begin())][c] = sign * Fraction(atom.atoms);
        }
        m[elements.size()][c] = sign * columns[c].charge;
    }
    auto x = OnlySolution(std::move(m), columns.size());
    if (!x) return std::nullopt;
    // The solver sets the free column to 1, so the overall sign is arbitrary. For Fe{2+} to Fe{3+}
    // the electron is free and iron comes out as −1; flipping gives iron 1 and the electron −1,
    // that is, given up.
    if (sgn((*x)[0]) < 0) {
        for (Fraction& v : *x) v = -v;
    }
    for (std::size_t c = 0; c < named; ++c) {
        // A zero or negative value would drop a named species or move it across the equation, so
        // the row has no valid half reaction.
        if (sgn((*x)[c]) <= 0) return std::nullopt;
    }
    std::vector<Fraction> magnitudes;
    for (const Fraction& v : *x) magnitudes.push_back(abs(v));
    // For MnO4{-} to Mn{2+} in acid the solution is 1/5, 1/5, −4/5, 8/5, 1 (water, H{+} and the
    // electron last), which becomes 1, 1, 4, 8, 5.
    const std::vector<Whole> whole = SmallestWholeMultipliers(magnitudes);
    HalfReaction half;
    half.oxidation = row.oxidation;
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        // Water or the ion may not be needed, as in Fe{2+} to Fe{3+}.
        if (sgn((*x)[c]) == 0) continue;
        // Helpers were entered as reactants, so a negative value puts them on the right: the −4/5
        // of water above becomes 4H2O among the products.
        const bool right = c < named ? columns[c].right : sgn((*x)[c]) < 0;
        (right ? half.right : half.left).push_back(HalfTerm{columns[c].name, whole[c]});
    }
    half.electrons = sgn(x->back()) * whole.back();
    // The direction found from the charges must agree with the row's: electrons are negative
    // exactly for an oxidation. This also keeps zero out of the division in BalanceHalfReactions.
    if (sgn(half.electrons) == 0 || (half.electrons < 0) != row.oxidation) return std::nullopt;
    return half;
}

}  // namespace

std::optional<HalfReactions> BalanceHalfReactions(const Reaction& reaction,
                                                  const ElectronBalance& balance) {
    const bool ionic = std::any_of(reaction.species.begin(), reaction.species.end(),
                                   [](const Species& s) { return !s.formula.empty() && s.charge; });
    const Column water{{{kHydrogen, 2}, {kOxygen, 1}}, 0, "H2O", false};
    const Column proton{{{kHydrogen, 1}}, 1, "H{+}", false};
    const Column hydroxide{{{kOxygen, 1}, {kHydrogen, 1}}, -1, "OH{-}", false};
    if (!ionic) return std::nullopt;
    std::vector<Column> species;
    species.reserve(reaction.species.size());
    for (const Species& s : reaction.species) species.push_back(ColumnOf(s));
    const bool acid = Holds(species, proton);
    const bool base = Holds(species, hydroxide);
    // Equal flags mean neither ion or both, and then no single medium can be chosen.
    if (acid == base) return std::nullopt;
    HalfReactions halves;
    halves.medium = acid ? Medium::kAcid : Medium::kBase;
    const Column ion = Named(species, acid ? proton : hydroxide);
    const Column water_named = Named(species, water);
    std::vector<Fraction> shares;
    for (const BalanceRow& row : balance.rows) {
        auto half = HalfOf(species, row, water_named, ion);
        if (!half) return std::nullopt;
        // How often the half must run to move the row's electrons: a row of 5 electrons with
        // multiplier 1 and a half that takes 5 give 1, while 1 electron with multiplier 5 and a
        // half that gives 1 give 5.
        shares.push_back(row.electrons * row.multiplier / abs(half->electrons));
        halves.reactions.push_back(std::move(*half));
    }
    const std::vector<Whole> multipliers = SmallestWholeMultipliers(shares);
    for (std::size_t i = 0; i < multipliers.size(); ++i) {
        halves.reactions[i].multiplier = multipliers[i];
    }
    return halves;
}

}  // namespace zentavir::balancer::explain
