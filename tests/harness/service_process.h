#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/loopback/socket_calls.h"
#include "tests/support/child_process.h"

namespace zentavir::balancer {

using support::ChildProcess;

/// zentavir-service started on 127.0.0.1 with any free port and the extra `arguments`.
class ServiceProcess : public ChildProcess {
  public:
    explicit ServiceProcess(const std::vector<std::string>& arguments = {});
    unsigned port() const { return port_; }

  private:
    unsigned port_ = 0;
};

/// What a raw HTTP exchange gave back.
struct HttpAnswer {
    int status = 0;
    std::string head;  ///< status line and header lines
    std::string body;
};

/// A client connection to 127.0.0.1:port that sends exactly the bytes it is given, from the
/// loopback address `from` (any of 127.0.0.0/8, to act as another client).
class RawConnection {
  public:
    explicit RawConnection(unsigned port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void Send(const std::string& bytes);
    /// Sends `head`, then `filler` again and again until the server stops taking it (it closes
    /// the connection, or takes nothing for 2 s) or `most` bytes of it went out; returns how
    /// many bytes of filler went out.
    std::uint64_t SendRepeated(const std::string& head, const std::string& filler,
                               std::uint64_t most);
    /// One answer, its body read by Content-Length; nothing if the server closed first.
    std::optional<HttpAnswer> Receive(bool head_request = false);
    /// Whether the server has sent something, or closed, that is not read yet.
    bool Pending();
    /// Whether the server closes the connection within `seconds` (reading what it sends).
    bool ClosedWithin(int seconds);
    /// Sends `bytes` one at a time, one every `interval_ms`, until the server closes the
    /// connection or `most_seconds` pass; whether it closed, and what it sent before.
    std::pair<bool, std::string> DripUntilClosed(const std::string& bytes, int interval_ms,
                                                 int most_seconds);

  private:
    bool Fill(int timeout_ms);
    loopback::SocketHandle fd_ = loopback::kNoSocket;
    std::string buffer_;
};

/// GET `target` on a fresh connection ("Connection: close").
HttpAnswer Get(unsigned port, const std::string& target);

/// The value of header `name` in `head` (case-insensitive), or "".
std::string HeaderValue(const std::string& head, const std::string& name);

/// Expects `head` to carry the header set of every response of the service: the content type
/// and caching given, and the same content policy, referrer policy and no sniffing.
void ExpectTheHeaderSet(const std::string& head, std::string_view content_type,
                        std::string_view cache_control);

}  // namespace zentavir::balancer
