// Runs the real zentavir-cli program against loopback servers.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/loopback/loopback_server.h"

extern char** environ;

namespace zentavir {
namespace {

using loopback::Reply;

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A file in the temporary directory, removed with the object.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& content = "") {
        const int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TemporaryFile() { unlink(path_.c_str()); }
    const char* Path() const { return path_.c_str(); }
    std::string Content() const {
        std::ostringstream content;
        content << std::ifstream(path_, std::ios::binary).rdbuf();
        return content.str();
    }

  private:
    std::string path_ = (std::filesystem::temp_directory_path() / "zentavir-cli-XXXXXX").string();
};

// Runs zentavir-cli with `arguments`, `input` on standard input and `variables` added to (or,
// when empty, removed from) the environment.
Outcome RunCli(const std::vector<std::string>& arguments, const std::string& input,
               const std::map<std::string, std::string>& variables) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!variables.contains(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : variables) {
        if (!value.empty()) environment.push_back(name + "=" + value);
    }
    std::vector<char*> argv{const_cast<char*>(ZENTAVIR_CLI_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    TemporaryFile in(input), out, err;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.Path(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.Path(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&files, 2, err.Path(), O_WRONLY | O_TRUNC, 0);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, ZENTAVIR_CLI_PATH, &files, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    outcome.out = out.Content();
    outcome.err = err.Content();
    return outcome;
}

// An answer page with the equation between the markers, as a balancing service writes it.
std::string AnswerPage(const std::string& markup) {
    return "<!DOCTYPE html>\n<html><body><p>Balanced equation:<br>" + markup +
           "<br><i class=\"balanced big\"></i></p></body></html>";
}

class CliTest : public testing::Test {
  protected:
    Outcome Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return RunCli(arguments, input,
                      {{"ZENTAVIR_BALANCE_HOST", server.Host()},
                       {"ZENTAVIR_HOME_HOST", server.Host()},
                       {"http_proxy", ""}});
    }
    std::string BalanceRequestLine() const {
        const auto requests = server.Requests();
        if (requests.size() != 2) return "requests: " + std::to_string(requests.size());
        return requests[1].bytes.substr(0, requests[1].bytes.find("\r\n"));
    }

    loopback::Server server;
};

TEST_F(CliTest, PrintsTheEquationAndExitsZero) {
    server.Script(Reply::Ok("home"));
    server.Script(Reply::Ok(AnswerPage("Fe + S = FeS")));

    const Outcome outcome = Run({"Fe + S = FeS"});

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, "Fe+S=FeS\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(BalanceRequestLine(), "GET /balance.php?reaction=Fe+%2B+S+%3D+FeS HTTP/1.1");
}

TEST_F(CliTest, ReadsOneLineFromStandardInputAsWindows1251) {
    server.Script(Reply::Ok("home"));
    server.Script(Reply::Ok(AnswerPage("2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O")));

    const Outcome outcome = Run({}, "Водород: H2+O2=H2O\r\nsecond line\n");

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, "2H2+O2=2H2O\n");
    EXPECT_EQ(BalanceRequestLine(),
              "GET /balance.php?reaction=%C2%EE%E4%EE%F0%EE%E4%3AH2+%2B+O2+%3D+H2O HTTP/1.1");
}

TEST_F(CliTest, PrintsFailAndExitsOneWhenTheServiceRefuses) {
    server.Script(Reply::Ok("home"));
    server.Script(Reply::Ok("<p>Warning: Xx is no element</p>"));

    const Outcome outcome = Run({"Xx=Yy"});

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "Fail\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(CliTest, PrintsTheErrorAsTheErrorBoxShowsItAndExitsTwo) {
    server.Script(Reply::Ok("home"));
    server.Script(Reply::Status("HTTP/1.1 404 Not Found"));
    Outcome outcome = Run({"H2+O2=H2O"});
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "HTTP/1.1 404 Not Found.\n");

    // A server's own text reaches the terminal without its control characters.
    server.Script(Reply::Ok("home"));
    server.Script(Reply::Status("HTTP/1.1 404 \x1B]0;title\x07\x1B[2JGone"));
    outcome = Run({"H2+O2=H2O"});
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, "HTTP/1.1 404 ?]0;title??[2JGone.\n");

    const std::string closed = "127.0.0.1:" + std::to_string(loopback::ClosedPort());
    outcome = RunCli({"H2+O2=H2O"}, "", {{"ZENTAVIR_HOME_HOST", closed}});
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, "Socket Error # 111\nConnection refused.\n");
}

// With neither variable set, nothing outside the command is asked: the balancing service runs
// inside it, and its requests leave no log lines on standard error.
TEST_F(CliTest, WithNeitherVariableBalancesWithTheServiceInside) {
    struct Case {
        const char* typed;
        const char* out;
        int exit_code;
    };
    for (const Case& c : {Case{"KNO3+S+C=K2S+N2+CO2", "2KNO3+S+3C=K2S+N2+3CO2\n", 0},
                          Case{"K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO",
                               "K4Fe(CN)6+6H2SO4+6H2O=2K2SO4+FeSO4+3(NH4)2SO4+6CO\n", 0},
                          Case{"Fe3+ + e = Fe2+", "Fail\n", 1}}) {
        const Outcome outcome =
            RunCli({c.typed}, "", {{"ZENTAVIR_BALANCE_HOST", ""}, {"ZENTAVIR_HOME_HOST", ""}});
        EXPECT_EQ(outcome.out, c.out) << c.typed << outcome.err;
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.typed;
        EXPECT_EQ(outcome.err, "") << c.typed;
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(CliTest, RefusesAHostVariableThatIsNoHost) {
    const Outcome outcome =
        RunCli({"H2+O2=H2O"}, "", {{"ZENTAVIR_BALANCE_HOST", server.Host() + "/x?reaction=y"}});
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_NE(outcome.err.find("ZENTAVIR_BALANCE_HOST"), std::string::npos) << outcome.err;
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(CliTest, HelpAndUsageMistakes) {
    Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_NE(outcome.out.find("ZENTAVIR_BALANCE_HOST"), std::string::npos);
    EXPECT_NE(outcome.out.find("ZENTAVIR_HOME_HOST"), std::string::npos);

    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"H2", "O2"}, {"--verbose"}, {"\xFF"}}) {
        outcome = Run(arguments);
        EXPECT_EQ(outcome.exit_code, 2) << arguments[0];
        EXPECT_FALSE(outcome.err.empty());
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

}  // namespace
}  // namespace zentavir
