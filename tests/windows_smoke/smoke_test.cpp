// The Windows build's libraries at work together under Wine: gmpxx multiplies, libmicrohttpd
// serves on 127.0.0.1 at a port the system picks, libcurl fetches from it (cookies kept), in
// each way of polling that the service may use on Windows (no epoll there).
#include <curl/curl.h>
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <microhttpd.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(gmpxx, multiplies_big_numbers) {
    mpz_class a("123456789012345678901234567890123456789");
    mpz_class b("987654321098765432109876543210987654321");
    // The product of two 39-digit numbers has 78 digits, far past any built-in integer, so one
    // lost carry between limbs shows. gmpxx's a * b is only an expression; wrapping it in
    // mpz_class evaluates it and gives an object with get_str.
    EXPECT_EQ(mpz_class(a * b).get_str(),
              "121932631137021795226185032733866788594487120865336229233322374638011112635269");
}

TEST(gmpxx, powers_and_division_are_exact) {
    // The 1 must be an mpz_class before the shift, since a plain int cannot be shifted by 521
    // bits. 2^521 - 1 is a known Mersenne prime, and mpz_probab_prime_p returns 0 only for a
    // number it has proved composite.
    mpz_class mersenne = (mpz_class(1) << 521) - 1;
    EXPECT_NE(mpz_probab_prime_p(mersenne.get_mpz_t(), 25), 0);
    mpq_class third(1, 3);
    // Rational arithmetic keeps 1/3 as numerator and denominator, so multiplying by 3 reduces to
    // exactly 1 with no rounding.
    EXPECT_EQ(third * 3, 1);
}

// One request's record: the access handler is called again for a connection it suspended.
struct RequestRecord {
    bool suspended = false;
    // Written by the resumer thread before it resumes the connection, then read by the handler to
    // add " resumed" to the page.
    bool resumed = false;
};

// A page that says which cookie it got, and sets one; /later answers from another thread
// after suspending its connection, as the service's search pool does.
class SmokeServer {
public:
    explicit SmokeServer(unsigned flags, unsigned pool_threads) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 lets the system choose a free port, so the real number is known only after the
        // daemon has bound; it is asked for below.
        address.sin_port = 0;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        daemon_ = MHD_start_daemon(
            flags | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
            &SmokeServer::Handle, this, MHD_OPTION_SOCK_ADDR, &address,
            MHD_OPTION_NOTIFY_COMPLETED, &SmokeServer::Completed, this,
            // Without a pool the list ends one option early (a size of 0 is logged as a
            // mistake).
            pool_threads > 1 ? MHD_OPTION_THREAD_POOL_SIZE : MHD_OPTION_END, pool_threads,
            MHD_OPTION_END);
        if (daemon_ == nullptr) return;
        const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
        if (info != nullptr) port_ = info->port;
    }
    // The joins come first: each resumer still has to resume its connection, and libmicrohttpd
    // requires suspended connections to be resumed before the daemon stops. Stopping the daemon
    // then ends the threads that run Handle, before the mutex and the vector they use are
    // destroyed.
    ~SmokeServer() {
        for (std::thread& resumer : resumers_) resumer.join();
        if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
    }
    SmokeServer(const SmokeServer&) = delete;
    SmokeServer& operator=(const SmokeServer&) = delete;

    bool started() const { return daemon_ != nullptr && port_ != 0; }
    std::uint16_t port() const { return port_; }

private:
    // Runs several times for one request, with record_slot carrying the state between calls. The
    // first call only allocates the record and returns MHD_YES without a response, and a later one
    // answers. For /later there are three steps: allocate, suspend, then answer after the resume.
    static MHD_Result Handle(void* self_pointer, MHD_Connection* connection, const char* url,
                             const char*, const char*, const char*, size_t*, void** record_slot) {
        auto* self = static_cast<SmokeServer*>(self_pointer);
        auto* record = static_cast<RequestRecord*>(*record_slot);
        if (record == nullptr) {
            *record_slot = new RequestRecord;
            return MHD_YES;
        }
        if (std::strcmp(url, "/later") == 0 && !record->suspended) {
            // Set before the suspension so that the call after the resume skips this branch;
            // otherwise /later would suspend again each time and never answer.
            record->suspended = true;
            MHD_suspend_connection(connection);
            // With a thread pool, handlers may run on several threads at once, and growing the
            // vector must not race.
            std::lock_guard lock(self->mutex_);
            self->resumers_.emplace_back([connection, record] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // This must precede the resume: once resumed, a daemon thread may call Handle,
                // which reads the flag, and Completed may then delete the record.
                record->resumed = true;
                MHD_resume_connection(connection);
            });
            return MHD_YES;
        }
        const char* cookie = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Cookie");
        std::string body = std::string("<p>Зентавир ") + url + " cookie=" +
                           (cookie != nullptr ? cookie : "none") +
                           (record->resumed ? " resumed" : "") + "</p>";
        // The body is a local string that dies when this call returns, while the response is sent
        // later, so the library has to take its own copy.
        MHD_Response* response =
            MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(response, "Content-Type", "text/html; charset=utf-8");
        MHD_add_response_header(response, "Set-Cookie", "visit=1; Path=/");
        MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        // Drops only this function's reference; a queued response keeps its own until it has been
        // sent.
        MHD_destroy_response(response);
        return queued;
    }
    // The library calls this when a request ends, whether it was answered or broken off, so the
    // record allocated in Handle is freed here and nowhere else.
    static void Completed(void*, MHD_Connection*, void** record_slot,
                          MHD_RequestTerminationCode) {
        delete static_cast<RequestRecord*>(*record_slot);
        *record_slot = nullptr;
    }

    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::vector<std::thread> resumers_;
};

// libcurl may deliver a body in several chunks, so each is appended. Returning any number other
// than size * count would make libcurl abort the transfer with a write error.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

struct Fetched {
    CURLcode code;
    long status;
    std::string body;
};

// One libcurl handle, as the tool's HttpClient keeps one: its cookies last between requests.
class Fetcher {
public:
    Fetcher() : curl_(curl_easy_init(), &curl_easy_cleanup) {
        // Setting this option turns on the handle's cookie engine; without it the Set-Cookie of
        // the first page would be dropped and the next one would say cookie=none.
        curl_easy_setopt(curl_.get(), CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(curl_.get(), CURLOPT_PROXY, "");
        curl_easy_setopt(curl_.get(), CURLOPT_NOSIGNAL, 1L);
        // Limits the whole transfer to 20 seconds, so a way of polling that never answers fails
        // the test instead of hanging it.
        curl_easy_setopt(curl_.get(), CURLOPT_TIMEOUT_MS, 20000L);
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEFUNCTION, &AppendBody);
    }
    Fetched Get(const std::string& address) {
        Fetched fetched{};
        curl_easy_setopt(curl_.get(), CURLOPT_URL, address.c_str());
        // Points into this call's local result, so it has to be set anew for every request.
        curl_easy_setopt(curl_.get(), CURLOPT_WRITEDATA, &fetched.body);
        fetched.code = curl_easy_perform(curl_.get());
        // The status stays 0 when no response came, so look at code first.
        curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &fetched.status);
        return fetched;
    }

private:
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_;
};

// Checks the libcurl that was linked, not just its headers: the exact release, no TLS backend
// (ssl_version is null) and http as the sole protocol. Since the whole list is compared, an extra
// protocol fails as much as a missing one.
TEST(libcurl, is_plain_http_with_cookies) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    EXPECT_STREQ(info->version, "7.88.1");
    EXPECT_EQ(info->ssl_version, nullptr);
    std::vector<std::string> protocols;
    for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol)
        protocols.emplace_back(*protocol);
    EXPECT_EQ(protocols, (std::vector<std::string>{"http"}));
}

struct PollingWay {
    const char* name;
    unsigned flags;
    unsigned pool_threads;
};

class served_and_fetched : public testing::TestWithParam<PollingWay> {};

// The three requests share one Fetcher and their order matters: the first has no cookie to send,
// its reply sets visit=1, and the other two must send that back. The last also proves that a
// connection resumed from another thread wakes this way of polling.
TEST_P(served_and_fetched, page_then_cookie_then_suspended_page) {
    SmokeServer server(GetParam().flags, GetParam().pool_threads);
    ASSERT_TRUE(server.started());
    std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    Fetcher fetcher;
    Fetched first = fetcher.Get(base + "/balance.php");
    ASSERT_EQ(first.code, CURLE_OK) << curl_easy_strerror(first.code);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "<p>Зентавир /balance.php cookie=none</p>");

    Fetched second = fetcher.Get(base + "/again");
    ASSERT_EQ(second.code, CURLE_OK) << curl_easy_strerror(second.code);
    EXPECT_EQ(second.body, "<p>Зентавир /again cookie=visit=1</p>");

    Fetched later = fetcher.Get(base + "/later");
    ASSERT_EQ(later.code, CURLE_OK) << curl_easy_strerror(later.code);
    EXPECT_EQ(later.body, "<p>Зентавир /later cookie=visit=1 resumed</p>");
}

// The lambda makes each way's name the suffix of its test, so names must be unique and hold only
// letters, digits and underscores. A pool size of 0 keeps the daemon on its single internal
// thread.
INSTANTIATE_TEST_SUITE_P(
    ways, served_and_fetched,
    testing::Values(PollingWay{"select_thread", MHD_USE_INTERNAL_POLLING_THREAD, 0},
                    PollingWay{"poll_thread", MHD_USE_POLL_INTERNAL_THREAD, 0},
                    PollingWay{"auto_thread", MHD_USE_AUTO_INTERNAL_THREAD, 0},
                    PollingWay{"select_pool", MHD_USE_INTERNAL_POLLING_THREAD, 4},
                    PollingWay{"poll_pool", MHD_USE_POLL_INTERNAL_THREAD, 4}),
    [](const testing::TestParamInfo<PollingWay>& way) { return std::string(way.param.name); });

// libcurl's global state (with it Winsock's WSAStartup) once for the program, as the tool does.
class CurlEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK); }
    void TearDown() override { curl_global_cleanup(); }
};
// Initialising this variable registers the environment before main runs, so SetUp precedes every
// test. GoogleTest owns the object and deletes it, so nothing here may.
const testing::Environment* const curl_environment =
    testing::AddGlobalTestEnvironment(new CurlEnvironment);

}  // namespace
