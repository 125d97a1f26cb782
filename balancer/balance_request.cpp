#include "balancer/balance_request.h"

#include <utility>
#include <variant>

#include "balancer/charge_reading.h"
#include "balancer/reaction/read_reaction.h"

namespace zentavir::balancer {
namespace {

bool EndsSpecies(char c) { return c == ' ' || c == '+' || c == '=' || c == '<' || c == '>'; }

// The species of `text` around byte `at`.
std::string SpeciesAround(const std::string& text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && !EndsSpecies(text[start - 1])) --start;
    std::size_t end = at;
    while (end < text.size() && !EndsSpecies(text[end])) ++end;
    return text.substr(start, end - start);
}

}  // namespace

BalanceRequest::BalanceRequest(std::string typed, OtherWays other_ways, const SearchLimits& limits,
                               Explaining explaining, Checking checking)
    : typed_(std::move(typed)),
      other_ways_(other_ways),
      limits_(limits),
      explaining_(explaining),
      checking_(checking) {}

BalanceRequest::Progress BalanceRequest::Work(WorkBudget& budget) {
    try {
        while (step_ != Step::kDone) {
            switch (step_) {
                case Step::kRead:
                    Read();
                    break;
                case Step::kBalance:
                    BalanceRead(budget);
                    break;
                case Step::kCheck:
                    CheckBalance(budget);
                    break;
                case Step::kExplain:
                    ExplainBalance(budget);
                    break;
                case Step::kHints:
                    TryNextHint(budget);
                    break;
                case Step::kDone:
                    break;
            }
        }
    } catch (const BudgetPassed& passed) {
        // The balance turns the whole budget passing into its refusal, the explanation into its
        // absence, and a hint text its own limit into no hint: what is left is the slice's end,
        // or a call-off.
        return passed.limit == BudgetPassed::Limit::kCalledOff ? Progress::kCalledOff
                                                               : Progress::kSliceEnded;
    }
    return Progress::kDone;
}

void BalanceRequest::Read() {
    OrRefusal<Reaction> read = ReadReaction(typed_);
    if (auto* refusal = std::get_if<Refusal>(&read)) {
        const bool hint_wanted = refusal->hint.empty() && refusal->kind != RefusalKind::kTooLong;
        outcome_ = std::move(*refusal);
        if (hint_wanted) {
            StartHints();
        } else {
            step_ = Step::kDone;
        }
        return;
    }
    reaction_ = std::move(std::get<Reaction>(read));
    step_ = Step::kBalance;
}

void BalanceRequest::BalanceRead(WorkBudget& budget) {
    OrRefusal<Balanced> balanced = Balance(*reaction_, limits_, other_ways_, budget);
    if (auto* refusal = std::get_if<Refusal>(&balanced)) {
        // A search past its bounds, or a budget spent, leaves no slip to find.
        const bool hint_wanted =
            refusal->kind != RefusalKind::kTooManyWays && !refusal->out_of_time;
        outcome_ = std::move(*refusal);
        if (hint_wanted) {
            StartHints();
        } else {
            step_ = Step::kDone;
        }
        return;
    }
    outcome_ = TypedBalance{.reaction = std::move(*reaction_),
                            .balanced = std::move(std::get<Balanced>(balanced)),
                            .explanation_state = ExplanationState::kNotWanted,
                            .explanation = std::nullopt,
                            .check = std::nullopt};
    reaction_.reset();
    const TypedBalance& balance = std::get<TypedBalance>(outcome_);
    const bool check_wanted =
        checking_ == Checking::kAlways ||
        (checking_ == Checking::kWhenTyped &&
         (HasTypedCoefficients(balance.reaction) || !balance.reaction.heat.empty()));
    step_ = check_wanted ? Step::kCheck : AfterCheck();
}

BalanceRequest::Step BalanceRequest::AfterCheck() const {
    return explaining_ == Explaining::kWanted ? Step::kExplain : Step::kDone;
}

void BalanceRequest::CheckBalance(WorkBudget& budget) {
    auto& balance = std::get<TypedBalance>(outcome_);
    try {
        balance.check = CheckTyped(balance.reaction, balance.balanced, budget);
    } catch (const BudgetPassed& passed) {
        if (passed.limit != BudgetPassed::Limit::kWhole) throw;
        outcome_ = Refusal{.kind = RefusalKind::kOutOfTime,
                           .reason = "проверка коэффициентов не уложилась во время запроса",
                           .out_of_time = true};
        step_ = Step::kDone;
        return;
    }
    step_ = AfterCheck();
}

void BalanceRequest::ExplainBalance(WorkBudget& budget) {
    auto& balance = std::get<TypedBalance>(outcome_);
    try {
        balance.explanation =
            explain::Explain(balance.reaction, balance.balanced.coefficients, budget);
        balance.explanation_state = ExplanationState::kExplained;
    } catch (const BudgetPassed& passed) {
        if (passed.limit != BudgetPassed::Limit::kWhole) throw;
        balance.explanation_state = ExplanationState::kOutOfTime;
    }
    step_ = Step::kDone;
}

void BalanceRequest::StartHints() {
    hint_texts_.clear();
    // An unclear charge is read each way it may mean; any other refusal may be a 0 for an O.
    if (std::get<Refusal>(outcome_).kind == RefusalKind::kUnclearCharge) {
        for (ChargeReadingCandidate& reading : ChargeReadingCandidates(typed_)) {
            hint_texts_.push_back({std::move(reading.text), std::move(reading.hint)});
        }
    } else {
        for (ZeroForO& zero : ZeroForOCandidates(typed_)) {
            std::string species = SpeciesAround(zero.text, zero.at);
            hint_texts_.push_back({std::move(zero.text), std::move(species)});
        }
    }
    next_hint_text_ = 0;
    step_ = Step::kHints;
}

void BalanceRequest::TryNextHint(WorkBudget& budget) {
    // A hint is a nicety: a budget spent on the refusal leaves it out.
    if (next_hint_text_ == hint_texts_.size() || budget.Exhausted()) {
        step_ = Step::kDone;
        return;
    }
    HintText& text = hint_texts_[next_hint_text_];
    bool balances = false;
    {
        const PartLimit part(budget, kHintTextTime);
        const OrRefusal<Reaction> read = ReadReaction(text.text);
        if (const auto* reaction = std::get_if<Reaction>(&read)) {
            try {
                balances = std::holds_alternative<Balanced>(
                    Balance(*reaction, limits_, OtherWays::kLeaveOut, budget));
            } catch (const BudgetPassed& passed) {
                if (passed.limit != BudgetPassed::Limit::kPart &&
                    passed.limit != BudgetPassed::Limit::kWhole) {
                    throw;
                }
            }
        }
    }
    ++next_hint_text_;
    if (!balances) return;
    auto& refusal = std::get<Refusal>(outcome_);
    refusal.hint = std::move(text.hint);
    refusal.corrected = std::move(text.text);
    step_ = Step::kDone;
}

}  // namespace zentavir::balancer
