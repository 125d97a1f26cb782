#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentavir::balancer {

/// A program started for a test with its standard output on a pipe and its standard error in a
/// file; killed when the object goes.
class ChildProcess {
  public:
    /// Starts `program` with `arguments`, and `environment` ("NAME=value") added to this
    /// process's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The next line of standard output, or nothing at its end (waits at most 20 s).
    std::optional<std::string> ReadLine();
    /// Sends `signal` and waits for the end; the exit status as waitpid gives it.
    int Stop(int signal);
    /// Waits for the end without a signal; the exit status as waitpid gives it.
    int Wait();
    /// Everything written on standard error so far.
    std::string ErrorOutput() const;
    /// The process id, while it runs.
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string stderr_path_;
    std::string pending_;
};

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

/// A client connection to 127.0.0.1:port that sends exactly the bytes it is given.
class RawConnection {
  public:
    /// Connects from `source` (another loopback address, as "127.0.0.2") when it is given.
    /// Throws std::runtime_error when the connection is refused.
    explicit RawConnection(unsigned port, const std::string& source = "");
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
    /// Whether the server closes the connection within `seconds` (reading what it sends).
    bool ClosedWithin(int seconds);

  private:
    bool Fill(int timeout_ms);
    int fd_ = -1;
    std::string buffer_;
};

/// GET `target` on a fresh connection ("Connection: close").
HttpAnswer Get(unsigned port, const std::string& target);

/// The value of header `name` in `head` (case-insensitive), or "".
std::string HeaderValue(const std::string& head, const std::string& name);

}  // namespace zentavir::balancer
