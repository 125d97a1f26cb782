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

/// Reads a reaction written in UTF-8, such as "K4Fe(CN)6 + H2SO4 = ...":
///
///   reaction := side arrow side          arrow := "=" | "->" | "=>" | "<=>" | "<->"
///   side     := species ("+" species)*
///   species  := coefficient? formula phase?      e.g. 2H2O, CuSO4*5H2O, NaCl(aq)
///   formula  := units (separator count? units)*  separator := "*" | "." | "·"
///   units    := (symbol count? | open formula close count?)+   e.g. Mn2, (COOH)2, [Fe(CN)6]
///   phase    := "(s)" | "(l)" | "(g)" | "(aq)"
///
///   charge   := "{" value "}" | "^" value | "^{" value "}"   value := digits? sign | sign digits?
///
/// White space may stand around signs and arrows, after a coefficient and around the sign of a
/// charge (the tool sends "Fe{3+}" as "Fe{3 + }"). Coefficients are ignored.
Outcome<Reaction> ReadReaction(std::string_view text);

}  // namespace zentavir::balancer
