#pragma once

#include <microhttpd.h>

#include <cstdarg>
#include <mutex>
#include <vector>

namespace zentavir::balancer {

class ConnectionWatch;
class LogWriter;
class OpenWork;
class ServiceMetrics;
class TrustedProxies;

/// Follows requests and connections through libmicrohttpd's callbacks, so that every request
/// gets its log line, also one that libmicrohttpd refuses by itself and the handler never sees,
/// so that each connection is bounded by the watch, and so that a stop knows what is still
/// owed. Each callback takes the RequestTracking as its closure, and throws nothing.
class RequestTracking {
  public:
    /// `log` takes the lines; none are written when it is null. `watch` bounds the connections
    /// and their deadlines; none when null. `work` is told of every connection and request
    /// from its start to its end; `metrics` counts the requests libmicrohttpd refuses by
    /// itself; `trusted` are the proxies whose word on the client's address the log takes.
    /// Each may be null.
    explicit RequestTracking(LogWriter* log, ConnectionWatch* watch = nullptr,
                             OpenWork* work = nullptr, ServiceMetrics* metrics = nullptr,
                             const TrustedProxies* trusted = nullptr)
        : log_(log), watch_(watch), work_(work), metrics_(metrics), trusted_(trusted) {}

    /// MHD_OPTION_URI_LOG_CALLBACK, run once a request line is read: makes the request's
    /// RequestState, which the handler then finds as its request state.
    static void* StartRequest(void* self, const char* uri, MHD_Connection* connection);

    /// MHD_OPTION_NOTIFY_COMPLETED: writes the line of a request that the handler never
    /// answered, because libmicrohttpd refused it by itself (a header too large or malformed)
    /// or the client left or fell silent first, with the client's address and the status sent
    /// (0: none), and counts it; then frees the RequestState, and starts the connection's
    /// deadline for its next request.
    static void EndRequest(void* self, MHD_Connection* connection, void** request_state,
                           MHD_RequestTerminationCode why);

    /// MHD_OPTION_NOTIFY_CONNECTION: hands each connection to the watch, counts its requests,
    /// and when one closes before any request line was taken although bytes went either way,
    /// writes its line: the client's address and the status it was refused with (503 past the
    /// connection limit, 414, 505, ... from libmicrohttpd), 0 when nothing went back.
    static void TrackConnection(void* self, MHD_Connection* connection, void** connection_state,
                                MHD_ConnectionNotificationCode what);

    /// MHD_OPTION_EXTERNAL_LOGGER: the status of a request libmicrohttpd refuses is kept for
    /// that request's line; any other message goes to the log as a line of its own.
    static void LibraryMessage(void* self, const char* format, va_list arguments);

  private:
    void Write(MHD_Connection* connection, const char* target, unsigned status,
               bool has_request) noexcept;
    void KeepRefusal(unsigned status) noexcept;
    unsigned TakeRefusal(unsigned status) noexcept;

    LogWriter* const log_;
    ConnectionWatch* const watch_;
    OpenWork* const work_;
    ServiceMetrics* const metrics_;
    const TrustedProxies* const trusted_;
    // The statuses of refusals whose line is not written yet, the newest last: libmicrohttpd
    // writes its message as it refuses, but closes the connection later, after others at times.
    std::mutex mutex_;
    std::vector<unsigned> refusals_;
};

}  // namespace zentavir::balancer
