#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "balancer/solver/integer.h"
#include "balancer/solver/work_budget.h"

namespace zentavir::balancer {

/// A dense integer matrix, row by row.
template <class Int>
class Matrix {
  public:
    Matrix(std::size_t rows, std::size_t columns) : columns_(columns), cells_(rows * columns) {}

    std::size_t rows() const { return columns_ == 0 ? 0 : cells_.size() / columns_; }
    std::size_t columns() const { return columns_; }
    Int& operator()(std::size_t r, std::size_t c) { return cells_[r * columns_ + c]; }
    const Int& operator()(std::size_t r, std::size_t c) const { return cells_[r * columns_ + c]; }
    std::span<Int> row(std::size_t r) { return {cells_.data() + r * columns_, columns_}; }

  private:
    std::size_t columns_;
    std::vector<Int> cells_;
};

/// Brings `m` to reduced row echelon form over the integers: each pivot is positive and the only
/// non-zero entry of its column, and each row is divided by the gcd of its entries. Columns are
/// taken as pivots greedily in `column_order`. Returns the pivot column of each non-zero row, in
/// row order; the rows after them are zero. Each row operation is charged to `budget`, by the
/// row's length and the size of the pivot row's numbers. Throws BudgetPassed.
template <class Int>
std::vector<std::size_t> RowReduce(Matrix<Int>& m, std::span<const std::size_t> column_order,
                                   WorkBudget& budget) {
    std::vector<std::size_t> pivots;
    const std::size_t rows = m.rows();
    const std::size_t columns = m.columns();
    auto divide_by_content = [&](std::size_t r) {
        Int g = 0;
        for (std::size_t c = 0; c < columns && g != 1; ++c) {
            if (Sign(m(r, c)) != 0) g = Gcd(g, m(r, c));
        }
        if (g > 1) {
            for (std::size_t c = 0; c < columns; ++c) m(r, c) = m(r, c) / g;
        }
    };
    for (const std::size_t column : column_order) {
        const std::size_t r = pivots.size();
        if (r == rows) break;
        std::size_t found = r;
        while (found < rows && Sign(m(found, column)) == 0) ++found;
        if (found == rows) continue;
        if (found != r) {
            for (std::size_t c = 0; c < columns; ++c) std::swap(m(r, c), m(found, c));
        }
        if (Sign(m(r, column)) < 0) {
            for (std::size_t c = 0; c < columns; ++c) m(r, c) = -m(r, c);
        }
        divide_by_content(r);
        std::uint64_t pivot_row_size = 1;
        for (std::size_t c = 0; c < columns; ++c) {
            pivot_row_size = std::max(pivot_row_size, WorkSteps(m(r, c)));
        }
        const std::uint64_t steps = columns * pivot_row_size;
        for (std::size_t i = 0; i < rows; ++i) {
            if (i == r || Sign(m(i, column)) == 0) continue;
            budget.Spend(steps);
            const Int g = Gcd(m(r, column), m(i, column));
            const Int scale = m(r, column) / g;
            const Int factor = m(i, column) / g;
            for (std::size_t c = 0; c < columns; ++c) {
                m(i, c) = m(i, c) * scale - m(r, c) * factor;
            }
            divide_by_content(i);
        }
        pivots.push_back(column);
    }
    return pivots;
}

/// RowReduce with the columns taken as pivots from left to right.
template <class Int>
std::vector<std::size_t> RowReduce(Matrix<Int>& m, WorkBudget& budget) {
    std::vector<std::size_t> order(m.columns());
    std::iota(order.begin(), order.end(), std::size_t{0});
    return RowReduce(m, std::span<const std::size_t>(order), budget);
}

/// The columns of a `columns`-wide matrix that are not among `pivots`, ascending.
inline std::vector<std::size_t> FreeColumns(std::span<const std::size_t> pivots,
                                            std::size_t columns) {
    std::vector<bool> is_pivot(columns, false);
    for (const std::size_t p : pivots) is_pivot[p] = true;
    std::vector<std::size_t> free;
    for (std::size_t c = 0; c < columns; ++c) {
        if (!is_pivot[c]) free.push_back(c);
    }
    return free;
}

}  // namespace zentavir::balancer
