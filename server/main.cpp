// zentavir-service: the local balancing web service. Runs until SIGINT or SIGTERM (on Windows
// Ctrl+C, Ctrl+Break or the console's closing), then stops taking connections and finishes the
// requests it has (bounded by --drain-timeout).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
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

    try {
        BalanceHttpService service(options);
        std::cout << "zentavir-service: listening on " << service.Url() << std::endl;
        const std::string asked_by = WaitForStopRequest();
        service.StopTakingConnections();
        std::cerr << "zentavir-service: stopping on " << asked_by
                  << ": no new connections, finishing what has arrived\n";
        const std::uint64_t owed =
            service.FinishOpenWork(std::chrono::seconds(options.drain_timeout));
        if (owed != 0) {
            std::cerr << "zentavir-service: --drain-timeout passed: closing " << owed
                      << " unfinished requests and new connections\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "zentavir-service: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "zentavir-service: stopped\n";
    return 0;
}
