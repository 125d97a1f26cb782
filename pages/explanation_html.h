#pragma once

#include <string>
#include <vector>

#include "balancer/typed_balance.h"

namespace zentavir::balancer {

/// Appends the web page's «Решение» for `balance`: the equation with the oxidation states over
/// the symbols, the electron balance as a school notebook lays it out (the half-equations with
/// their electrons, the bar, the common multiple and the multipliers), the agents and the kind,
/// the half reactions of an ionic equation, the molar masses and the mass balance, and a form
/// for amounts with their answer for the quantities `given` (or why they cannot be used). Where
/// the request's budget ran out first, a note says so. Nothing where no explanation was wanted.
void AppendSolution(std::string& out, std::string_view typed, const TypedBalance& balance,
                    const std::vector<std::string>& given);

}  // namespace zentavir::balancer
