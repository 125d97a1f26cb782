#pragma once

// A scripted HTTP server on 127.0.0.1 for tests: it records the raw bytes of every request and
// answers each with the next scripted reply, byte for byte as written, so that a test sees and
// controls exactly what goes over the wire. No test framework is needed to use it.
//
//     zentavir::loopback::Server server;                 // listens on an ephemeral port
//     server.Script(Reply::Ok("<p>home</p>", "Set-Cookie: s=1\r\n"));
//     server.Script(Reply::Raw("HTTP/1.1 404 Not Found\r\n\r\n", After::kClose));
//     client.Get(server.Address("/"));                   // "http://127.0.0.1:PORT/"
//     ...
//     server.Requests()[1].bytes;                        // "GET /... HTTP/1.1\r\nHost: ..."
//     server.Requests()[1].connection;                   // 1: both came on the first connection
//
// A hostile server: a reply can go on and on (`Reply::Repeating`), drip byte by byte, hang or
// reset, and `BytesSent()` tells how much of it went out before the client stopped reading.
//
// Replies are taken in the order the requests arrive, whatever connection they come on. A
// request with no reply left is answered "500 Unscripted" and its connection closed. The server
// serves every connection on a thread of its own and stops them all in its destructor.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/loopback/loopback_socket.h"

namespace zentavir::loopback {

/// What happens to the connection once a reply's bytes are sent.
enum class After {
    kKeepOpen,  ///< read the next request on it (keep-alive)
    kClose,     ///< close it (ends a body read up to the close)
    kReset,     ///< abort it with a TCP reset
    kHang,      ///< send nothing more and never close it (until the server stops)
};

/// One scripted answer.
struct Reply {
    std::string bytes;  ///< sent exactly as they stand
    After after = After::kKeepOpen;
    std::chrono::milliseconds delay{0};  ///< wait this long before the first byte
    std::chrono::milliseconds drip{0};   ///< when not 0: one byte at a time, this far apart
    std::string filler;                  ///< sent again and again after `bytes` ...
    std::uint64_t filler_bytes = 0;      ///< ... until this many of its bytes went out

    /// Raw bytes (status line, headers, body, all as written) and what follows them.
    static Reply Raw(std::string bytes, After after = After::kKeepOpen);
    /// "HTTP/1.1 200 OK" with `extra_headers` (each ending in "\r\n") and a "Content-Length" body.
    static Reply Ok(std::string_view body, std::string_view extra_headers = "");
    /// The status line (without its line break), `extra_headers` and a "Content-Length" body.
    static Reply Status(std::string_view status_line, std::string_view extra_headers = "",
                        std::string_view body = "");
    /// "HTTP/1.1 200 OK" with a body sent in chunks (one chunk per piece, then the last chunk).
    static Reply Chunked(const std::vector<std::string>& pieces,
                         std::string_view extra_headers = "");
    /// "HTTP/1.1 200 OK" without a length: the body ends when the connection closes.
    static Reply UntilClose(std::string_view body, std::string_view extra_headers = "");
    /// `head`, then `filler` over and over until `filler_bytes` bytes of it are sent (the last
    /// copy cut short), then `after`: an endless header or body, without holding it in memory.
    static Reply Repeating(std::string head, std::string filler, std::uint64_t filler_bytes,
                           After after = After::kClose);
};

/// One request as it arrived.
struct Request {
    std::string bytes;           ///< request line, headers, empty line (and a body, if any)
    std::size_t connection = 0;  ///< 1-based number of the connection it came on
};

class Server {
  public:
    /// Listens on 127.0.0.1 at a port the system picks.
    Server();
    /// Stops: every connection is closed, every thread joined.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t Port() const { return port_; }
    /// "127.0.0.1:PORT"
    std::string Host() const;
    /// "http://127.0.0.1:PORT" followed by `path_and_query` (which starts with "/").
    std::string Address(std::string_view path_and_query) const;

    /// Adds a reply to the end of the script.
    void Script(Reply reply);
    /// Every complete request so far, in order of arrival.
    std::vector<Request> Requests() const;
    /// How many connections were accepted so far.
    std::size_t ConnectionCount() const;
    /// How many bytes of replies went into the sockets so far, on every connection: what a client
    /// read, plus at most what the two sockets buffer between them.
    std::uint64_t BytesSent() const { return bytes_sent_; }

  private:
    void AcceptLoop();
    void Serve(SocketHandle fd, std::size_t connection);
    bool Send(SocketHandle fd, const Reply& reply);
    bool SendBytes(SocketHandle fd, std::string_view bytes, bool drip,
                   std::chrono::milliseconds pause);
    bool Pause(std::chrono::milliseconds duration);  // false when the server stops meanwhile
    Reply NextReply();

    SocketHandle listen_fd_ = kNoSocket;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::deque<Reply> script_;
    std::vector<Request> requests_;
    std::size_t connections_ = 0;
    std::atomic<std::uint64_t> bytes_sent_ = 0;
    std::vector<SocketHandle> open_fds_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

/// A listening port whose accept queue is full: connecting to it never completes, so a client
/// waits for its connect time-out. Nothing leaves the machine.
class StalledPort {
  public:
    StalledPort();
    ~StalledPort();
    StalledPort(const StalledPort&) = delete;
    StalledPort& operator=(const StalledPort&) = delete;

    /// "127.0.0.1:PORT"
    std::string Host() const;

  private:
    void CloseAll();

    SocketHandle listen_fd_ = kNoSocket;
    SocketHandle filler_fds_[2] = {kNoSocket, kNoSocket};
    std::uint16_t port_ = 0;
};

/// A port on 127.0.0.1 where nothing listens (connecting to it is refused).
std::uint16_t ClosedPort();

}  // namespace zentavir::loopback
