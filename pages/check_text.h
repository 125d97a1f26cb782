#pragma once

#include <gmpxx.h>

#include <string>
#include <string_view>

#include "balancer/reaction/reaction.h"
#include "balancer/typed_balance.h"
#include "balancer/typed_check.h"

namespace zentavir::balancer {

/// The verdict's name for programs: "correct", "reducible", "fractional", "other_way",
/// "unbalanced".
std::string_view CheckVerdictCode(CheckVerdict verdict);

/// The equation with the coefficients as the student typed them ("H2+1/2O2=H2O"), the species
/// written as PlainEquation writes them.
std::string TypedEquation(const Reaction& reaction);

/// An exact amount for people: "8", "1/2".
std::string AmountText(const mpq_class& amount);

/// What a teacher says of the typed coefficients, in Russian, on one line: «Коэффициенты верны»,
/// «Можно сократить на 2», «Не уравнено: O — 8 слева, 4 справа», «Уравнено иначе; наименьшие
/// коэффициенты: 2H2+O2=2H2O».
std::string CheckSentence(const TypedBalance& balance, const TypedCheck& check);

}  // namespace zentavir::balancer
