// zentavir-service: the local balancing web service. Runs until SIGINT or SIGTERM, then stops
// taking connections and finishes the requests it has (bounded by --drain-timeout).
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/balance_http_service.h"
#include "server/service_options.h"
#include "version/version.h"

int main(int argc, char** argv) {
    using namespace zentavir::balancer;
    ServiceOptions options;
    try {
        options = ParseServiceOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "zentavir-service: " << e.what() << "\n\n" << ServiceUsage();
        return 2;
    }
    if (options.help) {
        std::cout << ServiceUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "zentavir-service " << zentavir::kVersion << '\n';
        return 0;
    }

    // The signals are taken by sigwait below, never by a handler: the service threads start
    // with them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<BalanceHttpService> service;
    try {
        service.emplace(options);
    } catch (const std::exception& e) {
        std::cerr << "zentavir-service: " << e.what() << "\n";
        return 1;
    }
    std::cout << "zentavir-service: listening on " << service->Url() << std::endl;
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    // From here on nothing waits for a reader of standard error: every line goes through the
    // service's log, which drops what does not fit.
    service->StopTakingConnections();
    service->Note(std::string("stopping on ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM") +
                  ": no new connections, finishing what has arrived");
    const std::uint64_t owed = service->FinishOpenWork(std::chrono::seconds(options.drain_timeout));
    if (owed != 0) {
        service->Note("--drain-timeout passed: closing " + std::to_string(owed) +
                      " unfinished requests and new connections");
    }
    service->Stop();
    service->Note("stopped");
    service.reset();
    return 0;
}
