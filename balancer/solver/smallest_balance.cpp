#include "balancer/solver/smallest_balance.h"

#include <algorithm>
#include <bitset>

#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/lattice_search.h"

namespace zentavir::balancer {
namespace {

// The unknowns are S (the sum of the coefficients) and the coefficients x1..xn, in the order in
// which the smallest balance is judged: (S, x1, x2, ...). Row reduction with the pivots taken
// from the last unknown backwards leaves as free unknowns the earliest ones in that order, and
// every other unknown a function of free unknowns that come before it. So the lexicographically
// smallest point is found by fixing the free unknowns one after the other, each at its smallest
// possible value: exact bounds for each come from projecting the inequalities x >= 1 with
// Fourier-Motzkin elimination, and integrality is checked as soon as an unknown is fixed.
//
// This walk is fast while few candidates lie between the bounds and the answer; when it passes
// its bounds, the exact lattice search (lattice_search.h) takes over, whose cost does not grow
// with the counts.

// One bit per species: every reaction the reader lets through fits.
constexpr std::size_t kMaxHistory = 256;
static_assert(kMaxSpecies <= kMaxHistory);

// Candidate values the walk tries, for a reaction of two or three independent ways, before the
// exact search takes over.
constexpr std::uint64_t kShortWalk = 100;

// The largest count for which the walk goes first with its whole bounds.
constexpr long kSmallCount = 1 << 16;

// sum(a[i] * f[i]) >= b over the free unknowns f; `history` holds the original inequalities
// that were combined into it (Chernikov's rule drops those combined from too many).
template <class Int>
struct Inequality {
    std::vector<Int> a;
    Int b;
    std::bitset<kMaxHistory> history;
};

// A pivot unknown: pivot * x + sum(coefficient[k] * f[k]) = 0.
template <class Int>
struct Dependent {
    std::size_t column;
    Int pivot;
    std::vector<Int> coefficient;
    std::size_t level;  // the last free unknown it depends on
};

template <class Int>
void DivideByContent(Inequality<Int>& q) {
    Int g = Abs(q.b);
    for (std::size_t i = 0; i < q.a.size() && g != 1; ++i) g = Gcd(g, q.a[i]);
    if (g > 1) {
        for (Int& a : q.a) a = a / g;
        q.b = q.b / g;
    }
}

// v ≡ residue (mod modulus), modulus >= 1.
template <class Int>
struct Congruence {
    Int residue;
    Int modulus;
};

template <class Int>
Int Mod(const Int& a, const Int& m) {
    return a - FloorDiv(a, m) * m;
}

// The inverse of a modulo m, for a and m without common factor (m >= 1).
template <class Int>
Int Inverse(const Int& a, const Int& m) {
    Int old_r = Mod<Int>(a, m), r = m, old_s = 1, s = 0;
    while (Sign(r) != 0) {
        const Int q = old_r / r;
        Int next = old_r - q * r;
        old_r = r;
        r = next;
        next = old_s - q * s;
        old_s = s;
        s = next;
    }
    return Mod<Int>(old_s, m);
}

// Both congruences at once, or nothing when they contradict each other.
template <class Int>
std::optional<Congruence<Int>> Merge(const Congruence<Int>& p, const Congruence<Int>& q) {
    const Int g = Gcd(p.modulus, q.modulus);
    const Int difference = q.residue - p.residue;
    if (!Divides(g, difference)) return std::nullopt;
    const Int step = q.modulus / g;
    const Int t = Mod<Int>((difference / g) * Inverse<Int>(p.modulus / g, step), step);
    const Int modulus = p.modulus * step;
    return Congruence<Int>{Mod<Int>(p.residue + p.modulus * t, modulus), modulus};
}

template <class Int>
class Search {
  public:
    Search(const Matrix<Int>& m, const SearchLimits& limits, WorkBudget& budget)
        : limits_(limits), budget_(budget), n_(m.columns()) {
        // Columns: 0 is S, 1..n are the coefficients. Row 0: S - x1 - ... - xn = 0.
        Matrix<Int> a(m.rows() + 1, n_ + 1);
        a(0, 0) = 1;
        for (std::size_t j = 0; j < n_; ++j) a(0, j + 1) = -1;
        for (std::size_t r = 0; r < m.rows(); ++r) {
            for (std::size_t j = 0; j < n_; ++j) a(r + 1, j + 1) = m(r, j);
        }
        std::vector<std::size_t> order(n_ + 1);
        for (std::size_t c = 0; c <= n_; ++c) order[c] = n_ - c;
        const std::vector<std::size_t> pivots = RowReduce(a, order, budget_);
        free_ = FreeColumns(pivots, n_ + 1);
        free_index_.assign(n_ + 1, kNone);
        for (std::size_t k = 0; k < free_.size(); ++k) free_index_[free_[k]] = k;
        for (std::size_t r = 0; r < pivots.size(); ++r) {
            Dependent<Int> d{pivots[r], a(r, pivots[r]), std::vector<Int>(free_.size()), kNone};
            for (std::size_t k = 0; k < free_.size(); ++k) {
                d.coefficient[k] = a(r, free_[k]);
                if (Sign(d.coefficient[k]) != 0) d.level = k;
            }
            dependents_.push_back(std::move(d));
        }
    }

    /// How many independent ways the reaction balances in.
    std::size_t Ways() const { return free_.size(); }

    /// Lowers the bound on candidate values tried.
    void LimitSteps(std::uint64_t steps) { limits_.max_steps = std::min(limits_.max_steps, steps); }

    std::optional<std::vector<Int>> Run(SearchGoal goal) {
        // With S fixed by the other unknowns, every balance sums to zero.
        if (free_.empty() || free_[0] != 0) return std::nullopt;
        for (const Dependent<Int>& d : dependents_) {
            if (d.level == kNone) return std::nullopt;  // a coefficient that must be 0
        }
        if (free_.size() == 1) return OnlyBalance();
        // A search is the costly part: it looks at the clock before its first step.
        budget_.Look();
        if (!Project()) return std::nullopt;
        if (goal == SearchGoal::kAnyExists) return std::vector<Int>{};
        values_.assign(free_.size(), Int(0));
        if (!AssignSmallestFrom(0)) return std::nullopt;
        std::vector<Int> x(n_);
        for (std::size_t j = 1; j <= n_; ++j) {
            if (free_index_[j] != kNone) x[j - 1] = values_[free_index_[j]];
        }
        for (const Dependent<Int>& d : dependents_) x[d.column - 1] = Value(d);
        return x;
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // One way to balance: every coefficient is a multiple of S.
    std::optional<std::vector<Int>> OnlyBalance() const {
        Int lcm = 1;
        for (const Dependent<Int>& d : dependents_) lcm = lcm / Gcd(lcm, d.pivot) * d.pivot;
        std::vector<Int> x(n_);
        Int g = 0;
        for (const Dependent<Int>& d : dependents_) {
            if (d.column == 0) continue;
            const Int value = -d.coefficient[0] * (lcm / d.pivot);
            if (Sign(value) <= 0) return std::nullopt;
            x[d.column - 1] = value;
            g = Gcd(g, value);
        }
        for (Int& value : x) value = value / g;
        return x;
    }

    Int Value(const Dependent<Int>& d) const {
        Int sum = 0;
        for (std::size_t k = 0; k <= d.level; ++k) sum -= d.coefficient[k] * values_[k];
        return sum / d.pivot;
    }

    // Projects {x >= 1} onto the first 1, 2, ... free unknowns; false when it is empty.
    bool Project() {
        const std::size_t d = free_.size();
        if (n_ > kMaxHistory) throw SearchTooLarge{SearchTooLarge::Bound::kSpecies};
        std::vector<Inequality<Int>> system;
        for (std::size_t j = 1; j <= n_; ++j) {
            Inequality<Int> q{std::vector<Int>(d), 1, {}};
            q.history.set(j - 1);
            if (free_index_[j] != kNone) {
                q.a[free_index_[j]] = 1;
            } else {
                const auto& dep = *std::find_if(dependents_.begin(), dependents_.end(),
                                                [&](const auto& e) { return e.column == j; });
                for (std::size_t k = 0; k < d; ++k) q.a[k] = -dep.coefficient[k];
                q.b = dep.pivot;
                DivideByContent(q);
            }
            system.push_back(std::move(q));
        }
        bounds_.assign(d, {});
        for (std::size_t k = d; k-- > 0;) {
            std::vector<Inequality<Int>> next;
            std::vector<const Inequality<Int>*> lower, upper;
            for (const auto& q : system) {
                budget_.Spend(d);  // a copy of the inequality, to one list or the other
                const int s = Sign(q.a[k]);
                if (s == 0) {
                    next.push_back(q);
                } else {
                    (s > 0 ? lower : upper).push_back(&q);
                    bounds_[k].push_back(q);
                }
            }
            if (k == 0) break;
            const std::size_t eliminated = d - k;
            for (const auto* p : lower) {
                for (const auto* q : upper) {
                    budget_.Spend((k + d) * WorkSteps(q->b));
                    const auto history = p->history | q->history;
                    if (history.count() > eliminated + 1) continue;  // redundant
                    Inequality<Int> c{std::vector<Int>(d), 0, history};
                    const Int wp = -q->a[k];
                    const Int wq = p->a[k];
                    for (std::size_t i = 0; i < k; ++i) c.a[i] = p->a[i] * wp + q->a[i] * wq;
                    c.b = p->b * wp + q->b * wq;
                    DivideByContent(c);
                    if (std::all_of(c.a.begin(), c.a.end(),
                                    [](const Int& v) { return Sign(v) == 0; })) {
                        if (Sign(c.b) > 0) return false;
                        continue;
                    }
                    next.push_back(std::move(c));
                    // Bounds the work, not only what is kept: duplicates are few.
                    if (next.size() > 4 * limits_.max_constraints) {
                        throw SearchTooLarge{SearchTooLarge::Bound::kConstraints};
                    }
                }
            }
            budget_.Spend(next.size() * d);
            Deduplicate(next);
            budget_.Look();  // the sort is not counted in steps
            if (next.size() > limits_.max_constraints) {
                throw SearchTooLarge{SearchTooLarge::Bound::kConstraints};
            }
            system = std::move(next);
        }
        // Bounds on S alone must leave room for a value.
        const Range s = RangeOf(0);
        return !s.has_upper || s.lowest <= s.highest;
    }

    // The values from `lowest` up to `highest` (or without end).
    struct Range {
        Int lowest = 1;
        Int highest = 0;
        bool has_upper = false;
    };

    // What bounds_[k] allow for free unknown k, the ones before it fixed at values_.
    Range RangeOf(std::size_t k) const {
        budget_.Spend((bounds_[k].size() + 1) * (k + 1));
        Range range;
        for (const auto& q : bounds_[k]) {
            Int rest = q.b;
            for (std::size_t i = 0; i < k; ++i) rest -= q.a[i] * values_[i];
            if (Sign(q.a[k]) > 0) {
                range.lowest = std::max(range.lowest, CeilDiv(rest, q.a[k]));
            } else {
                const Int h = FloorDiv(rest, q.a[k]);
                range.highest = range.has_upper ? std::min(range.highest, h) : h;
                range.has_upper = true;
            }
        }
        return range;
    }

    static void Deduplicate(std::vector<Inequality<Int>>& system) {
        std::sort(system.begin(), system.end(), [](const auto& p, const auto& q) {
            if (p.a != q.a) return p.a < q.a;
            return p.b > q.b;  // the tightest first
        });
        system.erase(std::unique(system.begin(), system.end(),
                                 [](const auto& p, const auto& q) { return p.a == q.a; }),
                     system.end());
    }

    // Gives free unknown k and the ones after it their smallest values that fit, in order;
    // false if none fit.
    bool AssignSmallestFrom(std::size_t k) {
        auto [lowest, highest, has_upper] = RangeOf(k);
        if (k > 0 && (!has_upper || values_[0] < highest)) {
            highest = values_[0];  // no coefficient exceeds the sum
            has_upper = true;
        }
        // Only values that keep the unknowns fixed with this one whole are worth trying.
        const auto whole = WholeValues(k);
        if (!whole) return false;
        for (Int v = lowest + Mod<Int>(whole->residue - lowest, whole->modulus);
             !has_upper || v <= highest; v += whole->modulus) {
            if (++steps_ > limits_.max_steps) throw SearchTooLarge{SearchTooLarge::Bound::kSteps};
            budget_.Spend(1 + dependents_.size());
            values_[k] = v;
            if (!Integral(k)) continue;
            if (k + 1 == free_.size() || AssignSmallestFrom(k + 1)) return true;
        }
        return false;
    }

    // The values of free unknown k for which the unknowns that it fixes come out whole.
    std::optional<Congruence<Int>> WholeValues(std::size_t k) const {
        budget_.Spend(dependents_.size() * (k + 1));
        Congruence<Int> all{0, 1};
        for (const Dependent<Int>& d : dependents_) {
            if (d.level != k) continue;
            // coefficient[k] * v ≡ -(the rest) (mod pivot)
            Int rest = 0;
            for (std::size_t i = 0; i < k; ++i) rest += d.coefficient[i] * values_[i];
            const Int g = Gcd(d.coefficient[k], d.pivot);
            if (!Divides(g, rest)) return std::nullopt;
            const Int modulus = d.pivot / g;
            const Int residue =
                Mod<Int>((-rest / g) * Inverse<Int>(d.coefficient[k] / g, modulus), modulus);
            const auto merged = Merge(all, Congruence<Int>{residue, modulus});
            if (!merged) return std::nullopt;
            all = *merged;
        }
        return all;
    }

    // Whether the unknowns that depend on free unknowns up to k come out whole.
    bool Integral(std::size_t k) const {
        for (const Dependent<Int>& d : dependents_) {
            if (d.level != k) continue;
            Int sum = 0;
            for (std::size_t i = 0; i <= k; ++i) sum += d.coefficient[i] * values_[i];
            if (!Divides(d.pivot, sum)) return false;
        }
        return true;
    }

    SearchLimits limits_;
    WorkBudget& budget_;
    std::size_t n_;
    std::vector<std::size_t> free_;        // free columns, ascending; S first when S is free
    std::vector<std::size_t> free_index_;  // by column
    std::vector<Dependent<Int>> dependents_;
    std::vector<std::vector<Inequality<Int>>> bounds_;  // per free unknown: inequalities on it
    std::vector<Int> values_;
    std::uint64_t steps_ = 0;
};

// Whether every count in `m` is small enough for the walk to be the quicker search.
template <class Int>
bool SmallCounts(const Matrix<Int>& m) {
    for (std::size_t r = 0; r < m.rows(); ++r) {
        for (std::size_t c = 0; c < m.columns(); ++c) {
            if (Abs(m(r, c)) > kSmallCount) return false;
        }
    }
    return true;
}

template <class Int>
std::optional<std::vector<Int>> SearchSmallest(const Matrix<Int>& m, const SearchLimits& limits,
                                               WorkBudget& budget, SearchGoal goal,
                                               std::size_t* ways) {
    Search<Int> search(m, limits, budget);
    if (ways != nullptr) *ways = search.Ways();
    if (goal == SearchGoal::kAnyExists || search.Ways() < 2) return search.Run(goal);
    // Small counts leave few candidates, which the walk tries faster than the exact search
    // sets up; large counts can leave a long way between the relaxation's bound and the first
    // whole balance, which the exact search does not walk. With two or three ways the exact
    // search is cheap, so the walk gets only a short try; but with small counts it is the walk
    // that is cheap, and a few such reactions would cost the exact search its whole time.
    if (search.Ways() <= 3 && !SmallCounts(m)) search.LimitSteps(kShortWalk);
    try {
        return search.Run(goal);
    } catch (const SearchTooLarge& e) {
        if (e.bound == SearchTooLarge::Bound::kTime) throw;
    }
    Matrix<mpz_class> exact(m.rows(), m.columns());
    for (std::size_t r = 0; r < m.rows(); ++r) {
        for (std::size_t c = 0; c < m.columns(); ++c) exact(r, c) = ToMpz(m(r, c));
    }
    const auto x = LatticeSmallestBalance(exact, limits, budget);
    if (!x) return std::nullopt;
    std::vector<Int> balance;
    for (const mpz_class& v : *x) balance.push_back(FromMpz<Int>(v));
    return balance;
}

}  // namespace

template <class Int>
std::optional<std::vector<Int>> SmallestBalance(const Matrix<Int>& m, const SearchLimits& limits,
                                                WorkBudget& budget, SearchGoal goal,
                                                std::size_t* ways) {
    try {
        return SearchSmallest(m, limits, budget, goal, ways);
    } catch (const BudgetPassed& passed) {
        // Out of time is one of the search's bounds; a slice that ends or work called off is not
        // the search's to tell.
        if (passed.limit == BudgetPassed::Limit::kWhole ||
            passed.limit == BudgetPassed::Limit::kPart) {
            throw SearchTooLarge{SearchTooLarge::Bound::kTime};
        }
        throw;
    }
}

template std::optional<std::vector<CheckedInt>> SmallestBalance(const Matrix<CheckedInt>&,
                                                                const SearchLimits&, WorkBudget&,
                                                                SearchGoal, std::size_t*);
template std::optional<std::vector<mpz_class>> SmallestBalance(const Matrix<mpz_class>&,
                                                               const SearchLimits&, WorkBudget&,
                                                               SearchGoal, std::size_t*);

}  // namespace zentavir::balancer
