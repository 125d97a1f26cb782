/*
 * Holds the parts of ChildProcess that need no system calls: cutting buffered output into lines,
 * and a whole run in one call.
 */
#include "tests/support/child_process.h"

namespace zentavir::support {

std::optional<std::string> ChildProcess::ReadLine() {
    while (pending_.find('\n') == std::string::npos) {
        // A last line without a newline is not returned; it stays in pending_ for Finish.
        if (!ReadMore()) return std::nullopt;
    }
    const auto end = pending_.find('\n');
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const EnvironmentChanges& environment, const std::string& input) {
    return ChildProcess(program, arguments, environment, input).Finish();
}

}  // namespace zentavir::support
