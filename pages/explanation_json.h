#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "balancer/typed_balance.h"
#include "pages/json_writer.h"

namespace zentavir::balancer {

// What the explanation of a balance adds to the JSON API's answer, each part written in its place
// among the answer's keys (byte order). Each writes nothing where no explanation was wanted.

/// The fields of species `j` that its explanation gives: "molar_mass", "oxidation_states" and,
/// where the formula shows groups, "oxidation_states_by_group" (between "formula" and "side").
void SpeciesExplanationFields(JsonWriter& json, const TypedBalance& balance, std::size_t j);

/// "redox": the electron balance, or null for a reaction where nothing changes state.
void RedoxField(JsonWriter& json, const TypedBalance& balance);

/// "explanation": the verdict, the notebook text, the mass balance; where the budget ran out
/// first, the verdict "out-of-time" and a note (and then no other part of the explanation).
void ExplanationField(JsonWriter& json, const TypedBalance& balance);

/// "amounts" from the quantities `given` ("KMnO4:15.8g", one or two), nothing for none.
/// Throws explain::AmountsError saying why a quantity cannot be used.
void AmountsField(JsonWriter& json, const TypedBalance& balance,
                  const std::vector<std::string>& given);

}  // namespace zentavir::balancer
