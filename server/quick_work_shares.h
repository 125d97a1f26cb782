#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zentavir::balancer {

/// Each client's share of the processor time of the threads that take requests. A request's
/// work starts there within a short slice, so one request is cheap; but a client that sends
/// requests costing just under the slice, one after another on many connections, could still
/// keep those threads busy. So each client has a bucket of processor time, filled at `rate`
/// (per second of the clock) up to `burst`; the work of a request that took more than `free`
/// there is taken from it, and a client whose bucket is empty has its requests' work start on
/// the search pool, in its turns, until the bucket fills again. Ordinary requests cost far less
/// than `free` and never touch it. At most `most_clients` buckets are kept: full ones are
/// forgotten first, and a client without one starts with a full bucket. Thread-safe.
class QuickWorkShares {
  public:
    using Nanoseconds = std::chrono::nanoseconds;

    QuickWorkShares(Nanoseconds free, Nanoseconds rate, Nanoseconds burst,
                    std::size_t most_clients = 4096);

    /// Whether `client`'s next request may start its work on the thread that took it.
    bool MayStart(const std::string& client);
    /// `client`'s request spent `spent` of processor time on the thread that took it.
    void Charge(const std::string& client, Nanoseconds spent);

  private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        Nanoseconds left;
        Clock::time_point filled;  // when `left` was last brought up to date
    };

    // Fills `bucket` for the time passed since it was last filled.
    void Fill(Bucket& bucket, Clock::time_point now) const;
    void ForgetFullBuckets(Clock::time_point now);

    const Nanoseconds free_;
    const Nanoseconds rate_;
    const Nanoseconds burst_;
    const std::size_t most_clients_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace zentavir::balancer
