/*
 * Looks up one metrics sample line by line; the space added to the series keeps longer names from
 * matching.
 */
#include "tests/harness/metrics_sample.h"

#include <sstream>

namespace zentavir::balancer {

std::string SampleValue(const std::string& text, const std::string& series) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(series + " ")) return line.substr(series.size() + 1);
    }
    return "absent";
}

}  // namespace zentavir::balancer
