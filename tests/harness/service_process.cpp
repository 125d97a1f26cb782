/*
 * Starts the service as a child process and talks to it over plain loopback sockets, so tests
 * control the exact bytes and their timing. The constructor of ServiceProcess learns the port from
 * the child's first line, and a RawConnection is then opened to it. What arrives gathers in
 * buffer_, which Fill extends and Receive cuts into answers, so bytes of a following answer wait
 * there for the next call. Get wraps one whole exchange, and the header helpers examine the head
 * it returns.
 */
#include "tests/harness/service_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "tests/loopback/loopback_socket.h"
#include "text/ascii.h"

namespace zentavir::balancer {

ServiceProcess::ServiceProcess(const std::vector<std::string>& arguments)
    : ChildProcess(ZENTAVIR_SERVICE_PATH, [&] {
          // Port 0 lets the system pick a free port, so services running side by side do not
          // collide.
          std::vector<std::string> all{"--port", "0"};
          all.insert(all.end(), arguments.begin(), arguments.end());
          return all;
      }()) {
    const auto line = ReadLine();
    const std::string prefix = "zentavir-service: listening on http://127.0.0.1:";
    // A child that exits early gives no such line; its error output then goes into the exception.
    if (!line || !line->starts_with(prefix)) {
        throw std::runtime_error("the service did not start: " + ErrorOutput());
    }
    // stoul stops at the first character that is not a digit, so text after the port does no harm.
    port_ = static_cast<unsigned>(std::stoul(line->substr(prefix.size())));
}

RawConnection::RawConnection(unsigned port, const std::string& from)
    : fd_(loopback::ConnectLoopback(static_cast<std::uint16_t>(port), from)) {
    // The destructor does not run when a constructor throws, and at this point there is no socket
    // to close.
    if (fd_ == loopback::kNoSocket) throw std::runtime_error("cannot connect from " + from);
}

RawConnection::~RawConnection() { loopback::CloseSocket(fd_); }

void RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = loopback::SendSome(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return;  // the server may close early; what it answered is still read
        sent += static_cast<std::size_t>(n);
    }
}

// Returns how many filler bytes went out, without the head. It ends at `most`, on an error, or
// once the socket has taken nothing for two seconds.
std::uint64_t RawConnection::SendRepeated(const std::string& head, const std::string& filler,
                                          std::uint64_t most) {
    Send(head);
    std::uint64_t sent = 0;
    while (sent < most) {
        if (loopback::WaitFor(fd_, 2'000, true) != loopback::Ready::kYes) break;
        // The last piece is cut to fit: a filler of 1000 with a `most` of 2500 goes out as 1000,
        // 1000 and 500. Each turn starts at the filler's beginning, even after a partial send.
        const std::size_t piece = std::min<std::uint64_t>(filler.size(), most - sent);
        const long n = loopback::SendSomeNow(fd_, filler.data(), piece);
        // The socket was ready but took nothing after all, so wait again rather than count it as
        // an error.
        if (n == loopback::kWouldWait) continue;
        if (n <= 0) break;
        sent += static_cast<std::uint64_t>(n);
    }
    return sent;
}

// Makes one read at most; a timeout, a close and an error all give false.
bool RawConnection::Fill(int timeout_ms) {
    if (loopback::WaitFor(fd_, timeout_ms) != loopback::Ready::kYes) return false;
    char chunk[4096];
    const long n = loopback::ReceiveSome(fd_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<HttpAnswer> RawConnection::Receive(bool head_request) {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill(20'000)) return std::nullopt;
    }
    HttpAnswer answer;
    // Keeps the line break of the last header and drops the blank line, so HeaderValue sees
    // complete lines.
    answer.head = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    // The number after the first space: "HTTP/1.1 200 OK" gives 200.
    answer.status = std::atoi(answer.head.substr(answer.head.find(' ') + 1).c_str());
    const std::string length = HeaderValue(answer.head, "Content-Length");
    // An answer to HEAD may state a Content-Length yet carries no body; waiting for one would run
    // into the timeout.
    const std::size_t size = head_request || length.empty() ? 0 : std::stoul(length);
    while (buffer_.size() < size) {
        if (!Fill(20'000)) return std::nullopt;
    }
    answer.body = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return answer;
}

// Also true when the peer has closed, since a closed connection can be ready to read with nothing
// in it.
bool RawConnection::Pending() {
    return !buffer_.empty() || loopback::WaitFor(fd_, 0) == loopback::Ready::kYes;
}

// Bytes that arrive meanwhile are discarded, and each arrival starts the wait anew.
bool RawConnection::ClosedWithin(int seconds) {
    while (loopback::WaitFor(fd_, seconds * 1000) == loopback::Ready::kYes) {
        char chunk[4096];
        if (loopback::ReceiveSome(fd_, chunk, sizeof chunk) <= 0) return true;
    }
    return false;
}

// Sends one byte per turn, and the wait for an answer serves as the pause between bytes. When the
// bytes run out it goes on listening until the deadline. The flag tells whether the connection
// closed; the text is all of buffer_, including what was there before.
std::pair<bool, std::string> RawConnection::DripUntilClosed(const std::string& bytes,
                                                            int interval_ms, int most_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(most_seconds);
    for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
        // A send that fails finds the connection closed.
        if (i < bytes.size() && loopback::SendSome(fd_, &bytes[i], 1) != 1) return {true, buffer_};
        if (loopback::WaitFor(fd_, interval_ms) == loopback::Ready::kYes) {
            char chunk[4096];
            const long n = loopback::ReceiveSome(fd_, chunk, sizeof chunk);
            if (n <= 0) return {true, buffer_};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    return {false, buffer_};
}

HttpAnswer Get(unsigned port, const std::string& target) {
    RawConnection connection(port);
    connection.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    auto answer = connection.Receive();
    if (!answer) throw std::runtime_error("no answer to GET " + target);
    return *answer;
}

namespace {

// The four-iterator form of std::equal also compares lengths, so a prefix is not a match.
bool SameNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

// Gives the first match, without the spaces around it or the '\r' that getline leaves. An absent
// header and an empty one both give "".
std::string HeaderValue(const std::string& head, const std::string& name) {
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > name.size() && SameNoCase(line.substr(0, name.size()), name) &&
            line[name.size()] == ':') {
            std::string value = line.substr(name.size() + 1);
            while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.pop_back();
            return value;
        }
    }
    return "";
}

// EXPECT rather than ASSERT, so one run reports each header that differs.
void ExpectTheHeaderSet(const std::string& head, std::string_view content_type,
                        std::string_view cache_control) {
    EXPECT_EQ(HeaderValue(head, "Content-Type"), content_type);
    EXPECT_EQ(HeaderValue(head, "Cache-Control"), cache_control);
    EXPECT_EQ(HeaderValue(head, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(HeaderValue(head, "Content-Security-Policy"),
              "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
              "base-uri 'none'; frame-ancestors 'none'");
    EXPECT_EQ(HeaderValue(head, "Referrer-Policy"), "no-referrer");
}

}  // namespace zentavir::balancer
