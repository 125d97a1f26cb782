#pragma once

#include <microhttpd.h>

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

}  // namespace zentavir::balancer
