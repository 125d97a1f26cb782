// The pool that runs heavy work: its turns between clients, its bounds, and its stop.
#include "server/search_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zentavir::balancer {
namespace {

// What the jobs of a test did, in order, and a gate that holds every job until opened.
class Record {
  public:
    // Jobs waiting at the gate and the test waiting for a count sleep on the same condition
    // variable, so everyone is woken; waking just one could pick a thread whose condition is still
    // false and leave the right one asleep.
    void Add(const std::string& what) {
        const std::lock_guard lock(mutex_);
        events_.push_back(what);
        changed_.notify_all();
    }
    // Hands out a copy made under the lock, so a test can walk it while jobs still add events.
    std::vector<std::string> Events() {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    // Counts starts, ends and drops together since the record began, and returns at once if that
    // many are already there.
    void WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return events_.size() >= count; });
    }
    // Nothing closes the gate again: jobs that start later pass straight through it.
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void WaitOpen() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    bool open_ = false;
};

// Keeps its thread busy between "start" and "end" until the gate opens, which gives a test a
// steady moment to look at the pool.
class RecordedJob final : public SearchJob {
  public:
    RecordedJob(Record& record, std::string name) : record_(record), name_(std::move(name)) {}
    void Run() override {
        record_.Add("start " + name_);
        record_.WaitOpen();
        record_.Add("end " + name_);
    }
    void Drop() override { record_.Add("drop " + name_); }

  private:
    // Not owned: each test declares its Record before the pool, so the record is destroyed after
    // it.
    Record& record_;
    const std::string name_;
};

using Admission = SearchPool::Admission;

TEST(SearchPool, ClientsTakeTurnsWithOneJobRunningEach) {
    Record record;
    SearchPool pool({.threads = 2, .max_queued = 16, .max_queued_per_client = 16});
    const auto submit = [&](const std::string& client, const std::string& name) {
        EXPECT_EQ(pool.Submit(client, std::make_shared<RecordedJob>(record, name)),
                  Admission::kQueued);
    };
    // "a" floods the pool first; "b" comes after all of a's jobs.
    submit("a", "a1");
    // With a1 already started, its event is sure to stand before b1's in the comparison below.
    record.WaitFor(1);
    for (const char* name : {"a2", "a3", "a4"}) submit("a", name);
    submit("b", "b1");
    record.WaitFor(2);
    // Two threads, yet only one job of "a" runs: the other thread took b's.
    EXPECT_EQ(record.Events(), (std::vector<std::string>{"start a1", "start b1"}));
    const SearchLoad load = pool.Load();
    EXPECT_EQ(load.running, 2u);
    // Five jobs submitted less the two running leaves a2, a3 and a4.
    EXPECT_EQ(load.queued, 3u);
    record.Open();
    // Five jobs with two events each, a start and an end.
    record.WaitFor(10);
    const std::vector<std::string> events = record.Events();
    // a's jobs ran one after another, in the order they came.
    std::vector<std::string> starts_of_a;
    for (const std::string& e : events) {
        if (e.starts_with("start a")) starts_of_a.push_back(e);
    }
    EXPECT_EQ(starts_of_a,
              (std::vector<std::string>{"start a1", "start a2", "start a3", "start a4"}));
    for (const char* name : {"a1", "a2", "a3"}) {
        const auto end = std::find(events.begin(), events.end(), std::string("end ") + name);
        // The digit is raised by one, so "a1" looks for "start a2"; the loop ends at a3 because a4
        // has no successor.
        const auto next =
            std::find(events.begin(), events.end(), std::string("start a") + char(name[1] + 1));
        EXPECT_LT(end, next) << name;
    }
}

TEST(SearchPool, RefusesPastItsBoundsAndTakesAgainAfter) {
    Record record;
    // With one job running, a1 and a2 fill the client's two places, so a3 is refused though the
    // pool has one of three left. b1 takes that one, and c1 is refused though its client has
    // nothing queued.
    SearchPool pool({.threads = 1, .max_queued = 3, .max_queued_per_client = 2});
    const auto submit = [&](const std::string& client, const std::string& name) {
        return pool.Submit(client, std::make_shared<RecordedJob>(record, name));
    };
    ASSERT_EQ(submit("a", "running"), Admission::kQueued);
    record.WaitFor(1);  // running, so no longer queued
    EXPECT_EQ(submit("a", "a1"), Admission::kQueued);
    EXPECT_EQ(submit("a", "a2"), Admission::kQueued);
    EXPECT_EQ(submit("a", "a3"), Admission::kClientFull);
    EXPECT_EQ(submit("b", "b1"), Admission::kQueued);
    EXPECT_EQ(submit("c", "c1"), Admission::kPoolFull);
    EXPECT_EQ(pool.Load().queued, 3u);
    record.Open();
    // Four jobs were admitted, two events each. The last may still be returning from Run, so just
    // the queue is checked next.
    record.WaitFor(2 * 4);
    EXPECT_EQ(pool.Load().queued, 0u);
    EXPECT_EQ(submit("c", "c2"), Admission::kQueued);
}

TEST(SearchPool, StopDropsTheWaitingAndFinishesTheRunning) {
    Record record;
    SearchPool pool({.threads = 1, .max_queued = 8, .max_queued_per_client = 8});
    ASSERT_EQ(pool.Submit("a", std::make_shared<RecordedJob>(record, "a1")), Admission::kQueued);
    record.WaitFor(1);
    ASSERT_EQ(pool.Submit("a", std::make_shared<RecordedJob>(record, "a2")), Admission::kQueued);
    ASSERT_EQ(pool.Submit("b", std::make_shared<RecordedJob>(record, "b1")), Admission::kQueued);
    // Stop is expected to return after a1 has ended, and a1 waits at the gate, so another thread
    // has to open it.
    std::thread opener([&] {
        // One start and two drops.
        record.WaitFor(3);  // both dropped before the running job may end
        record.Open();
    });
    pool.Stop();
    opener.join();
    std::vector<std::string> events = record.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "start a1");
    // Either waiting job may be dropped first, so just those two events are sorted; the first and
    // last keep their places.
    std::sort(events.begin() + 1, events.begin() + 3);
    EXPECT_EQ(events[1], "drop a2");
    EXPECT_EQ(events[2], "drop b1");
    EXPECT_EQ(events[3], "end a1");
    EXPECT_EQ(pool.Submit("a", std::make_shared<RecordedJob>(record, "late")), Admission::kStopped);
}

}  // namespace
}  // namespace zentavir::balancer
