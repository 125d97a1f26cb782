#include <pthread.h>
#include <signal.h>

#include "server/stop_request.h"

namespace zentavir::balancer {
namespace {

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void PrepareForStopRequests() {
    // The signals are taken by sigwait, never by a handler: the service threads start with them
    // blocked.
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

std::string WaitForStopRequest() {
    const sigset_t signals = StopSignals();
    int number = 0;
    sigwait(&signals, &number);
    return number == SIGINT ? "SIGINT" : "SIGTERM";
}

}  // namespace zentavir::balancer
