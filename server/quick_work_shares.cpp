/*
 * Keeps a time balance per client, which MayStart reads before work and Charge lowers after it.
 * Balances are refilled only when looked at, so no timer is needed. A client has no entry until a
 * charge exceeds `free_`. Both private helpers expect `mutex_` to be held.
 */
#include "server/quick_work_shares.h"

#include <algorithm>

namespace zentavir::balancer {

QuickWorkShares::QuickWorkShares(Nanoseconds free, Nanoseconds rate, Nanoseconds burst,
                                 std::size_t most_clients)
    : free_(free), rate_(rate), burst_(burst), most_clients_(most_clients) {}

void QuickWorkShares::Fill(Bucket& bucket, Clock::time_point now) const {
    // At a rate of 20 ms, half a second adds 10 ms: -4 ms becomes 6 ms.
    const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
    const auto gained = Nanoseconds(static_cast<std::int64_t>(seconds * rate_.count()));
    bucket.left = std::min(burst_, bucket.left + gained);
    bucket.filled = now;
}

void QuickWorkShares::ForgetFullBuckets(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        Fill(it->second, now);
        // Forgetting a full bucket loses nothing, since a new one also starts at `burst_`.
        it = it->second.left >= burst_ ? buckets_.erase(it) : std::next(it);
    }
}

bool QuickWorkShares::MayStart(const std::string& client) {
    const std::lock_guard lock(mutex_);
    const auto bucket = buckets_.find(client);
    if (bucket == buckets_.end()) return true;
    Fill(bucket->second, Clock::now());
    return bucket->second.left > Nanoseconds::zero();
}

void QuickWorkShares::Charge(const std::string& client, Nanoseconds spent) {
    if (spent <= free_) return;
    const auto now = Clock::now();
    const std::lock_guard lock(mutex_);
    auto bucket = buckets_.find(client);
    if (bucket == buckets_.end()) {
        if (buckets_.size() >= most_clients_) ForgetFullBuckets(now);
        // Too many clients at once to follow each: this one goes unfollowed.
        if (buckets_.size() >= most_clients_) return;
        bucket = buckets_.emplace(client, Bucket{burst_, now}).first;
    }
    Fill(bucket->second, now);
    // All of `spent` is taken, not just the part above `free_`. The balance may go negative, and
    // MayStart refuses until refilling lifts it above zero.
    bucket->second.left -= spent;
}

}  // namespace zentavir::balancer
