#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "balancer/balance_outcome.h"

namespace zentavir::balancer {

/// What the service holds at one moment, which the metrics show as gauges.
struct ServiceReadings {
    std::uint64_t searches_in_flight = 0;
    std::uint64_t searches_queued = 0;
    std::uint64_t open_connections = 0;
    std::uint64_t reclaimed_connections = 0;  ///< closed to make room for new ones, so far
};

/// The service's counters and gauges, kept with atomics so that they are exact while many
/// threads count at once, and written in the Prometheus text format for GET /metrics.
class ServiceMetrics {
  public:
    /// The routes that requests are counted by: every path the service answers (its route
    /// table, in order), and "other" last for the rest, so that no client can add a label value.
    static std::span<const std::string_view> Routes();
    /// Upper bounds of the latency histogram's buckets, in seconds (then +Inf).
    static constexpr std::array<double, 16> kLatencyBounds = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
        0.05,   0.1,     0.25,   0.5,   1,      2.5,   5,    10};

    /// Upper bounds of the buckets of processor time per request, in seconds (then +Inf).
    static constexpr std::array<double, 16> kWorkBounds = {
        0.00001, 0.000025, 0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025,
        0.005,   0.01,     0.025,   0.05,   0.1,     0.25,   0.5,   1};

    /// The index in Routes() that a request for `path` (without its query) is counted under.
    static std::size_t RouteOf(std::string_view path);

    ServiceMetrics();

    /// Counts an answered request: its route (an index in Routes()), its status (100 to 599)
    /// and how long it took from the first byte handled to the answer queued.
    void CountRequest(std::size_t route, unsigned status, std::chrono::nanoseconds latency);
    void CountBalance(BalanceOutcome outcome);
    /// Counts the processor time that the work of a request on an answer route took, wherever
    /// it ran: its balance (searches, hints) and its page.
    void CountWork(std::size_t route, std::chrono::nanoseconds processor_time);
    /// Counts a request whose work ran past its slice on the polling thread and moved to the
    /// search pool.
    void CountMoved(std::size_t route);

    /// Every metric in the text exposition format, with the readings of the moment and the
    /// process's resident memory and start time.
    std::string Exposition(const ServiceReadings& now) const;

    /// How many outcomes a reaction can have (BalanceOutcome's values), one counter each.
    static constexpr std::size_t kOutcomes = 6;

  private:
    static constexpr unsigned kLowestStatus = 100;
    static constexpr unsigned kStatuses = 500;

    struct RouteCounts {
        std::array<std::atomic<std::uint64_t>, kStatuses> by_status{};
        // Each bucket counts its own requests only; the exposition adds them up.
        std::array<std::atomic<std::uint64_t>, kLatencyBounds.size() + 1> latency_buckets{};
        std::atomic<std::uint64_t> latency_nanoseconds{0};
        std::array<std::atomic<std::uint64_t>, kWorkBounds.size() + 1> work_buckets{};
        std::atomic<std::uint64_t> work_nanoseconds{0};
        std::atomic<std::uint64_t> moved{0};
    };

    const std::unique_ptr<RouteCounts[]> routes_;  // one per entry of Routes()
    std::array<std::atomic<std::uint64_t>, kOutcomes> balances_{};
};

}  // namespace zentavir::balancer
