/*
 * Runs queued jobs on a fixed set of threads, taking clients in rotation. Submit queues a job
 * under its client and gives the client a place in turns_; Work takes the front client, runs one
 * job unlocked, then puts the client last if it has more. With one thread and A1, A2, B1 queued in
 * that order, the runs are A1, B1, A2.
 */
#include "server/search_pool.h"

#include <algorithm>
#include <utility>

#include "server/batch_thread.h"

namespace zentavir::balancer {

SearchPool::SearchPool(const SearchPoolSettings& settings) : settings_(settings) {
    // A setting of 0 still gets one thread, or queued jobs would never run.
    const unsigned count = std::max(1u, settings_.threads);
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
}

SearchPool::~SearchPool() { Stop(); }

SearchPool::Admission SearchPool::Submit(const std::string& client,
                                         std::shared_ptr<SearchJob> job) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return Admission::kStopped;
        if (queued_ >= settings_.max_queued) return Admission::kPoolFull;
        Client& own = clients_[client];
        if (own.waiting.size() >= settings_.max_queued_per_client) return Admission::kClientFull;
        // A client already waiting or running gets no second place, which keeps two threads from
        // running its jobs at once; Work lists a running client again.
        if (own.waiting.empty() && !own.running) turns_.push_back(client);
        own.waiting.push_back(std::move(job));
        ++queued_;
    }
    ready_to_run_.notify_one();
    return Admission::kQueued;
}

void SearchPool::Stop() {
    std::vector<std::shared_ptr<SearchJob>> dropped;
    {
        const std::lock_guard lock(mutex_);
        // Lets the destructor follow an explicit Stop.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        for (auto& [name, client] : clients_) {
            for (auto& job : client.waiting) dropped.push_back(std::move(job));
            client.waiting.clear();
        }
        turns_.clear();
        queued_ = 0;
        // A stop must not wait for a search's whole budget.
        for (const auto& job : running_) job->CallOff();
    }
    ready_to_run_.notify_all();
    // Outside the lock, so that a Drop which calls back into the pool cannot deadlock.
    for (const auto& job : dropped) job->Drop();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

SearchLoad SearchPool::Load() const {
    const std::lock_guard lock(mutex_);
    return {running_.size(), queued_};
}

void SearchPool::Work() {
    MakeThisABatchThread();
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_to_run_.wait(lock, [this] { return stopping_ || !turns_.empty(); });
        if (stopping_) return;
        const std::string name = std::move(turns_.front());
        turns_.pop_front();
        Client& client = clients_[name];
        std::shared_ptr<SearchJob> job = std::move(client.waiting.front());
        client.waiting.pop_front();
        client.running = true;
        --queued_;
        // Moved from waiting to running under one lock, so Stop finds the job in exactly one place
        // and either drops it or calls it off.
        running_.push_back(job);
        lock.unlock();
        job->Run();
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), job));
        job.reset();
        // The entry still exists, as Stop empties the queues but erases no client.
        Client& after = clients_[name];
        after.running = false;
        if (!after.waiting.empty()) {
            turns_.push_back(name);
            ready_to_run_.notify_one();
        } else {
            clients_.erase(name);
        }
    }
}

}  // namespace zentavir::balancer
