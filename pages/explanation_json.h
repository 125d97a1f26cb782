#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "balancer/typed_balance.h"

namespace zentavir::balancer {

/// Adds to the JSON API's balance `body` (its "species" already made, in the reaction's order)
/// what the explanation of `balance` says: per species "molar_mass" and "oxidation_states"
/// (and "oxidation_states_by_group" where the formula shows groups), "redox" at the top, and
/// "explanation" (the verdict, the notebook text, the mass balance); where the budget ran out
/// first, only "explanation" with its verdict "out-of-time" and a note. Nothing where none was
/// wanted.
void AddExplanationJson(nlohmann::json& body, const TypedBalance& balance);

/// The "amounts" of the JSON API from the quantities `given` ("KMnO4:15.8g", one or two).
/// Throws explain::AmountsError saying why a quantity cannot be used.
nlohmann::json AmountsJson(const TypedBalance& balance, const std::vector<std::string>& given);

}  // namespace zentavir::balancer
