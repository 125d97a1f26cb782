#include "balancer/solver/work_budget.h"

#include <algorithm>

#include "balancer/solver/thread_time.h"

namespace zentavir::balancer {
namespace {

using Nanoseconds = WorkBudget::Nanoseconds;

// a + b, held at kNoLimit instead of overflowing.
Nanoseconds Plus(Nanoseconds a, Nanoseconds b) {
    return b >= WorkBudget::kNoLimit - a ? WorkBudget::kNoLimit : a + b;
}

}  // namespace

void WorkBudget::Look() {
    steps_ = 0;
    if (called_off_.load(std::memory_order_relaxed))
        throw BudgetPassed{BudgetPassed::Limit::kCalledOff};
    if (!in_slice_) return;
    if (WallClock::now() < gate_) return;
    const Nanoseconds spent = Spent();
    if (spent >= stop_) throw BudgetPassed{stop_reason_};
    SetStop(spent);
}

Nanoseconds WorkBudget::Spent() const {
    return in_slice_ ? charged_ + (ThreadProcessorTime() - thread_start_) : charged_;
}

void WorkBudget::StartSlice(Nanoseconds slice) {
    thread_start_ = ThreadProcessorTime();
    wall_start_ = WallClock::now();
    in_slice_ = true;
    steps_ = 0;
    slice_end_ = Plus(charged_, slice);
    SetStop(charged_);
}

void WorkBudget::EndSlice() {
    charged_ = Spent();
    in_slice_ = false;
    slice_end_ = kNoLimit;
}

void WorkBudget::SetStop(Nanoseconds spent) {
    stop_ = limit_;
    stop_reason_ = BudgetPassed::Limit::kWhole;
    if (slice_end_ < stop_) {
        stop_ = slice_end_;
        stop_reason_ = BudgetPassed::Limit::kSlice;
    }
    if (part_end_ < stop_) {
        stop_ = part_end_;
        stop_reason_ = BudgetPassed::Limit::kPart;
    }
    if (stop_ == kNoLimit) {
        gate_ = WallClock::time_point::max();
        return;
    }
    // Even using the whole wall time from now on, the thread cannot reach the stop before this.
    gate_ = WallClock::now() + std::max(Nanoseconds{0}, stop_ - spent);
}

PartLimit::PartLimit(WorkBudget& budget, WorkBudget::Nanoseconds limit)
    : budget_(budget), outer_end_(budget.part_end_) {
    const WorkBudget::Nanoseconds spent = budget_.Spent();
    budget_.part_end_ = std::min(outer_end_, Plus(spent, limit));
    budget_.SetStop(spent);
}

PartLimit::~PartLimit() {
    budget_.part_end_ = outer_end_;
    // The stop can only move later: what is spent by now is at most the charge at the slice's
    // start and the wall time since, which keeps the gate from coming too late.
    const auto upper =
        budget_.in_slice_
            ? budget_.charged_ + std::chrono::duration_cast<WorkBudget::Nanoseconds>(
                                     WorkBudget::WallClock::now() - budget_.wall_start_)
            : budget_.charged_;
    budget_.SetStop(upper);
}

}  // namespace zentavir::balancer
