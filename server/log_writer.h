#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace zentavir::balancer {

/// The file descriptor of standard error.
inline constexpr int kStandardError = 2;

/// Writes log lines to a file descriptor on a thread of its own, so that a slow or stuck
/// reader of the log (a full pipe, a paused terminal) never holds up a request: Write() only
/// queues, and a line that finds the queue full is dropped and counted. The writer writes what
/// is queued every 20 ms (sooner when the queue is half full), and after a loss a line that
/// tells how many were dropped.
class LogWriter {
  public:
    /// Writes to `fd` (not closed here), holding at most `capacity` lines.
    explicit LogWriter(int fd, std::size_t capacity = 4096);
    /// Writes what is queued and stops.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    /// Queues one line (ending in "\n"); never waits for the writing. Never throws: a line that
    /// cannot be queued is dropped and counted.
    void Write(std::string line) noexcept;
    /// How many lines were dropped so far.
    std::uint64_t Dropped() const;

  private:
    void Run();

    const int fd_;
    const std::size_t capacity_;
    const std::size_t wake_at_;  // lines that wake the writer before its beat
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::uint64_t dropped_ = 0;
    std::uint64_t dropped_told_ = 0;
    bool writer_waits_ = false;  // the writer sleeps until its next beat
    bool stop_ = false;
    std::thread thread_;  // last: starts once everything above stands
};

}  // namespace zentavir::balancer
