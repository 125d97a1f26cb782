// zentavir-service: the local balancing web service. Runs until SIGINT or SIGTERM (on Windows
// Ctrl+C, Ctrl+Break or the console's closing), then stops taking connections and finishes the
// requests it has (bounded by --drain-timeout).
#include <chrono>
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
#include "server/stop_request.h"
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

    PrepareForStopRequests();

    std::optional<BalanceHttpService> service;
    try {
        service.emplace(options);
    } catch (const std::exception& e) {
        std::cerr << "zentavir-service: " << e.what() << "\n";
        return 1;
    }
    std::cout << "zentavir-service: listening on " << service->Url() << std::endl;
    const std::string asked_by = WaitForStopRequest();
    // From here on nothing waits for a reader of standard error: every line goes through the
    // service's log, which drops what does not fit.
    service->StopTakingConnections();
    service->Note("stopping on " + asked_by + ": no new connections, finishing what has arrived");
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
