// A press against a balancing service that misbehaves on purpose: answers that never end, drip,
// lie about their length or framing, or break off. Each must end the press with an error within
// the client's bounds, holding no more of the answer than the client's cap, and the next press
// must work again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "answer/cut_equation.h"
#include "command/balance_command.h"
#include "tests/loopback/loopback_server.h"
#include "tests/support/answer_pages.h"
#include "tests/support/environment.h"
#include "tests/support/press_fixture.h"
#include "tests/support/resident_memory.h"
#include "tests/support/socket_errors.h"

namespace zentavir {
namespace {

using namespace std::chrono_literals;
using loopback::After;
using loopback::Reply;

constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
constexpr std::uint64_t kTerabyte = std::uint64_t{1} << 40;
constexpr std::size_t kBodyCap = 1 << 20;

// What a client that stops reading at its cap can have let into the sockets: the cap, plus what
// the kernel buffers on both ends of a loopback connection (up to 32 MB + 4 MB here), with room.
// A client that read on would take the whole gigabyte.
constexpr std::uint64_t kMostSent = 64 << 20;
// How far the resident memory of the test may grow during a press with a 1 MB cap.
constexpr std::int64_t kMostResidentGrowth = 64 << 20;

const std::string kPage =
    support::BalancedPage("2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O");

// Samples this process's resident memory while it lives; Growth() is the highest sample over the
// first one.
class ResidentSampler {
  public:
    ResidentSampler() : start_(support::ResidentBytes()), peak_(start_) {
        thread_ = std::thread([this] {
            while (!stop_) {
                const std::int64_t now = support::ResidentBytes();
                if (now > peak_) peak_ = now;
                std::this_thread::sleep_for(2ms);
            }
        });
    }
    ~ResidentSampler() {
        stop_ = true;
        thread_.join();
    }
    std::int64_t Growth() const { return peak_ - start_; }

  private:
    const std::int64_t start_;
    std::atomic<std::int64_t> peak_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

struct HostileAnswer {
    const char* name;
    Reply reply;
    std::string message;
    bool stops_reading = true;  ///< whether the client stops taking the answer before its end
};

void PrintTo(const HostileAnswer& answer, std::ostream* out) { *out << answer.name; }

// One press against a home site that answers and a balancing service that may not, with a
// client whose bounds are short.
class HostilePress : public support::PressFixture {
  protected:
    HostilePress()
        : PressFixture({.connect_timeout = 2s, .request_timeout = 2s, .max_body_bytes = kBodyCap}) {
    }
};

class HostileServerTest : public HostilePress, public testing::WithParamInterface<HostileAnswer> {};

TEST_P(HostileServerTest, EndsThePressWithItsMessageAndTheNextPressWorks) {
    const std::string_view name = GetParam().name;
    if (support::UnderWine() &&
        (name == "ResetInsideAStreamedBody" || name == "EndlessHeaderLines")) {
        GTEST_SKIP() << "under Wine 8 the scripted server's reset, and its end of an endless "
                        "header, do not reach the client as on Windows: the balancing server "
                        "is asked twice and the fault cannot be made here";
    }
    home.Script(Reply::Ok("home"));
    balance.Script(GetParam().reply);
    {
        ResidentSampler memory;
        EXPECT_THAT([this] { Press(); }, testing::ThrowsMessage<FetchError>(GetParam().message));
        EXPECT_LT(memory.Growth(), kMostResidentGrowth);
    }
    if (GetParam().stops_reading) {
        EXPECT_LT(balance.BytesSent(), kMostSent);
    }
    EXPECT_EQ(Memo2.GetText(), "");
    EXPECT_EQ(Memo1.GetText(), kSample);

    home.Script(Reply::Ok("home"));
    balance.Script(Reply::Ok(kPage));
    Press();
    EXPECT_EQ(Memo1.GetText(), "2H2+O2=2H2O");
}

Reply Dripping(Reply reply) {
    reply.drip = 1s;
    return reply;
}

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";
const std::string kFiller(64 * 1024, 'x');

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string whole;
    for (std::size_t i = 0; i < times; ++i) whole += piece;
    return whole;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileServerTest,
    testing::Values(
        HostileAnswer{"EndlessHeaderLines", Reply::Repeating(kOk, "X-Line: more\r\n", kGigabyte),
                      "Answer too large."},
        // The announced gigabyte is refused before any of it is read.
        HostileAnswer{
            "EndlessBodyWithLength",
            Reply::Repeating(kOk + "Content-Length: 1073741824\r\n\r\n", kFiller, kGigabyte),
            "Answer too large."},
        HostileAnswer{"EndlessBodyUntilClose", Reply::Repeating(kOk + "\r\n", kFiller, kGigabyte),
                      "Answer too large."},
        HostileAnswer{"EndlessChunks",
                      Reply::Repeating(kChunked, "10000\r\n" + kFiller + "\r\n", kGigabyte),
                      "Answer too large."},
        HostileAnswer{"EndlessChunk",
                      Reply::Repeating(kChunked + "fffffffffff\r\n", kFiller, kGigabyte),
                      "Answer too large."},
        HostileAnswer{"HeaderDrippingOneBytePerSecond",
                      Dripping(Reply::Repeating(kOk, "X-Line: more\r\n", kGigabyte)),
                      "Read timed out."},
        HostileAnswer{"BodyDrippingOneBytePerSecond",
                      Dripping(Reply::Repeating(kOk + "\r\n", kFiller, kGigabyte)),
                      "Read timed out."},
        HostileAnswer{"ChunkSizeNotHex", Reply::Raw(kChunked + "zz\r\nhello\r\n0\r\n\r\n"),
                      "Illegal or missing hexadecimal sequence in chunked-encoding"},
        HostileAnswer{"ChunkSizeNegative", Reply::Raw(kChunked + "-5\r\nhello\r\n0\r\n\r\n"),
                      "Illegal or missing hexadecimal sequence in chunked-encoding"},
        HostileAnswer{"ChunkSizeOverflowing",
                      Reply::Raw(kChunked + "10000000000000000\r\nhello\r\n0\r\n\r\n"),
                      "Too long hexadecimal number in chunked-encoding"},
        HostileAnswer{"ChunkDataLongerThanItsSize",
                      Reply::Raw(kChunked + "5\r\nhello, world\r\n0\r\n\r\n"),
                      "Malformed encoding found in chunked-encoding"},
        HostileAnswer{"ChunkedBodyWithoutItsLastChunk",
                      Reply::Raw(kChunked + "5\r\nhello\r\n", After::kClose),
                      "Connection Closed Gracefully."},
        // libcurl skips a chunk's extensions without keeping them, so nothing stops it reading
        // them but the bound on the whole request; memory stays flat meanwhile.
        HostileAnswer{"EndlessChunkExtension",
                      Reply::Repeating(kChunked + "5;", Repeated("name=value;", 4096), kTerabyte),
                      "Read timed out.", false},
        HostileAnswer{"ContentLengthPastAnyNumber",
                      Reply::Raw(kOk + "Content-Length: 99999999999999999999999999\r\n\r\nhello"),
                      "Answer too large."},
        HostileAnswer{"ContentLengthLargestNumber",
                      Reply::Raw(kOk + "Content-Length: 9223372036854775807\r\n\r\nhello"),
                      "Answer too large."},
        HostileAnswer{"ContentLengthNegative",
                      Reply::Raw(kOk + "Content-Length: -5\r\n\r\nhello", After::kClose),
                      "Invalid Content-Length: value"},
        HostileAnswer{"StatusLineOf100KB",
                      Reply::Raw("HTTP/1.1 200 " + std::string(100 * 1024, 'a') + "\r\n\r\n"),
                      "Max line length exceeded."},
        HostileAnswer{"GarbageOf100KB", Reply::Raw(std::string(100 * 1024, 'a') + "\r\n\r\n"),
                      "Received HTTP/0.9 when not allowed"},
        HostileAnswer{"EndlessStatusLine",
                      Reply::Repeating("HTTP/1.1 200 ", std::string(4096, 'a'), kGigabyte),
                      "Max line length exceeded."},
        HostileAnswer{"ResetInsideAStreamedBody",
                      Reply::Repeating(kOk + "Content-Length: 1000000\r\n\r\n", kFiller, 512 * 1024,
                                       After::kReset),
                      support::ConnectionResetError()}),
    [](const auto& info) { return std::string(info.param.name); });

// NUL is a character like any other in an answer: nothing is cut short at it.
TEST_F(HostilePress, ReadsAnAnswerWithNulBytesWhole) {
    using namespace std::string_literals;
    const std::string page =
        "<html>\0\0<body><p>Balanced equation:<br>2 H<sub>2</sub>\0 + O<sub>2</sub> = 2 "
        "H<sub>2</sub>O<br><span class=\"balanced big\"></span></p></body>\0</html>"s;
    home.Script(Reply::Ok("home\0page"s));
    balance.Script(Reply::Ok(page));

    Press();

    EXPECT_EQ(Memo2.GetText(), FirstCut(page + "\r\n"));
    EXPECT_EQ(Memo1.GetText(), "2H2+O2=2H2O");
}

}  // namespace
}  // namespace zentavir
