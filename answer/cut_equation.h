#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

inline constexpr std::string_view kEquationStart = "Balanced equation";
inline constexpr std::string_view kMarkupStart = "<br>";
inline constexpr std::string_view kCutLengthMarker = "balanced big";

/// The first cut: from "Balanced equation", as many bytes as the 1-based position of
/// "balanced big" in the whole page (a position, not the distance between the markers).
Text FirstCut(std::string_view page);

/// The second cut, taken from the first: from "<br>", as many bytes as the position of
/// "balanced big" in the first cut.
Text SecondCut(std::string_view first_cut);

struct EquationCuts {
    Text first;   ///< shown in the status box
    Text second;  ///< the equation markup for ConvertEquationMarkup
};

/// Both cuts of an answer page.
EquationCuts CutEquation(std::string_view page);

}  // namespace zentavir
