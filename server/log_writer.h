#pragma once

#include <atomic>
#include <chrono>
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
/// reader of the log (a full pipe, a paused terminal) never holds up a request nor the stop:
/// Write() only queues, and a line that finds the queue full is dropped and counted. The writer
/// sleeps while nothing is queued; then it writes what is queued every 20 ms (sooner when the
/// queue is half full), and after a loss a line that tells how many were dropped. It never blocks
/// in a write on a pipe or a socket: it waits for room a tenth of a second at a time, so that it
/// can give up when it must stop.
class LogWriter {
  public:
    /// Writes to `fd` (not closed here), holding at most `capacity` lines.
    explicit LogWriter(int fd, std::size_t capacity = 4096);
    /// Writes what is queued, for at most kLastWrites, and stops; what does not fit by then
    /// (nobody reads the log) is lost.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    /// How long the writer may go on writing what is queued once it is told to stop.
    static constexpr std::chrono::milliseconds kLastWrites{1000};

    /// Queues one line (ending in "\n"); never waits for the writing. Never throws: a line that
    /// cannot be queued is dropped and counted.
    void Write(std::string line) noexcept;
    /// How many lines were dropped so far.
    std::uint64_t Dropped() const;

  private:
    void Run();
    // Writes `text` as the reader takes it; false when it gave up (stopping, and past the
    // last writes' time). One per platform (log_writer_posix.cpp, log_writer_windows.cpp), with
    // WayOf.
    bool WriteAll(std::string_view text);
    bool GivesUp() const;

    // How the file is written without waiting for its reader.
    enum class Way {
        kSocket,  ///< send with MSG_DONTWAIT
        kNoWait,  ///< pwritev2 with RWF_NOWAIT: what fits now
        kPolled,  ///< a pipe that cannot say so: wait for room, then at most PIPE_BUF bytes,
                  ///< which a pipe with room takes whole
        kPlain,   ///< a regular file: its writes never wait for a reader; on Windows every
                  ///< file, through the C library's _write
    };

    static Way WayOf(int fd);

    const int fd_;
    const std::size_t capacity_;
    const std::size_t wake_at_;  // lines that wake the writer before its beat
    Way way_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::uint64_t dropped_ = 0;
    std::uint64_t dropped_told_ = 0;
    bool writer_waits_ = false;  // the writer sleeps, for a line or for its next beat
    bool stop_ = false;
    std::atomic<std::int64_t> give_up_at_{INT64_MAX};  // steady-clock nanoseconds
    std::thread thread_;                               // last: starts once everything above stands
};

}  // namespace zentavir::balancer
