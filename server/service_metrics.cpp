/*
 * Counts requests, their latency and processor time, moved work and balance outcomes in atomic
 * counters, and renders them as Prometheus text. A path becomes an index through RouteOf, and the
 * request counters take that index to pick one RouteCounts block. Any number of threads may add at
 * once without a lock, because each figure is an atomic of its own. Exposition reads the same
 * atomics while counting goes on, so its page is not a snapshot of one instant.
 */
#include "server/service_metrics.h"

#include <algorithm>
#include <vector>

#include "server/metrics_exposition.h"
#include "server/process_figures.h"
#include "server/request_route.h"

namespace zentavir::balancer {
namespace {

// The label of each outcome: a switch without a default, so that an outcome without a label
// does not compile; a value that names no outcome gets none.
constexpr std::string_view OutcomeLabel(BalanceOutcome outcome) {
    switch (outcome) {
        case BalanceOutcome::kBalanced:
            return "balanced";
        case BalanceOutcome::kUnreadable:
            return "refused_unreadable";
        case BalanceOutcome::kUnbalanceable:
            return "refused_unbalanceable";
        case BalanceOutcome::kNotShown:
            return "refused_charges_for_tool";
        case BalanceOutcome::kSearchLimit:
            return "search_limit_exceeded";
        case BalanceOutcome::kSearchTime:
            return "search_time_exceeded";
    }
    // Reached just for a value that no case names. The assertion below relies on the empty label
    // to tell where the outcomes end.
    return {};
}

// The counters are indexed by outcome: one for every outcome, and no more.
static_assert(!OutcomeLabel(static_cast<BalanceOutcome>(ServiceMetrics::kOutcomes - 1)).empty() &&
                  OutcomeLabel(static_cast<BalanceOutcome>(ServiceMetrics::kOutcomes)).empty(),
              "ServiceMetrics::kOutcomes is the number of outcomes");

// "other" has to stay last: RouteOf and the clamps in the counting methods take the last entry as
// the catch-all. The names are views, so the text of the route table must outlive them.
std::vector<std::string_view> RouteNames() {
    std::vector<std::string_view> names;
    for (const PathRoute& route : PathRoutes()) names.push_back(route.path);
    names.emplace_back("other");
    return names;
}

}  // namespace

std::span<const std::string_view> ServiceMetrics::Routes() {
    // Built once, at the first call, which the language makes safe between threads. The vector
    // never changes afterwards, so spans and indices handed out earlier stay valid.
    static const std::vector<std::string_view> names = RouteNames();
    return names;
}

std::size_t ServiceMetrics::RouteOf(std::string_view path) {
    const std::span<const std::string_view> routes = Routes();
    // The search leaves out the last entry, so a path that is not found yields the position of
    // "other" without a separate branch: with five paths and "other", that is index 5. The match
    // is exact, character for character.
    const auto known = std::find(routes.begin(), routes.end() - 1, path);
    return static_cast<std::size_t>(known - routes.begin());
}

// make_unique value-initializes the array, so every counter starts at zero. Its length is that of
// Routes(), which bounds each index used below.
ServiceMetrics::ServiceMetrics() : routes_(std::make_unique<RouteCounts[]>(Routes().size())) {}

void ServiceMetrics::CountRequest(std::size_t route, unsigned status,
                                  std::chrono::nanoseconds latency) {
    // An index past the end is counted under "other" rather than reaching outside the array.
    RouteCounts& counts = routes_[std::min(route, Routes().size() - 1)];
    // Statuses outside 100 to 599 are counted at the nearer end, so 0 goes to 100 and 700 to 599.
    // A 404 lands in slot 304.
    const unsigned index = std::clamp(status, kLowestStatus, kLowestStatus + kStatuses - 1);
    counts.by_status[index - kLowestStatus].fetch_add(1, std::memory_order_relaxed);

    const double seconds = std::chrono::duration<double>(latency).count();
    // Finds the first bound not below the latency, so a bound belongs to its own bucket, as
    // Prometheus' "le" (less or equal) asks. 3 ms goes to index 5, the bound 0.005; anything over
    // 10 s gets index 16, the extra slot for +Inf.
    const auto bucket = std::lower_bound(kLatencyBounds.begin(), kLatencyBounds.end(), seconds) -
                        kLatencyBounds.begin();
    counts.latency_buckets[static_cast<std::size_t>(bucket)].fetch_add(1,
                                                                       std::memory_order_relaxed);
    // A negative duration adds 0, since the cast to unsigned would otherwise turn it into a huge
    // number. It is still counted as a request, in the first bucket.
    counts.latency_nanoseconds.fetch_add(
        static_cast<std::uint64_t>(std::max<long long>(0, static_cast<long long>(latency.count()))),
        std::memory_order_relaxed);
}

// Works as CountRequest does for latency, but with bounds a tenth as large: 300 µs goes to index
// 5, the bound 0.0005, and 2 s to the +Inf slot.
void ServiceMetrics::CountWork(std::size_t route, std::chrono::nanoseconds processor_time) {
    RouteCounts& counts = routes_[std::min(route, Routes().size() - 1)];
    const double seconds = std::chrono::duration<double>(processor_time).count();
    const auto bucket =
        std::lower_bound(kWorkBounds.begin(), kWorkBounds.end(), seconds) - kWorkBounds.begin();
    counts.work_buckets[static_cast<std::size_t>(bucket)].fetch_add(1, std::memory_order_relaxed);
    counts.work_nanoseconds.fetch_add(
        static_cast<std::uint64_t>(std::max<long long>(0, processor_time.count())),
        std::memory_order_relaxed);
}

void ServiceMetrics::CountMoved(std::size_t route) {
    routes_[std::min(route, Routes().size() - 1)].moved.fetch_add(1, std::memory_order_relaxed);
}

// The outcome is the index itself and is not clamped as routes are, so callers must pass one of
// the named outcomes.
void ServiceMetrics::CountBalance(BalanceOutcome outcome) {
    balances_[static_cast<std::size_t>(outcome)].fetch_add(1, std::memory_order_relaxed);
}

std::string ServiceMetrics::Exposition(const ServiceReadings& now) const {
    const std::span<const std::string_view> routes = Routes();
    MetricsExposition out;
    out.Family("zentavir_http_requests_total", "counter",
               "Requests answered, by route (the path, or other) and status code.");
    for (std::size_t r = 0; r < routes.size(); ++r) {
        for (unsigned s = 0; s < kStatuses; ++s) {
            const std::uint64_t count = routes_[r].by_status[s].load(std::memory_order_relaxed);
            // A status appears once it has been counted at least once; otherwise each route would
            // write 500 lines.
            if (count == 0) continue;
            const std::string code = std::to_string(kLowestStatus + s);
            out.Sample("zentavir_http_requests_total", {{"route", routes[r]}, {"code", code}},
                       count);
        }
    }

    out.Family("zentavir_http_request_duration_seconds", "histogram",
               "Time from a request's first line read to its answer queued, by route.");
    for (std::size_t r = 0; r < routes.size(); ++r) {
        // The count is the sum of the buckets as read, so that the +Inf bucket and the count
        // agree even while other threads count.
        std::uint64_t cumulative = 0;
        // Runs one step past the bounds to take in the +Inf slot. Stored buckets of 2, 0 and 3 are
        // written as 2, 2 and 5, because Prometheus buckets include all the smaller ones.
        for (std::size_t b = 0; b <= kLatencyBounds.size(); ++b) {
            cumulative += routes_[r].latency_buckets[b].load(std::memory_order_relaxed);
            const std::string bound =
                b < kLatencyBounds.size() ? MetricNumber(kLatencyBounds[b]) : "+Inf";
            out.Sample("zentavir_http_request_duration_seconds_bucket",
                       {{"route", routes[r]}, {"le", bound}}, cumulative);
        }
        // Read apart from the buckets, so a request being counted at this moment may be in the sum
        // and not in the count, or the reverse.
        const double seconds =
            static_cast<double>(routes_[r].latency_nanoseconds.load(std::memory_order_relaxed)) /
            1e9;
        out.Sample("zentavir_http_request_duration_seconds_sum", {{"route", routes[r]}}, seconds);
        out.Sample("zentavir_http_request_duration_seconds_count", {{"route", routes[r]}},
                   cumulative);
    }

    out.Family("zentavir_request_processor_seconds", "histogram",
               "Processor time that the work of a request on an answer route took (its balance, "
               "searches and hints, and its page), on whatever threads, by route.");
    for (std::size_t r = 0; r < routes.size(); ++r) {
        // A first pass that writes nothing and just finds out whether the route has any work
        // counted.
        std::uint64_t cumulative = 0;
        for (std::size_t b = 0; b <= kWorkBounds.size(); ++b) {
            cumulative += routes_[r].work_buckets[b].load(std::memory_order_relaxed);
        }
        if (cumulative == 0) continue;  // a route that does no such work has no series
        // The second pass adds up from zero again. It may read more than the first did, and the
        // count written below is the second pass's, so it agrees with the +Inf bucket.
        cumulative = 0;
        for (std::size_t b = 0; b <= kWorkBounds.size(); ++b) {
            cumulative += routes_[r].work_buckets[b].load(std::memory_order_relaxed);
            const std::string bound =
                b < kWorkBounds.size() ? MetricNumber(kWorkBounds[b]) : "+Inf";
            out.Sample("zentavir_request_processor_seconds_bucket",
                       {{"route", routes[r]}, {"le", bound}}, cumulative);
        }
        const double seconds =
            static_cast<double>(routes_[r].work_nanoseconds.load(std::memory_order_relaxed)) / 1e9;
        out.Sample("zentavir_request_processor_seconds_sum", {{"route", routes[r]}}, seconds);
        out.Sample("zentavir_request_processor_seconds_count", {{"route", routes[r]}}, cumulative);
    }

    out.Family("zentavir_quick_work_moved_total", "counter",
               "Requests whose work ran past its slice of processor time on the thread that "
               "took it, and moved to the search pool, by route.");
    for (std::size_t r = 0; r < routes.size(); ++r) {
        // Loaded once, so that the value tested is the value written.
        const std::uint64_t moved = routes_[r].moved.load(std::memory_order_relaxed);
        if (moved != 0)
            out.Sample("zentavir_quick_work_moved_total", {{"route", routes[r]}}, moved);
    }

    out.Family("zentavir_balances_total", "counter",
               "Reactions asked to balance, by outcome: balanced, refused (unreadable, "
               "unbalanceable, or charges that the tool's page cannot show), or the search for "
               "the smallest balance passed a bound on its size or on its processor time.");
    // Zeros are written here too, so each outcome has its series from the start and a rate can be
    // taken from its first increase.
    for (std::size_t o = 0; o < kOutcomes; ++o) {
        out.Sample("zentavir_balances_total",
                   {{"outcome", OutcomeLabel(static_cast<BalanceOutcome>(o))}},
                   balances_[o].load(std::memory_order_relaxed));
    }

    out.Family("zentavir_searches_in_flight", "gauge",
               "Searches for a balance running on the search pool now.");
    // These four figures come from the caller's readings, and this class keeps no copy of them.
    // The last is a running total, hence a counter among the gauges.
    out.Sample("zentavir_searches_in_flight", {}, now.searches_in_flight);
    out.Family("zentavir_searches_queued", "gauge",
               "Searches for a balance waiting for their turn on the search pool now.");
    out.Sample("zentavir_searches_queued", {}, now.searches_queued);
    out.Family("zentavir_open_connections", "gauge", "Client connections open now.");
    out.Sample("zentavir_open_connections", {}, now.open_connections);
    out.Family("zentavir_connections_reclaimed_total", "counter",
               "Connections that had not sent a whole request, closed to make room for a new "
               "one when the connection table was full.");
    out.Sample("zentavir_connections_reclaimed_total", {}, now.reclaimed_connections);

    // These two names carry no service prefix because they are the ones Prometheus client
    // libraries commonly use, which lets general dashboards find them.
    out.Family("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
    out.Sample("process_resident_memory_bytes", {}, ResidentMemoryBytes());
    out.Family("process_start_time_seconds", "gauge",
               "Start time of the process since unix epoch in seconds.");
    out.Sample("process_start_time_seconds", {}, ProcessStartTime());
    return out.Text();
}

}  // namespace zentavir::balancer
