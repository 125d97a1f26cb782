/*
 * Turns the command line into a ServiceOptions and holds the help text. ParseServiceOptions starts
 * from the struct's defaults and goes through the arguments once, left to right, passing numeric
 * values to Number for checking. A bad argument ends the parse with an exception, so a caller gets
 * either a complete set of options or none. Nothing is printed or acted on here: help and version
 * are flags for the caller to look at.
 */
#include "server/service_options.h"

#include <charconv>
#include <stdexcept>

namespace zentavir::balancer {
namespace {

// Reads a whole decimal number within low and high, both included, or throws a message that names
// the option, the range and the text given.
unsigned Number(std::string_view option, std::string_view text, unsigned low, unsigned high) {
    unsigned value = 0;
    // from_chars ignores the locale and takes neither leading spaces nor a sign for an unsigned
    // value, so " 80", "+80" and "-1" are errors.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses leftovers: "80x" parses as 80 but stops at
    // the x. Empty text and numbers too large for unsigned show up in error. For --port, 70000
    // parses well and fails on the upper limit of 65535.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw std::invalid_argument(std::string(option) + " takes a number from " +
                                    std::to_string(low) + " to " + std::to_string(high) +
                                    ", not \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace

// The defaults in this text are written by hand and repeat those in ServiceOptions, so a change to
// one needs the same change in the other. It is a raw string: line breaks and columns are printed
// as they stand here.
std::string ServiceUsage() {
    return R"(Usage: zentavir-service [--bind ADDRESS] [--port N] [--idle-timeout SECONDS]
                        [--head-timeout SECONDS] [--max-connections N] [--max-per-address N]
                        [--search-threads N] [--search-queue N] [--search-queue-per-address N]
                        [--request-budget MS] [--quick-budget US] [--ipv6-prefix BITS]
                        [--drain-timeout SECONDS] [--trusted-proxy ADDRESS[,ADDRESS...]]
                        [--quiet]

The local balancing web service of Зентавир. It balances chemical equations exactly, for
people in a browser, for the Зентавир tool and for programs:

  GET /                            the web page, with a form; /?reaction=R shows R balanced
  GET /balance.php?reaction=R      the tool's answer page for reaction R (UTF-8 or Windows-1251)
  GET /api/v1/balance?reaction=R   R balanced, in JSON (described by /api/v1/openapi.json)
  GET /healthz                     200 "ok" while it takes work, 503 "stopping" once stopping
  GET /metrics                     its counters in the Prometheus text format

Other paths answer 404, other methods 405 (the JSON API answers OPTIONS, a
browser's preflight, with 204).

Options:
  --bind ADDRESS         address to listen on, IPv4 or IPv6 (default 127.0.0.1; 0.0.0.0 for
                         every network of this machine, as in a lab or a school)
  --port N               port to listen on (default 8731; 0 picks any free port)
  --idle-timeout S       close a connection silent for S seconds (default 15)
  --head-timeout S       close a connection whose request (head and any body) has not
                         arrived whole S seconds after the connection opened or after its
                         previous answer (default 10)
  --max-connections N    connections open at once (default 1024; lowered to fit the
                         open-file limit); one more closes the oldest connection that has not
                         sent a whole request yet, or without one it is answered 503 and
                         closed at once
  --max-per-address N    connections open at once from one address (default 128; one more
                         is closed at once)
  --request-budget MS    processor time that all the work one request causes may take:
                         reading, balancing and searching, hints (default 500); past it the
                         reaction is refused with the bound named
  --quick-budget US      processor time a request's work may take on the thread that took
                         it (default 2000 µs); what is not done by then moves to the search
                         threads (0: every reaction goes there)
  --search-threads N     reactions whose work moves on are balanced N at a time, on batch
                         threads (default 0: one less than the processors, at least 1)
  --search-queue N       such reactions waiting for their turn, in all (default 256)
  --search-queue-per-address N
                         such reactions waiting from one address (default 64); past either
                         bound the answer is 503 with Retry-After
  --drain-timeout S      on SIGTERM, let requests in flight finish for at most S seconds
                         (default 10)
  --trusted-proxy LIST   addresses of proxies in front (e.g. 127.0.0.1,192.0.2.1): on their
                         connections the client's address is read from X-Forwarded-For or
                         X-Real-IP, for the log and for the searches' turns and queue per
                         address; never on others
  --ipv6-prefix BITS     IPv6 clients are told apart by this many leading bits, for the
                         searches' turns and queue and the connections per address
                         (default 64: one host's network; 128: each address)
  --quiet                write no request log
  --help                 print this text
  --version              print the name and version

At start the service prints the address it listens on, e.g.
  zentavir-service: listening on http://127.0.0.1:8731/
It writes one line per request on standard error (at most 512 bytes; when standard error
is not read fast enough, lines are dropped and counted rather than holding up requests). On
SIGTERM or SIGINT (Ctrl+C) it stops taking connections, answers the requests it has (within
--drain-timeout), and exits. Each connection is held to 64 KiB of request memory; a longer
request is refused.
Each request's work is bounded by --request-budget of processor time in all. It starts on
the thread that took the request, for at most --quick-budget; what takes longer waits for
its turn on the search threads, each address having at most one running at a time, so that
one client's long searches never hold up anyone else's answers.
)";
}

// With no arguments the defaults come back unchanged. An option given twice keeps its last value.
ServiceOptions ParseServiceOptions(const std::vector<std::string_view>& arguments) {
    ServiceOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        // The options without a value come first, so that they may stand last on the line. None of
        // them ends the parse: a bad argument after --help still throws.
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        if (option == "--quiet") {
            options.log = false;
            continue;
        }
        // What is left needs a value, and the last argument has none after it. The message depends
        // on the form: "--port" needs a value, while a stray "8080" is an unknown argument.
        if (i + 1 == arguments.size()) {
            if (option.starts_with("--")) {
                throw std::invalid_argument(std::string(option) + " needs a value");
            }
            throw std::invalid_argument("unknown argument \"" + std::string(option) + "\"");
        }
        // Steps over the value, so the loop's own increment lands on the next option. The value is
        // taken whatever it looks like: in "--port --quiet", "--quiet" goes to Number, which
        // refuses it.
        const std::string_view value = arguments[++i];
        if (option == "--bind") {
            // Copied into a string of its own, so the options do not depend on the caller's
            // arguments. The text is not checked as an address at this point.
            options.bind = std::string(value);
        } else if (option == "--port") {
            options.port = Number(option, value, 0, 65535);
        } else if (option == "--idle-timeout") {
            // The timeouts are in seconds, so the upper limit is one day; 0 is refused.
            options.idle_timeout = Number(option, value, 1, 86400);
        } else if (option == "--max-connections") {
            options.max_connections = Number(option, value, 1, 100000);
        } else if (option == "--max-per-address") {
            // Each limit is checked by itself and not against the others, so a value above
            // --max-connections is accepted here.
            options.max_per_address = Number(option, value, 1, 100000);
        } else if (option == "--head-timeout") {
            options.head_timeout = Number(option, value, 1, 86400);
        } else if (option == "--search-threads") {
            // 0 is kept as 0; the thread count it stands for is not worked out here.
            options.search_threads = Number(option, value, 0, 1024);
        } else if (option == "--search-queue") {
            options.search_queue = Number(option, value, 1, 100000);
        } else if (option == "--search-queue-per-address") {
            options.search_queue_per_address = Number(option, value, 1, 100000);
        } else if (option == "--request-budget") {
            // In milliseconds, up to one minute, while --quick-budget below is in microseconds, up
            // to one second. The defaults of 500 and 2000 thus mean 500 ms in all, with 2 ms of it
            // on the first thread.
            options.request_budget = Number(option, value, 1, 60000);
        } else if (option == "--quick-budget") {
            options.quick_budget = Number(option, value, 0, 1000000);
        } else if (option == "--ipv6-prefix") {
            options.ipv6_prefix = Number(option, value, 1, 128);
        } else if (option == "--drain-timeout") {
            // Unlike the other timeouts this one may be 0, which leaves requests in flight no time
            // to finish.
            options.drain_timeout = Number(option, value, 0, 3600);
        } else if (option == "--trusted-proxy") {
            // Assigns the whole list, so a second --trusted-proxy replaces the first instead of
            // adding to it. Several addresses go into one argument, separated by commas.
            options.trusted_proxies = TrustedProxies::Parse(value);
        } else {
            // The option's name is checked after its value has been taken, so this is reached for
            // an unknown name that has another argument behind it.
            throw std::invalid_argument("unknown option \"" + std::string(option) + "\"");
        }
    }
    return options;
}

}  // namespace zentavir::balancer
