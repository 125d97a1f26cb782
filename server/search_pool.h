#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zentavir::balancer {

/// Heavy work for the search pool: Run does it on a pool thread; Drop is called instead when
/// the pool stops before its turn came. Either is called exactly once. CallOff may come from
/// another thread while Run runs, when the pool stops: Run should end soon after.
class SearchJob {
  public:
    virtual ~SearchJob() = default;
    virtual void Run() = 0;
    virtual void Drop() = 0;
    virtual void CallOff() {}
};

/// How much heavy work the pool takes.
struct SearchPoolSettings {
    unsigned threads = 1;                    ///< heavy jobs running at once, in all
    std::size_t max_queued = 256;            ///< jobs waiting, in all
    std::size_t max_queued_per_client = 64;  ///< jobs waiting from one client
};

/// Jobs in the pool at one moment.
struct SearchLoad {
    std::size_t running = 0;
    std::size_t queued = 0;
};

/// A bounded pool of threads for heavy work, fair between clients: each client (an address)
/// has at most one job running, and the clients with jobs waiting take turns. The threads are
/// batch threads (MakeThisABatchThread), so that heavy work does not delay quick answers on
/// waking.
/// Thread-safe.
class SearchPool {
  public:
    explicit SearchPool(const SearchPoolSettings& settings);
    /// Stops: drops the jobs still waiting, calls off the running ones and waits for them.
    ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    enum class Admission { kQueued, kPoolFull, kClientFull, kStopped };
    /// Queues `job` for `client`, unless the queue, the client's share of it, or the pool's
    /// time is over; only a queued job is ever run or dropped.
    Admission Submit(const std::string& client, std::shared_ptr<SearchJob> job);

    /// Stops taking jobs, drops the ones waiting, calls off the running ones and waits for them.
    void Stop();

    SearchLoad Load() const;
    const SearchPoolSettings& settings() const { return settings_; }

  private:
    struct Client {
        std::deque<std::shared_ptr<SearchJob>> waiting;
        bool running = false;
    };

    void Work();

    const SearchPoolSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable ready_to_run_;
    std::unordered_map<std::string, Client> clients_;
    std::deque<std::string> turns_;  // clients with a job waiting and none running, in turn
    std::size_t queued_ = 0;
    std::vector<std::shared_ptr<SearchJob>> running_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zentavir::balancer
