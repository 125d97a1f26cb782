// Attackers against a running zentavir-service while a victim measures ordinary requests.
//
//   service_abuse PORT SECONDS [SERVICE_PROGRAM]
//
// Runs one phase after another, all on loopback: for each kind of attacker, the victim alone
// for SECONDS (its unloaded figures), then the victim beside the attackers for SECONDS. Attackers
// come from other addresses of 127.0.0.0/8 (127.0.0.2 to 127.0.0.9), the victim from 127.0.0.1.
// The service must trust 127.0.0.9 as a proxy (--trusted-proxy 127.0.0.9): one phase's attacker
// comes through it, from addresses of one IPv6 /64. Prints the victim's throughput and latency
// and the attackers' answers for each phase, then whether the goals were met.
//
// With SERVICE_PROGRAM, the stop is measured too: a service of its own under attack is sent
// SIGTERM, once with standard error read and once with standard error a pipe nobody reads; it
// must exit within its drain timeout and 2 s, and every request end answered or closed cleanly
// (no reset). Exits 1 when a goal was missed or the victim got a wrong answer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "balancer/reaction/elements.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kVictimConnections = 4;
const std::string kOrdinary = "/balance.php?reaction=H2+%2B+O2+%3D+H2O";
// The answer page must hold the balanced equation in the page's markup.
const std::string kOrdinaryAnswer = "2 H<sub>2</sub><wbr> + O<sub>2</sub><wbr> = 2 H<sub>2</sub>O";

// Percent-encodes every byte but letters and digits.
std::string Encode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += {'%', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return out;
}

std::string Target(const std::string& reaction) {
    return "/balance.php?reaction=" + Encode(reaction);
}

// Elements for the made-up worst cases.
const char* const kSymbols[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd"};

// `species` species, each with `per_species` of the first `elements` elements, with nine-digit
// counts: it balances in (species - elements) ways at least, and row reduction meets large
// numbers. Sized to stay within the service's 4096 bytes.
std::string Dense(int species, int elements, int per_species, unsigned seed) {
    std::string text;
    for (int j = 0; j < species; ++j) {
        if (j > 0) text += j == species / 2 ? "=" : "+";
        seed = seed * 1103515245u + 12345u;
        const int first = static_cast<int>(seed % static_cast<unsigned>(elements));
        for (int e = 0; e < per_species; ++e) {
            seed = seed * 1103515245u + 12345u;
            text +=
                kSymbols[(first + e) % elements] + std::to_string(900'000'000 + seed % 99'999'999);
        }
    }
    return text;
}

// `species` species in a chain over one element more (species j holds elements j and j + 1),
// so that only zeros balance it: refused after its elimination. The first eight carry a count
// 10, 20, ... whose 0 made an O is a text to try for a hint; the other counts are large, so that
// each of those texts costs an elimination on large numbers.
std::string HintTexts(int species) {
    std::string text;
    for (int j = 0; j < species; ++j) {
        if (j > 0) text += j == species / 2 ? "=" : "+";
        std::string large = "123456789";
        std::rotate(large.begin(), large.begin() + j % 9, large.end());
        text += std::string(zentavir::balancer::ElementSymbol(j + 1)) +
                (j < 8 ? std::to_string(10 * (j + 1)) : large) +
                std::string(zentavir::balancer::ElementSymbol(j + 2)) + large;
    }
    return text;
}

// Found by bench/work_budget_bench ("small charged"): about as costly as the slice on the thread
// that takes a request (2 ms), so that it is answered there as often as it moves.
const std::string kLargestQuick = "C18C40459218+H5515314{2-}=H322{2-}+C139334CH2008{2+}+C79{3-}";

// One keep-alive HTTP/1.1 connection from a given loopback address.
class Connection {
  public:
    // `stop`, when given, ends a wait for an answer: an attacker leaves when its phase ends.
    Connection(unsigned port, const std::string& from, const std::atomic<bool>* stop = nullptr)
        : port_(port), from_(from), stop_(stop) {}
    ~Connection() { Close(); }

    // The status of GET `target` and its body; nothing when the connection failed. `headers`:
    // more header lines, each ending in CRLF.
    std::optional<std::pair<int, std::string>> Get(const std::string& target,
                                                   const std::string& headers = "") {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && !Open()) return std::nullopt;
            const std::string request =
                "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
            if (SendAll(request)) {
                if (auto answer = Receive()) return answer;
            }
            Close();  // the service closed a kept connection: once more on a fresh one
        }
        return std::nullopt;
    }

    bool Open() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from_.c_str(), &source.sin_addr);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Close();
            return false;
        }
        return true;
    }

    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        buffer_.clear();
        answered_here_ = false;
    }

    int fd() const { return fd_; }
    // Connections the service reset (RST) instead of closing them cleanly, after it had answered
    // on them: requests it took and cut. A connection reset before any answer is one the service
    // never took (one left in the listening socket's queue as it closed), as if refused.
    std::uint64_t resets() const { return resets_; }

  private:
    void SeeError() {
        if ((errno == ECONNRESET || errno == EPIPE) && answered_here_) ++resets_;
    }

    bool SendAll(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0) SeeError();
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Fill() {
        pollfd p{fd_, POLLIN, 0};
        for (int waited = 0;; waited += 100) {
            if (waited >= 60'000 || (stop_ != nullptr && *stop_)) return false;
            if (poll(&p, 1, 100) > 0) break;
        }
        char chunk[16384];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            if (n < 0) SeeError();
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    std::optional<std::pair<int, std::string>> Receive() {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return std::nullopt;
        }
        const std::string head = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        const int status = std::atoi(head.c_str() + head.find(' ') + 1);
        std::size_t length = 0;
        for (std::size_t at = head.find("\r\n"); at != std::string::npos;
             at = head.find("\r\n", at + 2)) {
            if (strncasecmp(head.c_str() + at + 2, "Content-Length:", 15) == 0) {
                length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
            }
        }
        while (buffer_.size() < length) {
            if (!Fill()) return std::nullopt;
        }
        std::string body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        answered_here_ = true;
        if (head.find("Connection: close") != std::string::npos) Close();
        return std::make_pair(status, std::move(body));
    }

    const unsigned port_;
    const std::string from_;
    const std::atomic<bool>* const stop_;
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t resets_ = 0;
    bool answered_here_ = false;  // an answer came on the connection open now
};

struct VictimFigures {
    double per_second = 0;
    double p50_ms = 0, p99_ms = 0, max_ms = 0;
    std::uint64_t answered = 0, wrong = 0, failed = 0, resets = 0;
};

struct AttackFigures {
    std::map<int, std::uint64_t> statuses;  // status → answers
    std::uint64_t failed = 0;
    std::uint64_t cut = 0;  // slow connections the service closed
    std::uint64_t resets = 0;
    std::string note;  // what else the phase measured
};

// Ordinary requests on kVictimConnections connections for `seconds`, or until `stop`.
VictimFigures RunVictim(unsigned port, int seconds, const std::atomic<bool>* stop = nullptr) {
    std::vector<std::vector<double>> latencies(kVictimConnections);
    std::vector<std::uint64_t> wrong(kVictimConnections), failed(kVictimConnections),
        resets(kVictimConnections);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < kVictimConnections; ++i) {
        threads.emplace_back([&, i] {
            Connection connection(port, "127.0.0.1", stop);
            latencies[i].reserve(1 << 20);
            while (Clock::now() < end && (stop == nullptr || !*stop)) {
                const auto start = Clock::now();
                const auto answer = connection.Get(kOrdinary);
                const auto took = std::chrono::duration<double, std::milli>(Clock::now() - start);
                if (!answer) {
                    ++failed[i];
                    // Not a tight loop of refused connections while a service stops.
                    if (stop != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                if (answer->first != 200 ||
                    answer->second.find(kOrdinaryAnswer) == std::string::npos) {
                    ++wrong[i];
                }
                latencies[i].push_back(took.count());
            }
            resets[i] = connection.resets();
        });
    }
    for (std::thread& t : threads) t.join();
    const double lasted = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    VictimFigures figures;
    for (int i = 0; i < kVictimConnections; ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        figures.wrong += wrong[i];
        figures.failed += failed[i];
        figures.resets += resets[i];
    }
    std::sort(all.begin(), all.end());
    figures.answered = all.size();
    figures.per_second = static_cast<double>(all.size()) / lasted;
    if (!all.empty()) {
        figures.p50_ms = all[all.size() / 2];
        figures.p99_ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        figures.max_ms = all.back();
    }
    return figures;
}

// More header lines for the attacker's `n`th request.
using HeaderMaker = std::function<std::string(std::size_t n)>;

// Attackers, each on its own connection from `address`, asking for the targets in turn until
// `stop`.
void RunAttackers(unsigned port, const std::vector<std::string>& addresses, int per_address,
                  const std::vector<std::string>& targets, std::atomic<bool>& stop,
                  AttackFigures& figures, const HeaderMaker& headers = nullptr) {
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (const std::string& address : addresses) {
        for (int i = 0; i < per_address; ++i) {
            threads.emplace_back([&, address, i] {
                Connection connection(port, address, &stop);
                std::map<int, std::uint64_t> statuses;
                std::uint64_t failed = 0;
                for (std::size_t n = i; !stop; ++n) {
                    const auto answer = connection.Get(
                        targets[n % targets.size()],
                        headers ? headers(n * 64 + static_cast<std::size_t>(i)) : "");
                    if (answer) {
                        ++statuses[answer->first];
                    } else if (!stop) {
                        ++failed;
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
                const std::lock_guard lock(mutex);
                for (const auto& [status, count] : statuses) figures.statuses[status] += count;
                figures.failed += failed;
                figures.resets += connection.resets();
            });
        }
    }
    for (std::thread& t : threads) t.join();
}

// Connections that send a request head one byte at a time, one byte per second each, from
// `addresses`; a connection the service closes is opened again.
void RunSlowHeads(unsigned port, const std::vector<std::string>& addresses, int per_address,
                  std::atomic<bool>& stop, AttackFigures& figures) {
    const std::string head =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(4000, 'x');
    std::vector<std::unique_ptr<Connection>> slow;
    std::vector<std::size_t> sent;
    for (const std::string& address : addresses) {
        for (int i = 0; i < per_address; ++i) {
            slow.push_back(std::make_unique<Connection>(port, address));
            slow.back()->Open();
            sent.push_back(0);
        }
    }
    while (!stop) {
        for (std::size_t k = 0; k < slow.size() && !stop; ++k) {
            Connection& c = *slow[k];
            char byte = 0;
            const bool closed = c.fd() < 0 || recv(c.fd(), &byte, 1, MSG_DONTWAIT) == 0 ||
                                send(c.fd(), &head[sent[k] % head.size()], 1, MSG_NOSIGNAL) != 1;
            if (closed) {
                ++figures.cut;
                c.Close();
                c.Open();
                sent[k] = 0;
            } else {
                ++sent[k];
            }
        }
        for (int i = 0; i < 10 && !stop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A client that balances the expensive query one request after another from `address`, as a
// person who needs a search would: how often it gets its turn, and how long it waits.
void RunSearcher(unsigned port, const std::string& address, const std::string& target,
                 std::atomic<bool>& stop, AttackFigures& figures) {
    Connection connection(port, address, &stop);
    std::vector<double> waits;
    std::uint64_t busy = 0;
    while (!stop) {
        const auto start = Clock::now();
        const auto answer = connection.Get(target);
        if (!answer) continue;
        if (answer->first == 503) {
            ++busy;
            continue;
        }
        waits.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(waits.begin(), waits.end());
    char note[160];
    std::snprintf(note, sizeof note,
                  "searcher from another address: %zu answered, %llu busy, median wait %.2f s",
                  waits.size(), static_cast<unsigned long long>(busy),
                  waits.empty() ? 0.0 : waits[waits.size() / 2]);
    figures.note = note;
}

std::vector<std::string> Addresses(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("127.0.0." + std::to_string(2 + i));
    return out;
}

void PrintVictim(const char* phase, const VictimFigures& v, const VictimFigures& unloaded) {
    std::printf(
        "abuse: %-48s victim %8.0f req/s (%3.0f%% of unloaded), p50 %6.2f ms, p99 %7.2f ms, "
        "max %7.1f ms, wrong %llu, failed %llu\n",
        phase, v.per_second, unloaded.per_second > 0 ? 100 * v.per_second / unloaded.per_second : 0,
        v.p50_ms, v.p99_ms, v.max_ms, static_cast<unsigned long long>(v.wrong),
        static_cast<unsigned long long>(v.failed));
}

void PrintAttack(const AttackFigures& a, int seconds) {
    std::string statuses;
    for (const auto& [status, count] : a.statuses) {
        statuses += " " + std::to_string(status) + ": " + std::to_string(count) + " (" +
                    std::to_string(count / static_cast<std::uint64_t>(seconds)) + "/s)";
    }
    std::printf("abuse: %-48s attackers' answers:%s; failed %llu; slow connections cut %llu\n", "",
                statuses.empty() ? " none" : statuses.c_str(),
                static_cast<unsigned long long>(a.failed), static_cast<unsigned long long>(a.cut));
    if (!a.note.empty()) std::printf("abuse: %-48s %s\n", "", a.note.c_str());
}

// A service of our own, started for the stop's phases: its process and port.
struct OwnService {
    pid_t pid = -1;
    unsigned port = 0;
    int unread_stderr = -1;  // the read end of its standard error, kept open and never read
};

// Starts `program` with `arguments`; its standard error goes to /dev/null, or into a pipe
// nobody reads.
OwnService StartService(const std::string& program, const std::vector<std::string>& arguments,
                        bool stderr_unread) {
    int out[2];
    int err[2] = {-1, -1};
    if (pipe(out) != 0 || (stderr_unread && pipe(err) != 0)) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (stderr_unread) {
            dup2(err[1], STDERR_FILENO);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    if (stderr_unread) close(err[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const auto colon = line.rfind(':');
    const unsigned port = colon == std::string::npos
                              ? 0u
                              : static_cast<unsigned>(std::atoi(line.c_str() + colon + 1));
    return {pid, port, stderr_unread ? err[0] : -1};
}

// The stop under attack: SIGTERM to a service of its own while attackers and the victim go on;
// how long until it exits, and how every request ended. True when the goals were met.
bool RunStopPhase(const std::string& program, bool stderr_unread,
                  const std::vector<std::string>& attacks) {
    constexpr int kDrain = 2;
    // With its log on, so that an unread standard error fills within the phase.
    const OwnService service = StartService(
        program, {"--port", "0", "--drain-timeout", std::to_string(kDrain)}, stderr_unread);
    if (service.pid < 0 || service.port == 0) {
        std::printf("abuse: the service for the stop did not start\n");
        return false;
    }
    std::atomic<bool> stop{false};
    AttackFigures attack;
    std::thread attackers(
        [&] { RunAttackers(service.port, Addresses(8), 2, attacks, stop, attack); });
    VictimFigures victim;
    std::thread ordinary([&] { victim = RunVictim(service.port, 3600, &stop); });
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the attack under way, the log full
    const auto signalled = Clock::now();
    kill(service.pid, SIGTERM);
    // A service that does not stop is stopped for it after a minute, and the goal is missed.
    int status = 0;
    while (waitpid(service.pid, &status, WNOHANG) == 0) {
        if (Clock::now() - signalled > std::chrono::seconds(60)) {
            kill(service.pid, SIGKILL);
            waitpid(service.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double took = std::chrono::duration<double>(Clock::now() - signalled).count();
    stop = true;
    attackers.join();
    ordinary.join();
    if (service.unread_stderr >= 0) close(service.unread_stderr);
    const char* name =
        stderr_unread ? "SIGTERM under attack, standard error unread" : "SIGTERM under attack";
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool in_time = took <= kDrain + 2;
    const std::uint64_t resets = victim.resets + attack.resets;
    std::printf(
        "abuse: %-48s exit %s after %.2f s (drain %d s); victim answered %llu, "
        "resets %llu (victim %llu, attackers %llu)\n",
        name, exited ? "0" : "FAILED", took, kDrain,
        static_cast<unsigned long long>(victim.answered), static_cast<unsigned long long>(resets),
        static_cast<unsigned long long>(victim.resets),
        static_cast<unsigned long long>(attack.resets));
    const bool met = exited && in_time && resets == 0 && victim.wrong == 0;
    std::printf("abuse: %-48s goal (exit 0 within drain + 2 s, no request reset): %s\n", "",
                met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: service_abuse PORT SECONDS [SERVICE_PROGRAM]\n");
        return 2;
    }
    const auto port = static_cast<unsigned>(std::atoi(argv[1]));
    const int seconds = std::max(1, std::atoi(argv[2]));
    // The slow-head phase holds hundreds of sockets.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    // Many ways with odd counts: its search runs to the bound on processor time.
    const std::string expensive = Target("H99999+O900009+O900000001O9=HOO");
    const std::vector<std::string> worst = {
        expensive,
        Target("H999H999999999+O1999999+O100=H2O"),               // many ways, huge counts
        Target("H999999999+O900000400O9=HO99999999+O90000040O"),  // two ways, past 64 bits
        Target(Dense(16, 15, 15, 1)),  // one way, 16 species of large counts
        Target(Dense(60, 59, 4, 2)),   // one way at most, many species
        Target(Dense(40, 30, 6, 3)),   // ten ways, dense and large
    };
    // One way with the charge row, so it once looked quick; its refusal then balanced the atoms
    // alone, which have many ways with odd counts.
    const std::string charged = Target("H99999{+}+O900009+O900000001O9=HOO{+}");
    // Refused, with eight texts to try for a hint, each a costly balance of its own.
    const std::string hints16 = Target(HintTexts(16));
    const std::string hints100 = Target(HintTexts(100));
    // What costs the most and still fits the slice on the thread that takes it.
    const std::string largest_quick = Target(kLargestQuick);
    // Addresses of one IPv6 /64, a new one for each request, named by the trusted proxy.
    const HeaderMaker rotating = [](std::size_t n) {
        char address[64];
        std::snprintf(address, sizeof address, "2001:db8:7:7:%zx:%zx::1", (n >> 16) & 0xFFFF,
                      n & 0xFFFF);
        return std::string("X-Forwarded-For: ") + address + "\r\n";
    };

    struct Phase {
        const char* name;
        std::function<void(std::atomic<bool>&, AttackFigures&)> attack;
        double p99_goal_ms;
        double throughput_goal;  // share of unloaded, 0: none
    };
    const std::vector<Phase> phases = {
        {"16 connections, 1 address, expensive query",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(1), 16, {expensive}, stop, f); },
         50, 0.5},
        {"16 connections, 1 address, charged query",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(1), 16, {charged}, stop, f); }, 50,
         0.5},
        {"16 connections, 1 address, 16 species, hints",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(1), 16, {hints16}, stop, f); }, 50,
         0.5},
        {"16 connections, 1 address, 100 species, hints",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(1), 16, {hints100}, stop, f); },
         50, 0.5},
        {"16 connections, 1 address, largest quick work",
         [&](auto& stop, auto& f) {
             RunAttackers(port, Addresses(1), 16, {largest_quick}, stop, f);
         },
         50, 0.5},
        {"16 connections via proxy, rotating in one /64",
         [&](auto& stop, auto& f) {
             std::thread searcher([&] { RunSearcher(port, "127.0.0.8", expensive, stop, f); });
             RunAttackers(port, {"127.0.0.9"}, 16, {expensive}, stop, f, rotating);
             searcher.join();
         },
         50, 0.5},
        {"16 connections, 8 addresses, expensive query",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(8), 2, {expensive}, stop, f); },
         250, 0},
        {"64 connections, 8 addresses, expensive query",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(8), 8, {expensive}, stop, f); },
         250, 0},
        {"32 connections, 8 addresses, worst cases",
         [&](auto& stop, auto& f) { RunAttackers(port, Addresses(8), 4, worst, stop, f); }, 250, 0},
        {"8 addresses x 128 slow heads, 1 byte/s",
         [&](auto& stop, auto& f) { RunSlowHeads(port, Addresses(8), 128, stop, f); }, 50, 0.5},
    };

    // On a shared machine the load of other work comes and goes: each attack is set beside an
    // unloaded run just before it.
    bool met = true;
    for (const Phase& phase : phases) {
        const VictimFigures unloaded = RunVictim(port, seconds);
        PrintVictim("unloaded", unloaded, unloaded);
        std::atomic<bool> stop{false};
        AttackFigures attack;
        std::thread attacker([&] { phase.attack(stop, attack); });
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the attack under way
        const VictimFigures victim = RunVictim(port, seconds);
        stop = true;
        attacker.join();
        PrintVictim(phase.name, victim, unloaded);
        PrintAttack(attack, seconds + 1);
        const bool fast = victim.p99_ms < phase.p99_goal_ms;
        const bool enough = victim.per_second >= phase.throughput_goal * unloaded.per_second;
        const bool right = unloaded.wrong == 0 && victim.wrong == 0;
        std::printf("abuse: %-48s goal (p99 < %.0f ms%s, no wrong answer): %s\n", "",
                    phase.p99_goal_ms,
                    phase.throughput_goal != 0 ? ", >= 50% of unloaded throughput" : "",
                    fast && enough && right ? "met" : "MISSED");
        met = met && fast && enough && right;
        // Let the service finish what the attackers left before the next phase.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    if (argc == 4) {
        // The attacks that held a thread that takes requests, beside the searches.
        std::vector<std::string> attacks = worst;
        attacks.insert(attacks.end(), {charged, hints16, hints100, largest_quick});
        for (const bool stderr_unread : {false, true}) {
            met = RunStopPhase(argv[3], stderr_unread, attacks) && met;
        }
    }
    return met ? 0 : 1;
}
