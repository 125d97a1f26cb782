/*
 * Scans the command line for the options that only print text, before any Qt object exists. The
 * first match prints and gives exit code 0; a scan without a match prints nothing and leaves the
 * arguments unchanged for Qt.
 */
#include "app/window_arguments.h"

#include <iostream>
#include <string_view>

#include "version/version.h"

namespace zentavir {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: zentavir [--help | --version] [Qt options]

Opens the window of Зентавир: type a reaction, e.g. "K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO",
press "Уравнять", and the balanced equation appears. zentavir-cli does the same in a terminal.

Each press asks a balancing web service over HTTP. With neither variable below set, the window
runs our own balancing service inside its own process, on 127.0.0.1 at a port the system picks,
and needs no network and no other program.

Environment:
  ZENTAVIR_BALANCE_HOST  balancing service, host or host:port (a zentavir-service, e.g. in a lab)
  ZENTAVIR_HOME_HOST     home site visited first, host or host:port
  With either set, nothing is started inside the window; the other one is the same host.

Options:
  --help     print this text
  --version  print the name and version
Other options are Qt's (e.g. -platform offscreen).
)";

}  // namespace

std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    // Starts at 1 to pass over the program name. Unknown arguments are skipped, not rejected, so
    // "-platform offscreen --version" still prints the version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // What follows "--" is not read as an option here, so "-- --help" opens the window.
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "zentavir " << kVersion << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace zentavir
