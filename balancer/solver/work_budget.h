#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zentavir::balancer {

/// Thrown by WorkBudget when the work passes one of its limits; says which.
struct BudgetPassed {
    enum class Limit {
        kWhole,      ///< the whole budget: the work is refused, and the refusal names the bound
        kPart,       ///< the limit of one part of the work (PartLimit): that part gives up
        kSlice,      ///< the slice given to this thread: the work may go on on another thread
        kCalledOff,  ///< CallOff: nobody waits for the work any more
    };
    Limit limit;
};

/// One request's budget of processor time. Every piece of work the request causes is charged to
/// it: reading, the balance and its searches, the diagnosis of a refusal, each hint text tried,
/// and whatever is added later (a new piece of work takes the budget and reports its steps). Work
/// is charged on the clock of the thread that does it, one slice at a time (BudgetSlice), so that
/// the budget follows a request from one thread to another.
///
/// The work reports its steps (Spend) and the budget looks at the clock every kStepsPerLook
/// steps, or at once where the work asks (Look, before a step too uneven to count); past a limit,
/// the look throws BudgetPassed. Reading a thread's clock is a system call, costly beside a small
/// balance, so a look reads the wall clock first, which is cheap: a thread cannot use more
/// processor time than passes on the wall, so until the wall clock reaches the point where the
/// budget could be spent, it is not. Work of fewer than kStepsPerLook steps never looks at all.
///
/// Used by one thread at a time; only CallOff may come from another.
class WorkBudget {
  public:
    using Nanoseconds = std::chrono::nanoseconds;
    static constexpr Nanoseconds kNoLimit = Nanoseconds::max();
    /// Steps between two looks at the clock: some 10 to 50 µs of elimination on small numbers.
    static constexpr std::uint64_t kStepsPerLook = 4096;

    explicit WorkBudget(Nanoseconds limit = kNoLimit) : limit_(limit) {}
    WorkBudget(const WorkBudget&) = delete;
    WorkBudget& operator=(const WorkBudget&) = delete;

    /// Charges `steps` steps of work; looks at the clock once enough have gone by since the
    /// last look. Throws BudgetPassed.
    void Spend(std::uint64_t steps) {
        steps_ += steps;
        if (steps_ >= kStepsPerLook) Look();
    }
    /// Looks at the clock now. Throws BudgetPassed when a limit in force has passed or the work
    /// was called off. Outside a slice, only a call-off is seen.
    void Look();

    /// The processor time charged so far, the running slice's included.
    Nanoseconds Spent() const;
    Nanoseconds Limit() const { return limit_; }
    /// Whether the whole budget is spent.
    bool Exhausted() const { return Spent() >= limit_; }
    /// Calls the work off: its next look throws BudgetPassed::kCalledOff. Safe from any thread.
    void CallOff() { called_off_.store(true, std::memory_order_relaxed); }

  private:
    friend class BudgetSlice;
    friend class PartLimit;
    using WallClock = std::chrono::steady_clock;

    void StartSlice(Nanoseconds slice);
    void EndSlice();
    // Sets the stop from the limits in force, `spent` being at most what is spent now.
    void SetStop(Nanoseconds spent);

    const Nanoseconds limit_;
    Nanoseconds charged_{0};  // by the slices that have ended
    bool in_slice_ = false;
    Nanoseconds thread_start_{0};         // the thread's clock when the running slice started
    WallClock::time_point wall_start_{};  // the wall clock then
    Nanoseconds slice_end_ = kNoLimit;    // what charged ends the running slice
    Nanoseconds part_end_ = kNoLimit;     // what charged ends the running part
    Nanoseconds stop_ = kNoLimit;         // the least of the limits in force
    BudgetPassed::Limit stop_reason_ = BudgetPassed::Limit::kWhole;
    WallClock::time_point gate_ = WallClock::time_point::max();  // no reading of the thread's
                                                                 // clock before
    std::uint64_t steps_ = 0;
    std::atomic<bool> called_off_{false};
};

/// Charges the work done on the calling thread from construction to destruction to `budget`,
/// and ends it after `slice` (BudgetPassed::kSlice), or with the budget.
class BudgetSlice {
  public:
    explicit BudgetSlice(WorkBudget& budget, WorkBudget::Nanoseconds slice = WorkBudget::kNoLimit)
        : budget_(budget) {
        budget_.StartSlice(slice);
    }
    ~BudgetSlice() { budget_.EndSlice(); }
    BudgetSlice(const BudgetSlice&) = delete;
    BudgetSlice& operator=(const BudgetSlice&) = delete;

  private:
    WorkBudget& budget_;
};

/// Gives one part of the work at most `limit` more processor time (BudgetPassed::kPart beyond),
/// within what is left of the budget: a hint text tried must not take a request's whole budget.
/// Within a slice.
class PartLimit {
  public:
    PartLimit(WorkBudget& budget, WorkBudget::Nanoseconds limit);
    ~PartLimit();
    PartLimit(const PartLimit&) = delete;
    PartLimit& operator=(const PartLimit&) = delete;

  private:
    WorkBudget& budget_;
    const WorkBudget::Nanoseconds outer_end_;
};

}  // namespace zentavir::balancer
