#include "app/cli/worksheet.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

namespace zentavir {

PressResult RunWorksheet(std::istream& in, std::ostream& out, std::ostream& err,
                         HttpClient& IdHTTP1, const ServiceHosts& hosts) {
    PressResult worst = PressResult::kBalanced;
    std::string line;
    for (unsigned long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) {
            out << '\n' << std::flush;
            continue;
        }
        const CliPress press = PressReaction(line, IdHTTP1, hosts);
        out << press.shown << '\n' << std::flush;
        if (!press.message.empty()) err << "line " << number << ": " << press.message << '\n';
        if (!press.hint.empty()) err << "line " << number << ": " << press.hint << '\n';
        worst = std::max(worst, press.result);
    }
    return worst;
}

}  // namespace zentavir
