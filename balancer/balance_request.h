#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "balancer/medium_completion.h"
#include "balancer/reaction/reaction.h"
#include "balancer/reduce_reaction.h"
#include "balancer/solver/balance.h"
#include "balancer/solver/work_budget.h"
#include "balancer/typed_balance.h"

namespace zentavir::balancer {

/// A reaction as a person typed it (UTF-8), balanced within a budget of processor time that
/// follows it from thread to thread (WorkBudget): read once, reduced to what changes
/// (ReduceReaction: a species twice on one side once, one on both sides out of both; refused when
/// nothing is left), balanced, and when the balance refuses it for atoms or charge that do not
/// close, its medium completed (MediumCandidates: water, H⁺, OH⁻ on either side), each completion
/// within kHintTextTime; then, for any refusal, the hint texts tried (the reader's own fix of a
/// species, ChargeReadingCandidates for an unclear charge, ZeroForOCandidates), each within
/// kHintTextTime, a hint kept only when its text balances. The service gives it a
/// short slice of the budget on the thread that took the request; when the slice ends first, the
/// request goes on elsewhere from the step it was in.
///
/// What a step has found is kept: a slice that ends in the middle of the balance or of a hint
/// text starts that step again on the next Work, the reading kept (steps are restarted rather
/// than resumed: a step's state lives deep in the solver's searches, and the budget keeps what
/// the abandoned start cost). Work charges the budget; nothing else here costs more than a copy.
///
/// Where the typed coefficients are to be checked (Checking), the check is a step after the
/// balance, on the same budget; a budget spent in it refuses the reaction as out of time, like
/// the balance.
///
/// Where an explanation is wanted (Explaining::kWanted), it is one more step after the balance,
/// made from the balance found (no search) and charged to the same budget: a budget spent before
/// it is done leaves the balance as the answer, with ExplanationState::kOutOfTime.
class BalanceRequest {
  public:
    /// The processor time one hint text may take, within the request's budget.
    static constexpr std::chrono::milliseconds kHintTextTime{20};

    BalanceRequest(std::string typed, OtherWays other_ways, const SearchLimits& limits = {},
                   Explaining explaining = Explaining::kLeaveOut,
                   Checking checking = Checking::kLeaveOut);

    enum class Progress {
        kDone,        ///< outcome() is the answer
        kSliceEnded,  ///< the slice ended first: Work again, on any thread, goes on
        kCalledOff,   ///< the budget was called off: nobody waits for the answer
    };
    /// Goes on with the work, charging `budget`, whose slice runs on the calling thread.
    Progress Work(WorkBudget& budget);

    bool Done() const { return step_ == Step::kDone; }
    const std::string& typed() const { return typed_; }
    /// Once Done: the balance with the reaction as read, or the refusal (with a hint if found).
    const OrRefusal<TypedBalance>& outcome() const { return outcome_; }
    /// The same, taken.
    OrRefusal<TypedBalance> TakeOutcome() { return std::move(outcome_); }

  private:
    enum class Step { kRead, kBalance, kCheck, kExplain, kComplete, kHints, kDone };

    // A text tried for a hint: the whole reaction changed, and the species changed in it.
    struct HintText {
        std::string text;
        std::string hint;
        bool from_reader = false;  // the reader's fix of a species' letters
    };

    void Read();
    void BalanceRead(WorkBudget& budget);
    Step AfterCheck() const;
    bool CheckWanted(const Reaction& reaction) const;
    void CheckBalance(WorkBudget& budget);
    void ExplainBalance(WorkBudget& budget);
    void StartCompletions();
    void TryNextCompletion(WorkBudget& budget);
    // A hint text's or a completion's balance, within kHintTextTime: nothing where it refuses
    // or that time (or the whole budget) passes first.
    std::optional<Balanced> BalanceWithinPart(const Reaction& reaction, WorkBudget& budget) const;
    void EndCompletions();
    void StartHints();
    void TryNextHint(WorkBudget& budget);

    std::string typed_;
    OtherWays other_ways_;
    SearchLimits limits_;
    Explaining explaining_;
    Checking checking_;
    Step step_ = Step::kRead;
    std::optional<Reaction> reaction_;  // read, not yet balanced (or refused by the balance)
    Reduced reduced_;
    /// The reaction as typed, kept where it was reduced and its coefficients are to be checked.
    std::optional<Reaction> as_typed_;
    bool check_wanted_ = false;
    bool hints_wanted_ = false;
    std::optional<HintText> reader_hint_;  // the reader's fix of a species, not yet balanced
    std::vector<MediumCandidate> completions_;
    std::size_t next_completion_ = 0;
    struct Found {
        MissingMedium medium;
        Reaction reaction;
        std::vector<mpz_class> coefficients;
    };
    std::vector<Found> found_;  // the best balance of each medium so far
    OrRefusal<TypedBalance> outcome_;
    std::vector<HintText> hint_texts_;
    std::size_t next_hint_text_ = 0;
};

}  // namespace zentavir::balancer
