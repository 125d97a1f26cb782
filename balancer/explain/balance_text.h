#pragma once

#include <string>

#include "balancer/explain/explain.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// A row of the electron balance without its bar: "Mn(+7) + 5e → Mn(+2)",
/// "2Cl(-1) − 2e → Cl2(0)", "Fe(+2) + 2S(-1) − 11e → Fe(+3) + 2S(+4)".
std::string BalanceRowText(const BalanceRow& row);

/// A half reaction: "MnO4{-} + 8H{+} + 5e = Mn{2+} + 4H2O", "Fe{2+} − 1e = Fe{3+}".
std::string HalfReactionText(const HalfReaction& half);

/// A species' states for a notebook: "K +1, Mn +7, O -2"; "N -3 (NH4), +5 (NO3), H +1, O -2";
/// "C ?, N ?, H +1, O -2" where the rules leave states open.
std::string StatesText(const SpeciesStates& states);

/// A molar mass to three decimals: "158.032 г/моль", saying where a mass number stands in for
/// an element's weight.
std::string MolarMassText(const MolarMass& mass);

/// The electron balance as plain Russian text (UTF-8) a student copies into a notebook, one row
/// a line, the multipliers behind vertical bars in a column:
///
///   Mn(+7) + 5e → Mn(+2)   | 2 | восстановление, KMnO4 — окислитель
///   2Cl(-1) − 2e → Cl2(0)  | 5 | окисление, HCl — восстановитель
///
/// then the common multiple, the electrons the equation transfers, the kind of reaction, and
/// the half reactions where there are. For a reaction that is no redox reaction, or whose states
/// the rules leave open, one line says so.
std::string ElectronBalanceText(const Reaction& reaction, const Explanation& explanation);

}  // namespace zentavir::balancer::explain
