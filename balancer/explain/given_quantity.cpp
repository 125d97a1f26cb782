/*
 * Reads one user-given quantity such as "KMnO4 : 15.8 g" and ties it to a species of the reaction.
 * Spaces and tabs go first, the last colon splits name from quantity, a unit is cut off the end,
 * and the rest must parse as a decimal. The name is then looked up among the species as written,
 * and a failure at any step throws AmountsError with Russian text.
 */
#include "balancer/explain/given_quantity.h"

#include <string>

#include "balancer/explain/rational_text.h"

namespace zentavir::balancer::explain {
namespace {

constexpr std::size_t kLongestGiven = 256;

struct UnitName {
    std::string_view name;
    QuantityUnit unit;
};

// Longer names first: "mol" must not be read as a value ending in "mo" and the unit "l".
constexpr UnitName kUnits[] = {
    {"моль", QuantityUnit::kMoles},
    {"mol", QuantityUnit::kMoles},
    {"г", QuantityUnit::kGrams},
    {"g", QuantityUnit::kGrams},
};

std::string WithoutSpaces(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\t') kept += c;
    }
    return kept;
}

const char kForm[] =
    "пишите вещество, двоеточие и массу или количество: KMnO4:15.8g или HCl:0.5mol";

}  // namespace

GivenQuantity ReadGiven(const Reaction& reaction, std::string_view text) {
    // Measured in bytes before anything is copied; a Cyrillic letter takes two in UTF-8. The
    // message leaves out the overlong text.
    if (text.size() > kLongestGiven)
        throw AmountsError("слишком длинное данное: " + std::string(kForm));
    const std::string given = WithoutSpaces(text);
    const std::size_t colon = given.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw AmountsError("не понятно данное \"" + given + "\": " + kForm);
    }
    const std::string name = given.substr(0, colon);
    // A view into `given`, which outlives it; substr on the string itself would return a temporary
    // and leave the view dangling.
    std::string_view quantity = std::string_view(given).substr(colon + 1);
    GivenQuantity result;
    bool unit_found = false;
    for (const UnitName& unit : kUnits) {
        // Strictly longer, so a bare unit with no number before it, as in "Al:g", counts as having
        // no unit.
        if (quantity.size() > unit.name.size() && quantity.ends_with(unit.name)) {
            result.unit = unit.unit;
            quantity.remove_suffix(unit.name.size());
            unit_found = true;
            break;
        }
    }
    if (!unit_found) {
        throw AmountsError("у данного \"" + given + "\" нет единицы: g (граммы) или mol (моль)");
    }
    const std::optional<mpq_class> value = ParseDecimal(quantity);
    if (!value) {
        throw AmountsError("не понятно число в данном \"" + given + "\": " + kForm);
    }
    result.value = *value;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        // Spaces are dropped on both sides of the comparison; the first matching species wins.
        if (WithoutSpaces(reaction.species[i].written) == name) {
            result.species = i;
            return result;
        }
    }
    throw AmountsError("в реакции нет вещества " + name);
}

}  // namespace zentavir::balancer::explain
