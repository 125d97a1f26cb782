#pragma once

#include <microhttpd.h>

#include <cstdarg>

namespace zentavir::balancer {

class LogWriter;

/// libmicrohttpd's URI log callback (MHD_OPTION_URI_LOG_CALLBACK), run once a request line is
/// read: makes the request's RequestState, which the handler then finds as its request state.
/// `log` is unused here; nothing is thrown (no state is made when memory runs out).
void* StartRequest(void* log, const char* uri, MHD_Connection* connection);

/// libmicrohttpd's request-completed callback (MHD_OPTION_NOTIFY_COMPLETED): writes the log
/// line of a request that the handler never answered, because libmicrohttpd refused it by
/// itself (a header too large or malformed) or the client left or fell silent first, with the
/// client's address and the status sent; then frees the RequestState. `log` is the LogWriter,
/// or null when the service keeps no log.
void EndRequest(void* log, MHD_Connection* connection, void** request_state,
                MHD_RequestTerminationCode why);

/// libmicrohttpd's connection callback (MHD_OPTION_NOTIFY_CONNECTION): keeps a count of the
/// requests of each connection, and when a connection closes before any request line was
/// taken although the client sent something, writes its log line: the client's address and
/// the status libmicrohttpd refused it with (414, 505, ...; 0 when it sent nothing back).
/// `log` is the LogWriter, or null.
void TrackConnection(void* log, MHD_Connection* connection, void** connection_state,
                     MHD_ConnectionNotificationCode what);

/// libmicrohttpd's own messages (MHD_OPTION_EXTERNAL_LOGGER): the status of a request it
/// refuses is kept for that request's log line; anything else goes to the log as a line of its
/// own. `log` is the LogWriter, or null (then nothing is written).
void LibraryMessage(void* log, const char* format, va_list arguments);

}  // namespace zentavir::balancer
