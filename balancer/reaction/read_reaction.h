#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
///   charge   := "{" value "}" | "^" value | "^{" value "}"   value := digits? sign | sign digits?
///
/// White space may stand around signs and arrows, after a coefficient, before a phase and around
/// the sign of a charge (the tool sends "Fe{3+}" as "Fe{3 + }"); between two species where no
/// sign stands it reads as "+" ("H2 O2 = H2O"). Coefficients are ignored.
OrRefusal<Reaction> ReadReaction(std::string_view text);

/// One way to read a charge that is written unclearly.
struct ChargeReading {
    std::string text;     ///< the whole reaction with that charge in braces
    std::string species;  ///< the species so written, as "SO4{2-}"
};

/// For a reaction that ReadReaction refuses for a charge written so that its digits could be the
/// count or the charge ("MnO4-", "SO42-", "Fe3+ + e"): the reaction with that one charge in
/// braces, once for each way of splitting the digits before its sign, the likelier first
/// ("SO4{2-}", "SO42{-}", "SO{42-}"). Empty for any other reaction. Only balancing can tell
/// which reading is meant; a reading may hold the next unclear charge.
std::vector<ChargeReading> UnclearChargeReadings(std::string_view text);

}  // namespace zentavir::balancer
