#include "server/log_writer.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zentavir::balancer {
namespace {

// How long lines may wait in the queue for the writer.
constexpr std::chrono::milliseconds kBeat{20};

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LogWriter::LogWriter(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity),
      wake_at_(std::max<std::size_t>(1, capacity / 2)),
      way_(WayOf(fd)),
      thread_([this] { Run(); }) {}

LogWriter::~LogWriter() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    give_up_at_.store(Now() + std::chrono::nanoseconds(kLastWrites).count());
    wake_.notify_one();
    thread_.join();
}

void LogWriter::Write(std::string line) noexcept {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        if (queue_.size() >= capacity_) {
            ++dropped_;
            return;
        }
        try {
            queue_.push_back(std::move(line));
        } catch (...) {
            ++dropped_;
            return;
        }
        // The writer sleeps while there is nothing to write, and then takes lines in batches on
        // its own beat: it is woken by the first line, and early only when the queue fills, so
        // that a busy service pays no wake-up per line and an idle one none at all.
        wake = writer_waits_ && (queue_.size() == 1 || queue_.size() == wake_at_);
    }
    if (wake) wake_.notify_one();
}

std::uint64_t LogWriter::Dropped() const {
    const std::lock_guard lock(mutex_);
    return dropped_;
}

bool LogWriter::GivesUp() const { return Now() >= give_up_at_.load(); }

void LogWriter::Run() {
    std::deque<std::string> batch;
    std::string text;
    while (true) {
        std::uint64_t newly_dropped = 0;
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            writer_waits_ = true;
            wake_.wait(lock,
                       [this] { return stop_ || !queue_.empty() || dropped_ != dropped_told_; });
            wake_.wait_for(lock, kBeat, [this] { return stop_ || queue_.size() >= wake_at_; });
            writer_waits_ = false;
            batch.swap(queue_);
            newly_dropped = dropped_ - dropped_told_;
            dropped_told_ = dropped_;
            stopping = stop_ && queue_.empty();
        }
        bool written = true;
        try {
            // One write for the batch: lines stay whole, and a busy log costs few calls.
            text.clear();
            for (const std::string& line : batch) text += line;
            if (newly_dropped != 0) {
                text += "zentavir-service: " + std::to_string(newly_dropped) +
                        " log lines dropped: the log was not read fast enough\n";
            }
            written = WriteAll(text);
        } catch (...) {
            // Out of memory for the batch: it is lost, the writer goes on.
        }
        batch.clear();
        if (stopping || (!written && GivesUp())) return;
    }
}

}  // namespace zentavir::balancer
