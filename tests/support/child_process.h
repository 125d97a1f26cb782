#pragma once

#include <sys/types.h>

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
/// and its standard error in a file; killed when the object goes.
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
    int stdout_ = -1;
    std::string stderr_path_;
    std::string pending_;
};

/// Runs `program` to its end: ChildProcess(...).Finish().
Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const EnvironmentChanges& environment = {}, const std::string& input = "");

}  // namespace zentavir::support
