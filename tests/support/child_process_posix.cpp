/*
 * Runs a child through posix_spawn, with its input and error output in temporary files and its
 * standard output on a pipe. ReadMore moves bytes from the pipe to pending_, from which ReadLine
 * and Finish take them. A positive pid_ means a child not yet waited for; Wait resets it, so a
 * later Stop or the destructor cannot signal an id the system has since reused.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zentavir::support {
namespace {

// A file in the temporary directory holding `content`; its path, or throws.
std::string TemporaryFile(const std::string& content) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char path[] = "/tmp/zentavir-child-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Changed names are dropped here and those with a value added below, so a variable that is
        // replaced does not appear twice.
        if (!changes.contains(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) environment.push_back(name + "=" + *value);
    }
    return environment;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const EnvironmentChanges& environment, const std::string& input) {
    stderr_path_ = TemporaryFile("");
    // Input comes from a file rather than a pipe, so this process never blocks on a child that
    // does not read it.
    const std::string input_path = TemporaryFile(input);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // envp only points into these strings, so they must live until posix_spawn returns.
    std::vector<std::string> variables = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const int failed =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process kept the writing end open, the pipe would never report its end, and
    // ReadMore would wait out its time limit.
    close(pipe_fds[1]);
    // The child holds the file open; its name is no longer needed.
    unlink(input_path.c_str());
    stdout_ = pipe_fds[0];
    // posix_spawn returns the error number itself, so anything but 0 is a failure.
    if (failed != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (stdout_ >= 0) close(static_cast<int>(stdout_));
    unlink(stderr_path_.c_str());
}

bool ChildProcess::ReadMore() {
    pollfd p{static_cast<int>(stdout_), POLLIN, 0};
    // The limit of 20 s applies to each call, not to the whole run. A closed pipe also wakes poll,
    // and read then returns 0.
    if (poll(&p, 1, 20'000) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(static_cast<int>(stdout_), chunk, sizeof chunk);
    if (n <= 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

Finished ChildProcess::Finish() {
    // Drain the pipe before waiting: a child blocked on a full pipe would never exit.
    while (ReadMore()) {
    }
    Finished finished;
    const int status = Wait();
    if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
    finished.out = std::move(pending_);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    pending_.clear();
    finished.err = ErrorOutput();
    return finished;
}

int ChildProcess::Stop(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return Wait();
}

int ChildProcess::Wait() {
    int status = -1;
    // With no child left to wait for, the status stays −1.
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
}

std::string ChildProcess::ErrorOutput() const {
    std::ifstream in(stderr_path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zentavir::support
