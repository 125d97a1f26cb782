#include "balancer/solver/lattice_search.h"

#include <algorithm>
#include <utility>

namespace zentavir::balancer {
namespace {

using Vector = std::vector<mpz_class>;
using Columns = std::vector<Vector>;  // a basis, one vector per column

// A unimodular U (as columns) with w·U = (g, 0, ..., 0), g = gcd(w) ≥ 0: its first column
// reaches the gcd, and the others span the integer vectors orthogonal to w.
Columns Unimodular(Vector w) {
    const std::size_t k = w.size();
    Columns u(k, Vector(k, 0));
    for (std::size_t i = 0; i < k; ++i) u[i][i] = 1;
    for (std::size_t i = 1; i < k; ++i) {
        if (sgn(w[i]) == 0) continue;
        mpz_class g, s, t;
        mpz_gcdext(g.get_mpz_t(), s.get_mpz_t(), t.get_mpz_t(), w[0].get_mpz_t(), w[i].get_mpz_t());
        // (col0, coli) ← (s·col0 + t·coli, −(wi/g)·col0 + (w0/g)·coli): determinant 1.
        const mpz_class a = w[i] / g, b = w[0] / g;
        for (std::size_t r = 0; r < k; ++r) {
            const mpz_class first = s * u[0][r] + t * u[i][r];
            u[i][r] = b * u[i][r] - a * u[0][r];
            u[0][r] = first;
        }
        w[0] = g;
        w[i] = 0;
    }
    if (sgn(w[0]) < 0) {
        for (mpz_class& v : u[0]) v = -v;
    }
    return u;
}

// Columns of `basis` combined by the columns of `u`.
Columns Combine(const Columns& basis, const Columns& u, WorkBudget& budget) {
    const std::size_t length = basis.empty() ? 0 : basis[0].size();
    Columns out(u.size(), Vector(length, 0));
    for (std::size_t c = 0; c < u.size(); ++c) {
        for (std::size_t i = 0; i < basis.size(); ++i) {
            if (sgn(u[c][i]) == 0) continue;
            budget.Spend(length * WorkSteps(u[c][i]));
            for (std::size_t r = 0; r < length; ++r) out[c][r] += u[c][i] * basis[i][r];
        }
    }
    return out;
}

mpz_class Dot(const Vector& a, const Vector& b) {
    mpz_class sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

mpz_class Round(const mpq_class& q) {
    mpz_class r;
    const mpz_class twice = 2 * q.get_num() + q.get_den();
    const mpz_class den = 2 * q.get_den();
    mpz_fdiv_q(r.get_mpz_t(), twice.get_mpz_t(), den.get_mpz_t());
    return r;
}

// Lenstra-Lenstra-Lovász reduction of the columns of `basis` (few of them), exact, on their Gram
// matrix: short, nearly orthogonal vectors, so that branching on one coordinate cuts the
// feasible region across rather than along.
Columns LllReduced(const Columns& basis, WorkBudget& budget) {
    const std::size_t k = basis.size();
    if (k < 2) return basis;
    Columns u(k, Vector(k, 0));
    for (std::size_t i = 0; i < k; ++i) u[i][i] = 1;
    std::vector<Vector> gram(k, Vector(k));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) gram[i][j] = Dot(basis[i], basis[j]);
    }
    // The Gram matrix of the current basis u.
    const auto current = [&](std::size_t i, std::size_t j) {
        budget.Look();  // k² products of numbers that grow with the reduction
        mpz_class sum = 0;
        for (std::size_t a = 0; a < k; ++a) {
            for (std::size_t b = 0; b < k; ++b) sum += u[i][a] * gram[a][b] * u[j][b];
        }
        return sum;
    };
    std::vector<std::vector<mpq_class>> mu(k, std::vector<mpq_class>(k));
    std::vector<mpq_class> norm(k);  // squared lengths of the Gram-Schmidt vectors
    const auto orthogonalize = [&] {
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j <= i; ++j) {
                mpq_class r = current(i, j);
                for (std::size_t l = 0; l < j; ++l) r -= mu[i][l] * mu[j][l] * norm[l];
                if (j == i) {
                    norm[i] = r;
                } else {
                    mu[i][j] = r / norm[j];
                }
            }
        }
    };
    orthogonalize();
    const mpq_class delta(3, 4);
    std::size_t i = 1;
    while (i < k) {
        budget.Look();  // each turn orthogonalizes again, in fractions: too uneven to count
        for (std::size_t j = i; j-- > 0;) {
            const mpz_class q = Round(mu[i][j]);
            if (sgn(q) == 0) continue;
            for (std::size_t a = 0; a < k; ++a) u[i][a] -= q * u[j][a];
            orthogonalize();
        }
        if (norm[i] >= (delta - mu[i][i - 1] * mu[i][i - 1]) * norm[i - 1]) {
            ++i;
        } else {
            std::swap(u[i], u[i - 1]);
            orthogonalize();
            i = std::max<std::size_t>(i - 1, 1);
        }
    }
    return Combine(basis, u, budget);
}

// The solution of the square system a·v = b (rows of a), which is regular.
std::vector<mpq_class> SolveSquare(std::vector<std::vector<mpq_class>> a, std::vector<mpq_class> b,
                                   WorkBudget& budget) {
    const std::size_t k = b.size();
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t p = c;
        while (sgn(a[p][c]) == 0) ++p;
        std::swap(a[p], a[c]);
        std::swap(b[p], b[c]);
        for (std::size_t r = 0; r < k; ++r) {
            if (r == c || sgn(a[r][c]) == 0) continue;
            budget.Look();  // a row of fractions
            const mpq_class f = a[r][c] / a[c][c];
            for (std::size_t i = c; i < k; ++i) a[r][i] -= f * a[c][i];
            b[r] -= f * b[c];
        }
    }
    std::vector<mpq_class> v(k);
    for (std::size_t c = 0; c < k; ++c) v[c] = b[c] / a[c][c];
    return v;
}

// Constraints rows[i]·v ≥ bounds[i] on v ∈ R^k; the rows span R^k.
struct Constraints {
    std::vector<Vector> rows;
    Vector bounds;
};

// A point v minimizing w·v under `c`, or nothing when none satisfies them; w·v must be bounded
// below where they hold. Solves the dual (maximize bounds·y with rowsᵀy = w, y ≥ 0) by the
// simplex method in exact fractions; its basis names k constraints that hold with equality at
// the primal optimum. Bland's rule: it never cycles.
std::optional<std::vector<mpq_class>> Minimize(const Constraints& c, const Vector& w,
                                               WorkBudget& budget) {
    const std::size_t k = w.size();
    const std::size_t m = c.rows.size();
    const std::size_t width = m + k;  // the dual's variables, then one artificial per row
    std::vector<std::vector<mpq_class>> t(k, std::vector<mpq_class>(width));
    std::vector<mpq_class> rhs(k);
    std::vector<std::size_t> basis(k);
    for (std::size_t i = 0; i < k; ++i) {
        const int flip = sgn(w[i]) < 0 ? -1 : 1;
        for (std::size_t j = 0; j < m; ++j) t[i][j] = flip * c.rows[j][i];
        t[i][m + i] = 1;
        rhs[i] = flip * w[i];
        basis[i] = m + i;
    }
    const auto pivot = [&](std::size_t row, std::size_t column) {
        budget.Look();  // a pivot works on the whole tableau in fractions
        const mpq_class p = t[row][column];
        for (mpq_class& v : t[row]) v /= p;
        rhs[row] /= p;
        for (std::size_t r = 0; r < k; ++r) {
            if (r == row || sgn(t[r][column]) == 0) continue;
            const mpq_class f = t[r][column];
            for (std::size_t j = 0; j < width; ++j) {
                if (sgn(t[row][j]) != 0) t[r][j] -= f * t[row][j];
            }
            rhs[r] -= f * rhs[row];
        }
        basis[row] = column;
    };
    // Minimizes cost·y over the first `usable` columns; false when unbounded.
    const auto run = [&](const std::vector<mpq_class>& cost, std::size_t usable) {
        for (;;) {
            std::size_t entering = usable;
            for (std::size_t j = 0; j < usable && entering == usable; ++j) {
                if (std::find(basis.begin(), basis.end(), j) != basis.end()) continue;
                budget.Look();  // a column's reduced cost: k products of fractions
                mpq_class reduced = cost[j];
                for (std::size_t i = 0; i < k; ++i) reduced -= cost[basis[i]] * t[i][j];
                if (sgn(reduced) < 0) entering = j;
            }
            if (entering == usable) return true;
            std::size_t leaving = k;
            mpq_class best;
            for (std::size_t i = 0; i < k; ++i) {
                if (sgn(t[i][entering]) <= 0) continue;
                const mpq_class ratio = rhs[i] / t[i][entering];
                if (leaving == k || ratio < best || (ratio == best && basis[i] < basis[leaving])) {
                    leaving = i;
                    best = ratio;
                }
            }
            if (leaving == k) return false;
            pivot(leaving, entering);
        }
    };
    std::vector<mpq_class> cost(width, 0);
    for (std::size_t j = m; j < width; ++j) cost[j] = 1;
    run(cost, width);
    for (std::size_t i = 0; i < k; ++i) {
        if (basis[i] >= m && sgn(rhs[i]) != 0) return std::nullopt;  // the dual has no point
    }
    for (std::size_t i = 0; i < k; ++i) {
        if (basis[i] < m) continue;
        std::size_t j = 0;
        while (sgn(t[i][j]) == 0) ++j;  // the rows span R^k, so there is one
        pivot(i, j);
    }
    for (std::size_t j = 0; j < m; ++j) cost[j] = -c.bounds[j];
    if (!run(cost, m)) return std::nullopt;  // the dual is unbounded: no primal point
    std::vector<std::vector<mpq_class>> a(k, std::vector<mpq_class>(k));
    std::vector<mpq_class> b(k);
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) a[i][j] = c.rows[basis[i]][j];
        b[i] = c.bounds[basis[i]];
    }
    return SolveSquare(std::move(a), std::move(b), budget);
}

mpq_class DotQ(const Vector& w, const std::vector<mpq_class>& v) {
    mpq_class sum = 0;
    for (std::size_t i = 0; i < w.size(); ++i) sum += w[i] * v[i];
    return sum;
}

mpz_class Ceil(const mpq_class& q) {
    mpz_class r;
    mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

// The integer v minimizing w·v under `constraints`, by depth-first branch and bound.
class BranchAndBound {
  public:
    /// `branches` counts the branches of every goal of one search, against limits.max_branches.
    BranchAndBound(Constraints constraints, Vector w, const SearchLimits& limits,
                   WorkBudget& budget, std::uint64_t& branches)
        : c_(std::move(constraints)),
          w_(std::move(w)),
          limits_(limits),
          budget_(budget),
          branches_(branches) {}

    /// Starts from a known integer point, if any, which bounds the search.
    void Offer(Vector v) {
        value_ = Dot(w_, v);
        best_ = std::move(v);
    }

    std::optional<Vector> Run() {
        if (w_.size() == 1) return OnLine();
        Branch();
        return best_;
    }

  private:
    // One unknown: the constraints bound it from below and above, and the goal takes an end.
    std::optional<Vector> OnLine() const {
        std::optional<mpz_class> lowest, highest;
        for (std::size_t i = 0; i < c_.rows.size(); ++i) {
            const mpz_class& a = c_.rows[i][0];
            const mpz_class& b = c_.bounds[i];
            mpz_class q;
            if (sgn(a) > 0) {
                mpz_cdiv_q(q.get_mpz_t(), b.get_mpz_t(), a.get_mpz_t());
                if (!lowest || q > *lowest) lowest = q;
            } else if (sgn(a) < 0) {
                mpz_fdiv_q(q.get_mpz_t(), b.get_mpz_t(), a.get_mpz_t());
                if (!highest || q < *highest) highest = q;
            } else if (sgn(b) > 0) {
                return std::nullopt;
            }
        }
        if (lowest && highest && *lowest > *highest) return std::nullopt;
        const auto& end = sgn(w_[0]) > 0 ? lowest : highest;
        if (!end) return best_;  // unbounded towards the goal: only a start offered can end it
        return Vector{*end};
    }

    // Keeps the recursion's stack small; a search this deep is one that would not end soon.
    static constexpr std::size_t kMaxDepth = 400;

    void Branch(std::size_t depth = 0) {
        if (++branches_ > limits_.max_branches) {
            throw SearchTooLarge{SearchTooLarge::Bound::kBranches};
        }
        if (depth > kMaxDepth) throw SearchTooLarge{SearchTooLarge::Bound::kDepth};
        budget_.Look();
        const auto point = Minimize(c_, w_, budget_);
        if (!point) return;
        if (best_ && Ceil(DotQ(w_, *point)) >= value_) return;
        std::size_t split = point->size();
        for (std::size_t i = 0; i < point->size() && split == point->size(); ++i) {
            if ((*point)[i].get_den() != 1) split = i;
        }
        if (split == point->size()) {
            Vector v;
            for (const mpq_class& q : *point) v.push_back(q.get_num());
            Offer(std::move(v));
            return;
        }
        // v[split] ≤ floor, then v[split] ≥ floor + 1, the side nearer the optimum first.
        const mpq_class& at = (*point)[split];
        mpz_class floor;
        mpz_fdiv_q(floor.get_mpz_t(), at.get_num_mpz_t(), at.get_den_mpz_t());
        const bool down_first = at - floor <= mpq_class(1, 2);
        for (int side = 0; side < 2; ++side) {
            const bool down = (side == 0) == down_first;
            Vector row(point->size(), 0);
            row[split] = down ? -1 : 1;
            c_.rows.push_back(std::move(row));
            c_.bounds.push_back(down ? mpz_class(-floor) : mpz_class(floor + 1));
            Branch(depth + 1);
            c_.rows.pop_back();
            c_.bounds.pop_back();
        }
    }

    Constraints c_;
    Vector w_;
    const SearchLimits& limits_;
    WorkBudget& budget_;
    std::optional<Vector> best_;
    mpz_class value_;
    std::uint64_t& branches_;
};

// A basis (columns, species long) of the balances of `m`: each column is a whole balance, and
// every whole balance is one combination of them with whole factors.
Columns BalanceLattice(const Matrix<mpz_class>& m, WorkBudget& budget) {
    const std::size_t n = m.columns();
    Matrix<mpz_class> reduced = m;
    const std::vector<std::size_t> pivots = RowReduce(reduced, budget);
    const std::vector<std::size_t> free = FreeColumns(pivots, n);
    const std::size_t k = free.size();
    // Values f of the free species whose pivot species come out whole, as a lattice in Z^k:
    // each row r asks sum(row · f) ≡ 0 modulo its pivot.
    Columns f(k, Vector(k, 0));
    for (std::size_t i = 0; i < k; ++i) f[i][i] = 1;
    for (std::size_t r = 0; r < pivots.size(); ++r) {
        const mpz_class& q = reduced(r, pivots[r]);
        if (q == 1) continue;
        Vector w(k + 1);
        for (std::size_t i = 0; i < k; ++i) {
            budget.Spend(k * WorkSteps(q));
            mpz_class sum = 0;
            for (std::size_t a = 0; a < k; ++a) sum += reduced(r, free[a]) * f[i][a];
            w[i] = sum % q;
        }
        w[k] = q;
        // (u, t) with w·(u, t) = 0 are those u that satisfy the row; drop t.
        Columns u = Unimodular(w);
        Columns solutions;
        for (std::size_t c = 1; c <= k; ++c) {
            u[c].pop_back();
            solutions.push_back(std::move(u[c]));
        }
        f = Combine(f, solutions, budget);
    }
    Columns basis(k, Vector(n, 0));
    for (std::size_t i = 0; i < k; ++i) {
        budget.Spend(pivots.size() * k);
        for (std::size_t a = 0; a < k; ++a) basis[i][free[a]] = f[i][a];
        for (std::size_t r = 0; r < pivots.size(); ++r) {
            mpz_class sum = 0;
            for (std::size_t a = 0; a < k; ++a) sum += reduced(r, free[a]) * f[i][a];
            basis[i][pivots[r]] = -sum / reduced(r, pivots[r]);
        }
    }
    return basis;
}

}  // namespace

std::optional<std::vector<mpz_class>> LatticeSmallestBalance(const Matrix<mpz_class>& m,
                                                             const SearchLimits& limits,
                                                             WorkBudget& budget) {
    const std::size_t n = m.columns();
    // Balances x = origin + basis·v over whole v; each goal fixed narrows the basis by one.
    Vector origin(n, 0);
    Columns basis = BalanceLattice(m, budget);
    std::uint64_t branches = 0;
    for (std::size_t goal = 0; goal <= n && !basis.empty(); ++goal) {
        basis = LllReduced(basis, budget);
        const std::size_t k = basis.size();
        // The goal as a function of v: the sum first, then each coefficient in order.
        Vector w(k, 0);
        for (std::size_t i = 0; i < k; ++i) {
            if (goal == 0) {
                for (const mpz_class& v : basis[i]) w[i] += v;
            } else {
                w[i] = basis[i][goal - 1];
            }
        }
        if (std::all_of(w.begin(), w.end(), [](const mpz_class& v) { return sgn(v) == 0; })) {
            continue;  // the goal is already fixed
        }
        Constraints constraints;
        for (std::size_t j = 0; j < n; ++j) {
            Vector row(k);
            for (std::size_t i = 0; i < k; ++i) row[i] = basis[i][j];
            constraints.rows.push_back(std::move(row));
            constraints.bounds.push_back(1 - origin[j]);
        }
        BranchAndBound search(constraints, w, limits, budget, branches);
        if (goal == 0) {
            // The balances form a cone: a multiple of the relaxation's optimum that is whole is
            // a balance, and bounds the search.
            const auto relaxed = Minimize(constraints, w, budget);
            if (!relaxed) return std::nullopt;
            mpz_class denominator = 1;
            for (const mpq_class& q : *relaxed) denominator = lcm(denominator, q.get_den());
            Vector start;
            for (const mpq_class& q : *relaxed)
                start.push_back(q.get_num() * (denominator / q.get_den()));
            search.Offer(std::move(start));
        }
        const auto best = search.Run();
        if (!best) return std::nullopt;
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < n; ++j) origin[j] += (*best)[i] * basis[i][j];
        }
        Columns along = Unimodular(w);
        along.erase(along.begin());
        basis = Combine(basis, along, budget);
    }
    return origin;
}

}  // namespace zentavir::balancer
