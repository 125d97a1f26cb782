/*
 * Plays scripted HTTP replies over real loopback sockets. An acceptor thread gives each connection
 * a thread of its own, which gathers one whole request, records it, takes the next reply from the
 * shared script and sends it, until the reply or the client ends the connection. One mutex guards
 * the script, the records, the list of open sockets and the stop flag; sent bytes are counted in
 * an atomic. Timed waits watch the stop flag, so the destructor can cut them short before it
 * unblocks the socket calls and joins the threads. A separate type keeps a port's accept queue
 * full with connections of its own.
 */
#include "tests/loopback/loopback_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tests/loopback/loopback_socket.h"

namespace zentavir::loopback {
namespace {

std::string LoopbackHost(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 may be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The body length a request's header announces; 0 when it announces none.
std::size_t AnnouncedLength(std::string_view header) {
    const std::string lower = Lower(header);
    // The leading line break ties the name to the start of a line, so "X-Content-Length:" does not
    // match.
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    // 17 is the length of the searched text: 2 for the line break, 14 for the name, 1 for the
    // colon. strtoul skips the blanks after it and stops at the first non-digit, so " 12\r\n"
    // gives 12.
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

std::string WithLength(std::string_view status_line, std::string_view extra_headers,
                       std::string_view body) {
    std::string bytes(status_line);
    bytes += "\r\n";
    bytes += extra_headers;
    // The second line break is the empty line that ends the head, so this header has to come last.
    // For the body "<p>home</p>" the length is 11.
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    bytes += body;
    return bytes;
}

}  // namespace

Reply Reply::Raw(std::string bytes, After after) {
    Reply reply;
    reply.bytes = std::move(bytes);
    reply.after = after;
    return reply;
}

Reply Reply::Ok(std::string_view body, std::string_view extra_headers) {
    return Status("HTTP/1.1 200 OK", extra_headers, body);
}

Reply Reply::Status(std::string_view status_line, std::string_view extra_headers,
                    std::string_view body) {
    return Raw(WithLength(status_line, extra_headers, body));
}

Reply Reply::Chunked(const std::vector<std::string>& pieces, std::string_view extra_headers) {
    std::string bytes = "HTTP/1.1 200 OK\r\n";
    bytes += extra_headers;
    bytes += "Transfer-Encoding: chunked\r\n\r\n";
    for (const std::string& piece : pieces) {
        char size[32];
        // Chunk sizes are hexadecimal: a piece of 26 bytes is announced as "1a". An empty piece
        // would read as the last chunk and end the body there.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        bytes += size + piece + "\r\n";
    }
    bytes += "0\r\n\r\n";
    return Raw(std::move(bytes));
}

Reply Reply::UntilClose(std::string_view body, std::string_view extra_headers) {
    std::string bytes = "HTTP/1.1 200 OK\r\n";
    bytes += extra_headers;
    bytes += "\r\n";
    bytes += body;
    return Raw(std::move(bytes), After::kClose);
}

Reply Reply::Repeating(std::string head, std::string filler, std::uint64_t filler_bytes,
                       After after) {
    Reply reply = Raw(std::move(head), after);
    reply.filler = std::move(filler);
    // An empty filler never lowers the count of bytes left in Send, so its total is set to 0 to
    // keep that loop from running forever.
    reply.filler_bytes = reply.filler.empty() ? 0 : filler_bytes;
    return reply;
}

Server::Server() {
    listen_fd_ = BoundLoopbackSocket(port_);
    if (!Listen(listen_fd_, LongestBacklog())) {
        // The error is read before the socket is closed, as closing may overwrite it. The
        // destructor does not run when a constructor throws, so the socket is closed here.
        const std::system_error error(LastSocketError(), std::system_category(), "listen");
        CloseSocket(listen_fd_);
        throw error;
    }
    // Started last: the loop needs a listening socket, and a throw above leaves no thread to join.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

Server::~Server() {
    {
        // The flag changes under the mutex so that a thread in Pause cannot check it, miss the
        // notification and then sleep on.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_all();
    // Wakes the accept; then every connection's receive or send.
    CloseListening(listen_fd_);
    acceptor_.join();
    {
        // Serve takes its socket off this list under the same mutex before closing it, so each
        // handle found here is still open. The acceptor has been joined, so no connection can be
        // added any more.
        std::lock_guard lock(mutex_);
        for (const SocketHandle fd : open_fds_) ShutdownBoth(fd);
    }
    // Joined without the mutex, which every Serve needs in order to take its socket off the list;
    // holding it here would deadlock.
    for (std::thread& thread : threads_) thread.join();
}

std::string Server::Host() const { return LoopbackHost(port_); }

std::string Server::Address(std::string_view path_and_query) const {
    return "http://" + Host() + std::string(path_and_query);
}

void Server::Script(Reply reply) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(reply));
}

std::vector<Request> Server::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t Server::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void Server::AcceptLoop() {
    for (;;) {
        // Accept blocks, so it runs before the mutex is taken; otherwise scripting and serving
        // would stand still between connections.
        const SocketHandle fd = Accept(listen_fd_);
        std::lock_guard lock(mutex_);
        if (stop_) {
            // A connection accepted while the server stops is on no list and has no thread, so it
            // is closed on the spot.
            if (fd != kNoSocket) CloseSocket(fd);
            return;
        }
        if (fd == kNoSocket) continue;  // a connection that died in the queue
        open_fds_.push_back(fd);
        const std::size_t connection = ++connections_;
        threads_.emplace_back([this, fd, connection] { Serve(fd, connection); });
    }
}

void Server::Serve(SocketHandle fd, std::size_t connection) {
    std::string received;
    bool reset = false;
    for (bool open = true; open;) {
        const auto header_end = received.find("\r\n\r\n");
        // The whole request's length, or 0 while its empty line has not arrived. With the empty
        // line found at 40 and an announced body of 5 bytes, it is 40 + 4 + 5 = 49.
        const std::size_t length =
            header_end == std::string::npos
                ? 0
                : header_end + 4 +
                      AnnouncedLength(std::string_view(received).substr(0, header_end));
        if (length == 0 || received.size() < length) {
            char chunk[4096];
            const long got = ReceiveSome(fd, chunk, sizeof chunk);
            // The client closed or the receive failed; a request cut off here is not recorded and
            // takes no reply.
            if (got <= 0) break;
            received.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        {
            // Recorded before the reply goes out, so a client that has its answer finds its
            // request in Requests().
            std::lock_guard lock(mutex_);
            requests_.push_back({received.substr(0, length), connection});
        }
        // Bytes past this request stay in the buffer as the start of the next one, which may
        // already be complete without another receive.
        received.erase(0, length);

        const Reply reply = NextReply();
        if (!Send(fd, reply)) break;
        switch (reply.after) {
            case After::kKeepOpen:
                break;
            case After::kClose:
                open = false;
                break;
            case After::kReset:
                reset = true;
                open = false;
                break;
            case After::kHang:
                // Pause returns early when the server stops, and the connection ends either way,
                // so its result is not needed.
                Pause(std::chrono::hours(24));
                open = false;
                break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Off the list before the close: the system may hand a closed handle out again, and the
        // destructor would then shut down a stranger's socket.
        open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
    }
    if (reset) {
        CloseWithReset(fd);
    } else {
        CloseSocket(fd);
    }
}

bool Server::Send(SocketHandle fd, const Reply& reply) {
    if (reply.delay.count() > 0 && !Pause(reply.delay)) return false;
    const bool drip = reply.drip.count() > 0;
    if (!SendBytes(fd, reply.bytes, drip, reply.drip)) return false;
    for (std::uint64_t left = reply.filler_bytes; left > 0;) {
        // The last copy is cut to what is left: a filler of 4 bytes with a total of 10 goes out as
        // 4, 4 and 2.
        const std::string_view copy =
            std::string_view(reply.filler)
                .substr(0, std::min<std::uint64_t>(left, reply.filler.size()));
        // SendBytes pauses only between the bytes it is given, so this wait keeps the spacing
        // where one copy meets the next.
        if (drip && !Pause(reply.drip)) return false;
        if (!SendBytes(fd, copy, drip, reply.drip)) return false;
        left -= copy.size();
    }
    return true;
}

// Sends `bytes`, one at a time `pause` apart when `drip`; false when the client went away or the
// server stops.
bool Server::SendBytes(SocketHandle fd, std::string_view bytes, bool drip,
                       std::chrono::milliseconds pause) {
    const std::size_t step = drip ? 1 : bytes.size();
    for (std::size_t sent = 0; sent < bytes.size();) {
        const long n = SendSome(fd, bytes.data() + sent, std::min(step, bytes.size() - sent));
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
        // Counted after each successful send, so a reply broken off halfway still adds the part
        // that went out.
        bytes_sent_ += static_cast<std::uint64_t>(n);
        if (drip && sent < bytes.size() && !Pause(pause)) return false;
    }
    return true;
}

bool Server::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // wait_for returns the flag's value, so the result is true when the whole time passed. The
    // mutex is released during the wait, and other connections go on meanwhile.
    return !stopping_.wait_for(lock, duration, [this] { return stop_; });
}

Reply Server::NextReply() {
    std::lock_guard lock(mutex_);
    if (script_.empty()) {
        return Reply::Raw(
            "HTTP/1.1 500 Unscripted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
            After::kClose);
    }
    Reply reply = std::move(script_.front());
    script_.pop_front();
    return reply;
}

StalledPort::StalledPort() {
    listen_fd_ = BoundLoopbackSocket(port_);
    // With a backlog of 1 the kernel queues two connections; ours fill the queue, and the
    // handshakes of every later connect are dropped, so those connects wait. (This is Linux's
    // way, and so Wine's; Windows itself refuses a connection to a full queue.)
    if (!Listen(listen_fd_, 1)) {
        const std::system_error error(LastSocketError(), std::system_category(), "listen");
        CloseAll();
        throw error;
    }
    // These connects complete in the kernel without an Accept; each is given 2 seconds.
    for (SocketHandle& filler : filler_fds_) {
        filler = ConnectLoopback(port_, "127.0.0.1", 2);
        if (filler == kNoSocket) {
            const std::system_error error(LastSocketError(), std::system_category(), "connect");
            CloseAll();
            throw error;
        }
    }
}

StalledPort::~StalledPort() { CloseAll(); }

// Also used by the constructor when it fails halfway: handles still at kNoSocket are skipped, and
// closed ones are reset to it.
void StalledPort::CloseAll() {
    for (SocketHandle& fd : filler_fds_) {
        if (fd != kNoSocket) CloseSocket(fd);
        fd = kNoSocket;
    }
    if (listen_fd_ != kNoSocket) CloseSocket(listen_fd_);
    listen_fd_ = kNoSocket;
}

std::string StalledPort::Host() const { return LoopbackHost(port_); }

std::uint16_t ClosedPort() { return FreeLoopbackPort(); }

}  // namespace zentavir::loopback
