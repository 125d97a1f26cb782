#include "client/http_client.h"

#include <curl/curl.h>

#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "client/fetch_error_text.h"
#include "text/ascii.h"

namespace zentavir {
namespace {

// What every request sends besides "Host" and the cookie engine's "Cookie", which libcurl writes
// itself (before these). "Expect:" keeps libcurl from adding one of its own.
constexpr const char* kRequestHeaders[] = {
    "Content-Type: text/html",
    "Accept: text/html, */*",
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)",
    "Expect:",
};

// A status or header line longer than this (without its line break) ends the request.
constexpr std::size_t kMaxLineLength = 16384;

// libcurl refuses more than 300 KB of header lines with a message of its own; ours comes first.
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

std::string_view WithoutLineBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

class HttpClient::Impl {
  public:
    explicit Impl(HttpClientSettings settings) : settings_(settings) {
        InitialiseCurlOnce();
        curl_ = curl_easy_init();
        if (curl_ == nullptr) throw FetchError("Out of memory.");
        for (const char* header : kRequestHeaders) {
            curl_slist* grown = curl_slist_append(headers_, header);
            if (grown == nullptr) {
                curl_slist_free_all(headers_);
                curl_easy_cleanup(curl_);
                throw FetchError("Out of memory.");
            }
            headers_ = grown;
        }
        ConfigureHandle();
    }

    ~Impl() {
        curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::string Get(const std::string& address) {
        exchange_ = Exchange{};
        // libcurl refuses an address past its own bound (8 MB), and would then say only that
        // none is set.
        if (curl_easy_setopt(curl_, CURLOPT_URL, address.c_str()) != CURLE_OK) {
            throw FetchError("Request too long.");
        }
        curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
        error_buffer_[0] = '\0';

        CURLcode code = curl_easy_perform(curl_);
        // An interim answer after which the connection ended: no final answer came, and its
        // status line says the most. A time-out still says that it was one.
        if (code != CURLE_OK && code != CURLE_OPERATION_TIMEDOUT && exchange_.interim_ended &&
            exchange_.stop_reason.empty()) {
            exchange_.stop_reason = exchange_.status_line;
        }
        if (code != CURLE_OK) {
            long os_errno = 0;
            curl_easy_getinfo(curl_, CURLINFO_OS_ERRNO, &os_errno);
            throw FetchError(FetchErrorText(TransferFailure{
                                 .code = code,
                                 .os_errno = static_cast<int>(os_errno),
                                 .connected = exchange_.connected,
                                 .in_header = exchange_.connected && !exchange_.headers_done,
                                 .stop_reason = exchange_.stop_reason,
                                 .curl_message = error_buffer_,
                             }),
                             address);
        }
        return std::move(exchange_.body);
    }

  private:
    // What one request has seen so far; reset at its start.
    struct Exchange {
        bool connected = false;
        std::string status_line;
        bool interim_ended = false;  // an interim (1xx) header ended, and nothing came after
        std::string location;
        bool headers_done = false;
        std::size_t header_bytes = 0;
        std::string body;
        std::string stop_reason;  // set when a callback ends the transfer
    };

    void ConfigureHandle() {
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_buffer_);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http");
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // An empty proxy turns proxies off, also those named by http_proxy and its kin.
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");
        // The in-memory cookie engine, for the life of the handle; no file is read or written.
        curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        // A press talks to two hosts (the home site and the service): each keeps its connection
        // between requests, and no more are held.
        curl_easy_setopt(curl_, CURLOPT_MAXCONNECTS, 2L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(settings_.connect_timeout.count()));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(settings_.request_timeout.count()));
        // Refuses an announced length at once; the write callback bounds the rest.
        curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(settings_.max_body_bytes));

        curl_easy_setopt(curl_, CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
        curl_easy_setopt(curl_, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Impl::OnHeaderLine);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    }

    // Called once the connection stands (new or reused), just before the request goes out.
    static int OnConnected(void* self, char*, char*, int, int) {
        static_cast<Impl*>(self)->exchange_.connected = true;
        return CURL_PREREQFUNC_OK;
    }

    // Each status line, header line and the empty line that ends the header; returning anything
    // but `size` ends the transfer.
    // No exception may cross libcurl's C frames: one that would ends the transfer instead.
    static std::size_t OnHeaderLine(char* data, std::size_t, std::size_t size, void* self) {
        auto& impl = *static_cast<Impl*>(self);
        try {
            return impl.HeaderLine(std::string_view(data, size)) ? size : 0;
        } catch (const std::exception& e) {
            return impl.Stop(e.what()) ? size : 0;
        }
    }

    static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* self) {
        auto& impl = *static_cast<Impl*>(self);
        try {
            return impl.Body(std::string_view(data, size)) ? size : 0;
        } catch (const std::exception& e) {
            return impl.Stop(e.what()) ? size : 0;
        }
    }

    bool Stop(std::string_view reason) noexcept {
        try {
            exchange_.stop_reason = reason;
        } catch (...) {
            exchange_.stop_reason.clear();  // the transfer still ends; libcurl names the cause
        }
        return false;
    }

    bool HeaderLine(std::string_view raw) {
        Exchange& x = exchange_;
        const std::string_view line = WithoutLineBreak(raw);
        if (line.size() > kMaxLineLength) return Stop("Max line length exceeded.");
        x.header_bytes += raw.size();
        if (x.header_bytes > kMaxHeaderBytes) return Stop("Answer too large.");
        if (x.headers_done) return true;  // trailers after a chunked body

        if (StartsWithNoCase(line, "HTTP/")) {
            // A new response starts (after an interim 1xx one, the final one).
            x.status_line = line;
            x.interim_ended = false;
            x.location.clear();
            return true;
        }
        if (StartsWithNoCase(line, "Location:")) {
            x.location = TrimSpaces(line.substr(std::strlen("Location:")));
            return true;
        }
        if (!line.empty()) return true;

        // The end of a header. Interim answers (100 Continue and the like) are followed by the
        // real one; the real one is judged now, before any of its body is read.
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        // libcurl takes a 101 that it did not ask for as the final answer, whose "body" is
        // another protocol: no answer of ours.
        if (status >= 100 && status < 200 && status != 101) {
            x.interim_ended = true;
            return true;
        }
        x.headers_done = true;
        if (status < 200 || status > 299) return Stop(x.status_line);
        // Redirects are never followed, so an answer that points elsewhere is no answer.
        if (!x.location.empty()) return Stop(x.status_line + "\r\nLocation: " + x.location);
        return true;
    }

    bool Body(std::string_view piece) {
        if (piece.size() > settings_.max_body_bytes - exchange_.body.size()) {
            return Stop("Answer too large.");
        }
        exchange_.body.append(piece);
        return true;
    }

    HttpClientSettings settings_;
    CURL* curl_ = nullptr;
    curl_slist* headers_ = nullptr;
    char error_buffer_[CURL_ERROR_SIZE] = {};
    Exchange exchange_;
};

HttpClient::HttpClient(HttpClientSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::string HttpClient::Get(const std::string& address) { return impl_->Get(address); }

}  // namespace zentavir
