#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// Limits against abuse; each one passed is a refusal with its reason. The length is counted
/// without the white space next to "+" and "=", which the tool adds around every sign.
inline constexpr std::size_t kMaxReactionBytes = 4096;
inline constexpr std::size_t kMaxSpecies = 100;
inline constexpr std::uint32_t kMaxCount = 1'000'000'000;
inline constexpr int kMaxNesting = 32;

/// Reads a reaction written in UTF-8, such as "K4Fe(CN)6 + H2SO4 = ..." or "Fe{3+} + e = Fe{2+}",
/// once MakeReadable has made look-alike letters Latin, arrows such as "→" "=", subscripts digits
/// and superscripts a charge in braces:
///
///   reaction := side arrow side       arrow := "=" | "=>" | "->" | "<=>" | "<->"
///   side     := species ("+" species)*
///   species  := coefficient? (formula charge? | electron) mark*   e.g. 2H2O, SO4{2-}, BaSO4↓
///   formula  := units (separator count? units)*  separator := "*" | "." | "·"   e.g. CuSO4*5H2O
///   units    := (symbol count? | open formula close count?)+   e.g. Mn2, (COOH)2, [Fe(CN)6]
///   open     := "(" | "[" | "{"    close := the bracket that closes it
///   charge   := "{" value "}" | "^" value | "^{" value "}"   e.g. Fe{3+}, OH^-, Al{+3}
///   value    := digits? sign | sign digits?                  sign := "+" | "-"
///   electron := "e" ("-" | charge)?    the charge −1 only: e, e-, e{-}, e^-
///   mark     := "(s)" | "(l)" | "(g)" | "(aq)" | "↑" | "↓"
///
/// White space may stand around signs and arrows, inside an arrow and after a coefficient.
/// Coefficients and marks are left out: the service finds its own coefficients. A charge written
/// so that it could be a count or a sign ("Fe3+ + e") is refused with a hint ("Fe{3+}"). The
/// reader takes charges and electrons; it is the tool's answer page that refuses them, as the
/// tool cannot show them.
OrRefusal<Reaction> ReadReaction(std::string_view text);

}  // namespace zentavir::balancer
