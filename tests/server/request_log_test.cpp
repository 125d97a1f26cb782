#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "server/log_writer.h"
#include "server/request_log.h"

namespace zentavir::balancer {
namespace {

struct Fields {
    const char* name;
    std::string address, method, path, reaction;
};

void PrintTo(const Fields& row, std::ostream* out) { *out << row.name; }

class LogLineTest : public testing::TestWithParam<Fields> {};

TEST_P(LogLineTest, IsOnePlainLineOfAtMost512Bytes) {
    const Fields& f = GetParam();
    const std::string line =
        RequestLogLine(f.address, f.method, f.path, 404, 123456789, f.reaction, true);
    EXPECT_LE(line.size(), kMaxLogLine);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int{c} << " at " << i;
    }
    EXPECT_NE(line.find("\" 404 123456789 reaction=\""), std::string::npos) << line;
}

const std::string kLong(5000, 'H');
const std::string kEscaped(5000, '\x01');  // each shown as 4 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineTest,
    testing::Values(Fields{"Short", "127.0.0.1", "GET", "/balance.php", "H2 + O2 = H2O"},
                    Fields{"LongPlain", kLong, kLong, kLong, kLong},
                    Fields{"LongEscaped", kEscaped, kEscaped, kEscaped, kEscaped},
                    Fields{"LongQuotes", "::1", std::string(300, '"'), std::string(300, '\\'),
                           std::string(3000, '\xD0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestLogLine, ShowsAFieldWholeWhenItFitsAndMarksWhatIsCut) {
    const std::string fits(220, 'a');
    EXPECT_NE(RequestLogLine("-", "GET", "/", 200, 1, fits, true).find("\"" + fits + "\""),
              std::string::npos);
    const std::string line = RequestLogLine("-", "GET", "/", 200, 1, fits + "b", true);
    EXPECT_NE(line.find("reaction=\"" + fits.substr(0, 217) + "...\""), std::string::npos) << line;
}

// A teacher reads when each request came, in UTC wherever the log is read.
TEST(RequestLogLine, BeginsWithItsTimeInIso8601Utc) {
    using namespace std::chrono;
    struct Case {
        sys_seconds time;
        const char* stamp;
    };
    for (const Case& c :
         {Case{sys_days{2026y / December / 1} + 9h + 15min + 42s, "2026-12-01T09:15:42Z "},
          Case{sys_days{2000y / January / 1}, "2000-01-01T00:00:00Z "},
          Case{sys_days{2024y / February / 29} + 23h + 59min + 59s, "2024-02-29T23:59:59Z "}}) {
        // Parts of a second are cut off, never rounded up into the next second.
        const std::string line =
            RequestLogLine(c.time + milliseconds(999), "127.0.0.1", "GET", "/", 200, 5, "", false);
        EXPECT_EQ(line, std::string(c.stamp) + "127.0.0.1 \"GET /\" 200 5\n");
    }
    const std::string now = RequestLogLine("::1", "GET", "/", 200, 5, "", false);
    EXPECT_EQ(now.substr(0, 2), "20") << now;
    EXPECT_EQ(now.substr(19, 6), "Z ::1 ") << now;
}

// A pipe whose reader does not read: the writer's thread is stuck, but Write() still returns
// at once, and what does not fit in the queue is dropped, counted and told.
TEST(LogWriter, NeverWaitsForAStuckReaderAndCountsWhatItDrops) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    constexpr int kLines = 20'000;  // ~1 MB: far more than the pipe and the queue hold
    std::uint64_t dropped = 0;
    std::string read_back;
    std::thread reader;
    {
        LogWriter log(fds[1], 16);
        const std::string text(40, 'x');
        for (int i = 0; i < kLines; ++i) log.Write(std::to_string(i) + " " + text + "\n");
        dropped = log.Dropped();
        EXPECT_GT(dropped, 0u);
        EXPECT_LT(dropped, static_cast<std::uint64_t>(kLines));
        // Reading lets the writer finish; the destructor waits for it.
        reader = std::thread([&] {
            char chunk[65536];
            ssize_t n;
            while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
                read_back.append(chunk, static_cast<std::size_t>(n));
            }
        });
    }
    close(fds[1]);
    reader.join();
    close(fds[0]);

    std::istringstream lines(read_back);
    std::string line;
    std::uint64_t whole = 0;
    std::uint64_t told = 0;
    const std::string notice = "zentavir-service: ";
    while (std::getline(lines, line)) {
        if (line.starts_with(notice)) {
            EXPECT_TRUE(line.ends_with(" log lines dropped: the log was not read fast enough"));
            told += std::stoull(line.substr(notice.size()));
            continue;
        }
        EXPECT_EQ(line.size(), line.find(' ') + 41) << line;  // no line torn or mixed
        ++whole;
    }
    EXPECT_EQ(whole + dropped, static_cast<std::uint64_t>(kLines));
    EXPECT_EQ(told, dropped);
}

}  // namespace
}  // namespace zentavir::balancer
