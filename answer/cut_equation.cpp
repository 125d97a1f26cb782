/*
 * Cuts the equation's markup out of an answer page in two steps, the second working on the result
 * of the first.
 */
#include "answer/cut_equation.h"

#include <utility>

namespace zentavir {
namespace {

Text CutFrom(std::string_view start_marker, std::string_view t) {
    const auto start = static_cast<long long>(PositionOf(start_marker, t));
    const auto length = static_cast<long long>(PositionOf(kCutLengthMarker, t));
    return Piece(t, start, length);
}

}  // namespace

Text FirstCut(std::string_view page) { return CutFrom(kEquationStart, page); }

Text SecondCut(std::string_view first_cut) { return CutFrom(kMarkupStart, first_cut); }

EquationCuts CutEquation(std::string_view page) {
    Text first = FirstCut(page);
    // Needs the finished first cut: both markers are searched again inside it, with positions
    // counted from its start.
    Text second = SecondCut(first);
    return {std::move(first), std::move(second)};
}

}  // namespace zentavir
