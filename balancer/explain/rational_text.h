#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

#include "balancer/explain/exact_number.h"

namespace zentavir::balancer::explain {

/// An oxidation state as a textbook writes it: "+7", "-2", "0", "+8/3", "-1/2".
std::string StateText(const mpq_class& state);
std::string StateText(const Fraction& state);

/// `value` rounded half away from zero to `digits` decimals, every decimal written: 18.015 as
/// "18.015", 2.5 as "2.500" (digits 3); "-" before a negative value that does not round to 0.
std::string DecimalText(const mpq_class& value, int digits = 3);
std::string DecimalText(const Fraction& value, int digits = 3);

/// A quantity typed by a person, exactly: "12", "12.5", "12,5", ".5", "1.5e-3". Nothing for
/// anything else, for a negative number, and past 64 characters or an exponent beyond ±30.
std::optional<mpq_class> ParseDecimal(std::string_view text);

}  // namespace zentavir::balancer::explain
