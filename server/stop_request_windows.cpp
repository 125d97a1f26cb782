#include <windows.h>

#include <atomic>

#include "server/stop_request.h"

namespace zentavir::balancer {
namespace {

HANDLE stop_event = nullptr;
std::atomic<DWORD> stop_kind{0};

// Runs on a thread the system starts for the event. Returning TRUE keeps the system from
// ending the process at once; for the console's closing it does so when the handler returns,
// so the handler waits a while for the stop to finish first.
BOOL WINAPI OnConsoleEvent(DWORD kind) {
    stop_kind = kind;
    SetEvent(stop_event);
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT) {
        Sleep(5000);
    }
    return TRUE;
}

}  // namespace

void PrepareForStopRequests() {
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::string WaitForStopRequest() {
    WaitForSingleObject(stop_event, INFINITE);
    switch (stop_kind.load()) {
        case CTRL_C_EVENT:
            return "Ctrl+C";
        case CTRL_BREAK_EVENT:
            return "Ctrl+Break";
        default:
            return "the console's closing";
    }
}

}  // namespace zentavir::balancer
