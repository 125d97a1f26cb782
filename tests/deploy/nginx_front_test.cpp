// Debian's nginx with the shipped deploy/nginx/zentavir.conf (made loopback by
// scripts/lib/nginx-loopback) in front of three zentavir-service instances: every request through
// it gets its right answer while one instance is killed, down, and started again; the instances log
// the client's own address, which nginx passes on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/encode_reaction.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"
#include "tests/loopback/loopback_socket.h"
#include "tests/reactions/reactions_table.h"
#include "tests/support/query_encoding.h"

namespace zentavir::balancer {
namespace {

namespace fs = std::filesystem;

const std::string kNginx = "/usr/sbin/nginx";
const std::string kLoopbackConf = std::string(ZENTAVIR_SOURCE_DIR) + "/scripts/lib/nginx-loopback";
const std::string kShippedConf = std::string(ZENTAVIR_SOURCE_DIR) + "/deploy/nginx/zentavir.conf";

unsigned FreePort() { return loopback::FreeLoopbackPort(); }

std::string FileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory of its own for one test, removed with everything in it.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        char path[] = "/tmp/zentavir-nginx-XXXXXX";
        if (mkdtemp(path) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = path;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// nginx in the foreground from `dir`, stopped (with its workers) at the end.
class Nginx {
  public:
    Nginx(const fs::path& dir, unsigned port)
        : error_log_(dir / "error.log"),
          process_(kNginx, {"-p", dir.string(), "-c", (dir / "nginx.conf").string(), "-e",
                            error_log_.string()}) {
        for (int i = 0; i < 200; ++i) {
            try {
                RawConnection probe(port);
                return;
            } catch (const std::runtime_error&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        throw std::runtime_error("nginx did not start: " + FileText(error_log_) +
                                 process_.ErrorOutput());
    }
    // SIGTERM: the master stops its workers before it goes (a SIGKILL would leave them).
    ~Nginx() { process_.Stop(SIGTERM); }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

  private:
    fs::path error_log_;
    ChildProcess process_;
};

// The balance requests an instance answered since it started, from its /metrics.
long BalancesAnswered(unsigned port) {
    std::istringstream lines(Get(port, "/metrics").body);
    std::string line;
    long sum = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with(R"(zentavir_http_requests_total{route="/balance.php")")) {
            sum += std::stol(line.substr(line.rfind(' ') + 1));
        }
    }
    return sum;
}

class NginxFront : public testing::Test {
  protected:
    void SetUp() override {
        if (access(kNginx.c_str(), X_OK) != 0) {
            GTEST_SKIP() << kNginx << " is not installed (scripts/setup installs nginx)";
        }
        for (auto& instance : instances_) {
            instance = std::make_unique<ServiceProcess>(
                std::vector<std::string>{"--trusted-proxy", "127.0.0.1"});
        }
        front_port_ = FreePort();
        ChildProcess write_conf(kLoopbackConf, {dir_.path().string(), std::to_string(front_port_),
                                                std::to_string(instances_[0]->port()),
                                                std::to_string(instances_[1]->port()),
                                                std::to_string(instances_[2]->port())});
        ASSERT_EQ(write_conf.Wait(), 0) << write_conf.ErrorOutput();
        nginx_ = std::make_unique<Nginx>(dir_.path(), front_port_);
        rows_ = ReactionRows();
        ASSERT_GE(rows_.size(), 20u);
        rows_.resize(20);
    }

    // Asks for every row through nginx on `connection` (a kept connection), each answer checked.
    void AskEveryRow(RawConnection& connection, std::atomic<int>& answered) {
        for (const ReactionRow& row : rows_) {
            connection.Send("GET /balance.php?reaction=" + support::PercentEncoded(row.reaction) +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            const auto answer = connection.Receive();
            ASSERT_TRUE(answer) << row.reaction
                                << "\nnginx: " << FileText(dir_.path() / "error.log");
            EXPECT_EQ(answer->status, 200) << answer->head;
            EXPECT_EQ(ThroughTheTool(answer->body), row.expected) << row.reaction;
            ++answered;
        }
    }

    std::string Logs() const {
        std::string all;
        for (const auto& instance : instances_) all += instance->ErrorOutput();
        return all;
    }

    TemporaryDirectory dir_;
    std::unique_ptr<ServiceProcess> instances_[3];
    unsigned front_port_ = 0;
    std::unique_ptr<Nginx> nginx_;
    std::vector<ReactionRow> rows_;
};

TEST_F(NginxFront, EveryRequestIsAnsweredRightWhileAnInstanceIsKilledAndComesBack) {
    // Clients on kept connections ask on and on; an instance is killed under them.
    constexpr int kClients = 4;
    constexpr int kRounds = 3;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            RawConnection connection(front_port_);
            for (int round = 0; round < kRounds; ++round) AskEveryRow(connection, answered);
        });
    }
    while (answered < 20) std::this_thread::yield();
    const unsigned killed_port = instances_[2]->port();
    const long killed_answered = BalancesAnswered(killed_port);
    instances_[2]->Stop(SIGKILL);
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(answered, kClients * kRounds * static_cast<int>(rows_.size()));
    EXPECT_GT(killed_answered, 0) << "the killed instance had its share before";
    EXPECT_GT(BalancesAnswered(instances_[0]->port()), 0);
    EXPECT_GT(BalancesAnswered(instances_[1]->port()), 0);

    // Down: fresh connections too, each answered by the two that are left.
    for (const ReactionRow& row : rows_) {
        const HttpAnswer answer =
            Get(front_port_, "/balance.php?reaction=" + EncodeReaction(row.reaction));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(ThroughTheTool(answer.body), row.expected) << row.reaction;
    }

    // Started again on its port: nginx gives it work again once its fail_timeout is over.
    instances_[2] = std::make_unique<ServiceProcess>(std::vector<std::string>{
        "--port", std::to_string(killed_port), "--trusted-proxy", "127.0.0.1"});
    for (int i = 0; i < 400 && BalancesAnswered(killed_port) == 0; ++i) {
        const ReactionRow& row = rows_[static_cast<std::size_t>(i) % rows_.size()];
        const HttpAnswer answer =
            Get(front_port_, "/balance.php?reaction=" + support::PercentEncoded(row.reaction));
        EXPECT_EQ(ThroughTheTool(answer.body), row.expected) << row.reaction;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(BalancesAnswered(killed_port), 0) << "the instance started again gets work";
}

TEST_F(NginxFront, PassesOnTheClientsAddressAndNotWhatTheClientWrites) {
    RawConnection connection(front_port_, "127.0.0.5");
    connection.Send(
        "GET /balance.php?reaction=Na+%2B+Cl2+%3D+NaCl HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "X-Forwarded-For: 6.6.6.6\r\nX-Real-IP: 6.6.6.7\r\n\r\n");
    const auto answer = connection.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(ThroughTheTool(answer->body), "2Na+Cl2=2NaCl");
    // The log is written on a thread of its own, a moment later.
    const std::string line = "127.0.0.5 \"GET /balance.php\" 200";
    std::string logs = Logs();
    for (int i = 0; i < 200 && logs.find(line) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        logs = Logs();
    }
    EXPECT_NE(logs.find(line), std::string::npos) << logs;
    EXPECT_EQ(logs.find("6.6.6."), std::string::npos) << logs;
}

TEST(NginxConfiguration, TheShippedFileIsValidAsItStands) {
    if (access(kNginx.c_str(), X_OK) != 0) {
        GTEST_SKIP() << kNginx << " is not installed (scripts/setup installs nginx)";
    }
    TemporaryDirectory dir;
    const fs::path conf = dir.path() / "nginx.conf";
    std::ofstream(conf) << "pid " << (dir.path() / "nginx.pid").string() << ";\n"
                        << "events {}\nhttp {\n    include " << kShippedConf << ";\n}\n";
    ChildProcess check(kNginx, {"-t", "-q", "-p", dir.path().string(), "-c", conf.string(), "-e",
                                (dir.path() / "error.log").string()});
    EXPECT_EQ(check.Wait(), 0) << check.ErrorOutput() << FileText(dir.path() / "error.log");
}

}  // namespace
}  // namespace zentavir::balancer
