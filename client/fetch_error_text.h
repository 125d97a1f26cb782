#pragma once

#include <curl/curl.h>

#include <string>

namespace zentavir {

/// How a libcurl transfer ended when it did not succeed.
struct TransferFailure {
    CURLcode code = CURLE_OK;
    int os_errno = 0;          ///< the system's error number libcurl saw, 0 when none
    bool connected = false;    ///< whether the connection stood before the failure
    bool in_header = false;    ///< whether it failed while reading the answer's header
    std::string stop_reason;   ///< the message of a bound or answer that we ended it for
    std::string curl_message;  ///< libcurl's own description, possibly empty
};

/// Number shown for a host name that cannot be resolved. The resolver reports no errno for it,
/// so this is the one Windows sockets give for the same condition (WSAHOST_NOT_FOUND), which
/// is how users have long known "Host not found.".
inline constexpr int kHostNotFoundErrorNumber = 11001;

/// The message the error box shows for a failed transfer: "Socket Error # N\r\nTEXT" for a
/// socket failure, "Host not found." (as a socket error) for a name that does not resolve,
/// "Connect timed out." / "Read timed out." / "Answer too large." for a bound, the status line
/// for a refused answer.
std::string FetchErrorText(const TransferFailure& failure);

}  // namespace zentavir
