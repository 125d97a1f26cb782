#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace zentavir {

/// A request that did not end in a usable answer. what() is the text the error box shows, as
/// Text (Windows-1251; ASCII but for the bytes of a server's own status line or "Location").
class FetchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    /// The failed request of `address`; what() is `message` alone, as the error box shows it.
    FetchError(const std::string& message, const std::string& address)
        : std::runtime_error(message), address_(std::make_shared<const std::string>(address)) {}

    /// The address whose request failed ("http://host:port/path?query"), so that a caller can
    /// say which host it could not reach; empty when the error came before any request.
    const std::string& Address() const {
        static const std::string none;
        return address_ ? *address_ : none;
    }

  private:
    // Shared, so that copying the error never throws.
    std::shared_ptr<const std::string> address_;
};

/// Bounds on one request, so that a press never hangs for ever.
struct HttpClientSettings {
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds request_timeout{30'000};  ///< the whole request, connect included
    std::size_t max_body_bytes = 8 * 1024 * 1024;
};

/// The HTTP client that the window owns for its whole life: one connection cache and one
/// in-memory cookie store shared by every request. Move-only.
class HttpClient {
  public:
    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    /// One GET of an "http://host[:port]/path?query" address; returns the body's raw bytes.
    /// Throws FetchError for a transport failure, a status outside 2xx (a 101, or an interim 1xx
    /// after which the connection ends, included), a redirect, a bound passed or an over-long
    /// status or header line. Sends "Host", "Cookie" (when stored
    /// cookies match), "Content-Type: text/html", "Accept: text/html, */*" and the User-Agent,
    /// nothing else; uses no proxy, speaks only http, follows no redirect.
    std::string Get(const std::string& address);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentavir
