/*
 * Turns the text of an equation or formula into the values the tests work on, through the
 * project's reader and then, for whole equations, its balancer. A refusal at either step is
 * recorded as a non-fatal failure and an empty value is returned, so the calling test continues.
 */
#include "tests/explain/balanced_reaction.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/balance.h"

namespace zentavir::balancer::explain {

BalancedReaction ReadAndBalance(std::string_view text) {
    auto read = ReadReaction(text);
    if (const auto* refusal = std::get_if<Refusal>(&read)) {
        ADD_FAILURE() << text << ": " << refusal->reason;
        return {};
    }
    Reaction reaction = std::get<Reaction>(std::move(read));
    auto balanced = Balance(reaction);
    if (const auto* refusal = std::get_if<Refusal>(&balanced)) {
        ADD_FAILURE() << text << ": " << refusal->reason;
        return {};
    }
    return {std::move(reaction), std::get<Balanced>(balanced).coefficients};
}

Species ReadSpecies(std::string_view formula) {
    // The right side only makes the text a reaction; H is an element every reader knows.
    auto read = ReadReaction(std::string(formula) + "=H");
    if (const auto* refusal = std::get_if<Refusal>(&read)) {
        ADD_FAILURE() << formula << ": " << refusal->reason;
        return {};
    }
    return std::get<Reaction>(read).species.front();
}

mpq_class LowestTerms(long numerator, long denominator) {
    mpq_class fraction(numerator, denominator);
    // GMP's equality expects reduced operands: 4032/1000 has to become 504/125 before it is
    // compared with a computed result.
    fraction.canonicalize();
    return fraction;
}

}  // namespace zentavir::balancer::explain
