#include "balancer/solver/other_balance.h"

#include <optional>

namespace zentavir::balancer {
namespace {

template <class Int>
bool Parallel(const std::vector<Int>& a, const std::vector<Int>& b) {
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (Sign(a[i] * b[0] - a[0] * b[i]) != 0) return false;
    }
    return true;
}

// k·x + b for the smallest k that makes every entry at least 1, divided by its content.
template <class Int>
std::vector<Int> LiftAbove(const std::vector<Int>& x, const std::vector<Int>& b) {
    std::optional<Int> k;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Int need = CeilDiv(Int(1) - b[i], x[i]);
        if (!k || *k < need) k = need;
    }
    std::vector<Int> y(x.size());
    Int content = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        y[i] = *k * x[i] + b[i];
        content = Gcd(content, y[i]);
    }
    for (Int& v : y) v = v / content;
    return y;
}

template <class Int>
Int Sum(const std::vector<Int>& v) {
    Int sum = 0;
    for (const Int& e : v) sum += e;
    return sum;
}

}  // namespace

template <class Int>
OtherBalance FindOtherBalance(const Matrix<Int>& m, const std::vector<Int>& x, WorkBudget& budget) {
    const std::size_t n = m.columns();
    Matrix<Int> reduced = m;
    const std::vector<std::size_t> pivots = RowReduce(reduced, budget);
    const std::vector<std::size_t> free = FreeColumns(pivots, n);
    OtherBalance other{free.size(), {}};
    if (free.size() < 2) return other;

    // Each free column gives a null vector: the free entry the product of the pivots, each
    // pivot entry what its row then asks for.
    Int scale = 1;
    for (std::size_t r = 0; r < pivots.size(); ++r) scale = scale * reduced(r, pivots[r]);
    std::optional<std::vector<Int>> best;
    for (const std::size_t f : free) {
        // Each candidate multiplies every entry by the product of the pivots.
        budget.Spend(4 * n * WorkSteps(scale));
        std::vector<Int> b(n, Int(0));
        b[f] = scale;
        for (std::size_t r = 0; r < pivots.size(); ++r) {
            b[pivots[r]] = -(reduced(r, f) * (scale / reduced(r, pivots[r])));
        }
        if (Parallel(b, x)) continue;
        for (int sign : {1, -1}) {
            if (sign < 0) {
                for (Int& v : b) v = -v;
            }
            std::vector<Int> y = LiftAbove(x, b);
            if (!best || Sum(y) < Sum(*best)) best = std::move(y);
        }
    }
    if (best) {
        for (const Int& v : *best) other.example.push_back(ToMpz(v));
    }
    return other;
}

template OtherBalance FindOtherBalance(const Matrix<CheckedInt>&, const std::vector<CheckedInt>&,
                                       WorkBudget&);
template OtherBalance FindOtherBalance(const Matrix<mpz_class>&, const std::vector<mpz_class>&,
                                       WorkBudget&);

}  // namespace zentavir::balancer
