#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zentavir::support {

/// Variables to set (a value) or to remove (nothing) in a child's environment; the rest of this
/// process's environment passes on unchanged.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

/// How a program that ran to its end ended.
struct Finished {
    int exit_code = -1;  ///< -1 when it did not exit of itself (a signal)
    std::string out;
    std::string err;
};

/// A program started for a test, `input` on its standard input, its standard output on a pipe
/// and its standard error in a file; killed when the object goes. On Windows `program` may be
/// relative to the folder of the running test program, arguments and environment are UTF-8 (a
/// surrogate written in UTF-8's way stands for itself), and "a signal" ends the program with
/// that number as its exit code, as Windows has no signals.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const EnvironmentChanges& environment = {}, const std::string& input = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The next line of standard output, or nothing at its end (waits at most 20 s).
    std::optional<std::string> ReadLine();
    /// Reads standard output to its end and waits for the program to end.
    Finished Finish();
    /// Sends `signal` and waits for the end; the exit status as waitpid gives it.
    int Stop(int signal);
    /// Waits for the end without a signal; the exit status as waitpid gives it.
    int Wait();
    /// Everything written on standard error so far.
    std::string ErrorOutput() const;
    /// The process id, while it runs.
    pid_t pid() const { return pid_; }

  private:
    bool ReadMore();

    pid_t pid_ = -1;
    std::intptr_t process_ = 0;  // the process's handle, where the system has one (Windows)
    std::intptr_t stdout_ = -1;  // the pipe's end to read: a file descriptor, or a handle
    std::string stderr_path_;    // UTF-8
    std::string pending_;
};

/// Runs `program` to its end: ChildProcess(...).Finish().
Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const EnvironmentChanges& environment = {}, const std::string& input = "");

}  // namespace zentavir::support
