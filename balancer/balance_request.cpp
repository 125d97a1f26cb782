#include "balancer/balance_request.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "balancer/charge_reading.h"
#include "balancer/plain_equation.h"
#include "balancer/reaction/read_reaction.h"

namespace zentavir::balancer {
namespace {

// Fixes by the reader of a hint text's further slips, at most.
constexpr int kMostFixesAgain = 16;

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
                case Step::kComplete:
                    TryNextCompletion(budget);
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
        const bool hint_wanted = refusal->kind != RefusalKind::kTooLong;
        // The reader's fix of a species (a capital for a small letter, a symbol's case) is only
        // a guess at the letters: it is offered when the reaction so fixed balances.
        if (!refusal->hint.empty()) {
            reader_hint_ = HintText{.text = std::move(refusal->corrected),
                                    .hint = std::move(refusal->hint),
                                    .from_reader = true};
            refusal->hint.clear();
            refusal->corrected.clear();
        }
        outcome_ = std::move(*refusal);
        if (hint_wanted) {
            StartHints();
        } else {
            step_ = Step::kDone;
        }
        return;
    }
    reaction_ = std::move(std::get<Reaction>(read));
    // Whether a check is wanted is a question about what was typed, before any copy is merged.
    check_wanted_ = CheckWanted(*reaction_);
    reduced_ = ReduceReaction(*reaction_, check_wanted_ ? &as_typed_ : nullptr);
    if (auto nothing_left = NothingLeft(*reaction_, reduced_)) {
        outcome_ = std::move(*nothing_left);
        reaction_.reset();
        step_ = Step::kDone;
        return;
    }
    step_ = Step::kBalance;
}

void BalanceRequest::BalanceRead(WorkBudget& budget) {
    OrRefusal<Balanced> balanced = Balance(*reaction_, limits_, other_ways_, budget);
    if (auto* refusal = std::get_if<Refusal>(&balanced)) {
        // A search past its bounds, or a budget spent, leaves no slip to find.
        hints_wanted_ = refusal->kind != RefusalKind::kTooManyWays && !refusal->out_of_time;
        const bool medium_wanted = MediumMayBeMissing(*refusal);
        outcome_ = std::move(*refusal);
        if (medium_wanted) {
            StartCompletions();
            return;
        }
        reaction_.reset();
        if (hints_wanted_) {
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
                            .check = std::nullopt,
                            .reduced = std::move(reduced_)};
    reaction_.reset();
    step_ = check_wanted_ ? Step::kCheck : AfterCheck();
}

bool BalanceRequest::CheckWanted(const Reaction& reaction) const {
    return checking_ == Checking::kAlways ||
           (checking_ == Checking::kWhenTyped &&
            (HasTypedCoefficients(reaction) || !reaction.heat.empty()));
}

BalanceRequest::Step BalanceRequest::AfterCheck() const {
    return explaining_ == Explaining::kWanted ? Step::kExplain : Step::kDone;
}

void BalanceRequest::CheckBalance(WorkBudget& budget) {
    auto& balance = std::get<TypedBalance>(outcome_);
    try {
        balance.check = CheckTyped(balance.reaction, as_typed_ ? *as_typed_ : balance.reaction,
                                   balance.balanced, budget);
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

void BalanceRequest::StartCompletions() {
    completions_ = MediumCandidates(*reaction_);
    next_completion_ = 0;
    found_.clear();
    step_ = Step::kComplete;
}

void BalanceRequest::TryNextCompletion(WorkBudget& budget) {
    // Like a hint, a completion is a nicety: a budget spent on the refusal leaves it out.
    if (next_completion_ == completions_.size() || budget.Exhausted()) {
        EndCompletions();
        return;
    }
    MediumCandidate& candidate = completions_[next_completion_];
    std::optional<Balanced> balance = BalanceWithinPart(candidate.reaction, budget);
    ++next_completion_;
    if (!balance) return;
    const auto same = std::find_if(found_.begin(), found_.end(), [&](const Found& found) {
        return found.medium == candidate.medium;
    });
    if (same == found_.end()) {
        found_.push_back(
            {candidate.medium, std::move(candidate.reaction), std::move(balance->coefficients)});
    } else if (BetterCompletion(balance->coefficients, same->coefficients)) {
        same->reaction = std::move(candidate.reaction);
        same->coefficients = std::move(balance->coefficients);
    }
}

std::optional<Balanced> BalanceRequest::BalanceWithinPart(const Reaction& reaction,
                                                          WorkBudget& budget) const {
    const PartLimit part(budget, kHintTextTime);
    try {
        OrRefusal<Balanced> balanced = Balance(reaction, limits_, OtherWays::kLeaveOut, budget);
        if (auto* found = std::get_if<Balanced>(&balanced)) return std::move(*found);
    } catch (const BudgetPassed& passed) {
        // The part's own limit, or the whole budget, gives up on this text; a slice's end or a
        // call-off ends the request's work where it stands.
        if (passed.limit != BudgetPassed::Limit::kPart &&
            passed.limit != BudgetPassed::Limit::kWhole) {
            throw;
        }
    }
    return std::nullopt;
}

void BalanceRequest::EndCompletions() {
    auto& refusal = std::get<Refusal>(outcome_);
    for (const Found& found : found_) {
        refusal.completions.push_back(
            {.medium = found.medium,
             .equation = PlainEquation(found.reaction, found.coefficients)});
    }
    completions_.clear();
    found_.clear();
    reaction_.reset();
    if (hints_wanted_) {
        StartHints();
    } else {
        step_ = Step::kDone;
    }
}

void BalanceRequest::StartHints() {
    hint_texts_.clear();
    if (reader_hint_) hint_texts_.push_back(std::move(*reader_hint_));
    reader_hint_.reset();
    // An unclear charge is read each way it may mean; any other refusal may be a 0 for an O.
    if (std::get<Refusal>(outcome_).kind == RefusalKind::kUnclearCharge) {
        for (ChargeReadingCandidate& reading : ChargeReadingCandidates(typed_)) {
            hint_texts_.push_back({.text = std::move(reading.text),
                                   .hint = std::move(reading.hint),
                                   .from_reader = false});
        }
    } else {
        for (ZeroForO& zero : ZeroForOCandidates(typed_)) {
            std::string species = SpeciesAround(zero.text, zero.at);
            hint_texts_.push_back(
                {.text = std::move(zero.text), .hint = std::move(species), .from_reader = false});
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
    OrRefusal<Reaction> read = ReadReaction(text.text);
    // The same slip of letters made again further on ("h2o=h2+o2") is fixed the same way, so
    // that the text balanced is the whole reaction the reader's hint leads to.
    for (int again = 0; text.from_reader && again < kMostFixesAgain; ++again) {
        const auto* refusal = std::get_if<Refusal>(&read);
        if (refusal == nullptr || refusal->corrected.empty() ||
            (refusal->kind != RefusalKind::kSmallLetter &&
             refusal->kind != RefusalKind::kUnknownSymbol)) {
            break;
        }
        text.text = refusal->corrected;
        read = ReadReaction(text.text);
    }
    if (auto* reaction = std::get_if<Reaction>(&read)) {
        // The hinted reaction as the answer would balance it: reduced first.
        balances = !NothingLeft(*reaction, ReduceReaction(*reaction)) &&
                   BalanceWithinPart(*reaction, budget).has_value();
    }
    ++next_hint_text_;
    if (!balances) return;
    auto& refusal = std::get<Refusal>(outcome_);
    refusal.hint = std::move(text.hint);
    refusal.corrected = std::move(text.text);
    step_ = Step::kDone;
}

}  // namespace zentavir::balancer
