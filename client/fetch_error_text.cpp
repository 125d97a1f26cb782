#include "client/fetch_error_text.h"

#include "client/system_error_text.h"

namespace zentavir {
namespace {

std::string SocketError(int number, const std::string& text) {
    return "Socket Error # " + std::to_string(number) + "\r\n" + text;
}

std::string LibcurlText(const TransferFailure& failure) {
    if (!failure.curl_message.empty()) return failure.curl_message;
    return curl_easy_strerror(failure.code);
}

}  // namespace

std::string FetchErrorText(const TransferFailure& failure) {
    if (!failure.stop_reason.empty()) return failure.stop_reason;
    switch (failure.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return SocketError(kHostNotFoundErrorNumber, "Host not found.");
        case CURLE_OPERATION_TIMEDOUT:
            return failure.connected ? "Read timed out." : "Connect timed out.";
        case CURLE_FILESIZE_EXCEEDED:
            return "Answer too large.";
        case CURLE_OUT_OF_MEMORY:
            // libcurl gives up on a header line longer than its buffer (100 KB) before our own
            // check sees the line.
            if (failure.in_header) return "Max line length exceeded.";
            return LibcurlText(failure);
        case CURLE_GOT_NOTHING:   // closed before any answer
        case CURLE_PARTIAL_FILE:  // closed before the announced end of the body
            return "Connection Closed Gracefully.";
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            if (failure.os_errno != 0) {
                return SocketError(failure.os_errno, SystemErrorText(failure.os_errno));
            }
            return LibcurlText(failure);
        default:
            return LibcurlText(failure);
    }
}

}  // namespace zentavir
