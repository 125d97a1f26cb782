#include "app/cli/worksheet.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace zentavir {
namespace {

// The most a balancing service reads of one reaction (ours refuses more); the line's spaces,
// which the request leaves out, do not count.
constexpr std::size_t kLongestReaction = 4096;
// Editors on Windows start a UTF-8 file with it; a file joined from several can hold more.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t LengthWithoutSpaces(const std::string& line) {
    return line.size() -
           static_cast<std::size_t>(std::count_if(line.begin(), line.end(),
                                                  [](char c) { return c == ' ' || c == '\t'; }));
}

}  // namespace

PressResult RunWorksheet(std::istream& in, std::ostream& out, std::ostream& err,
                         HttpClient& IdHTTP1, const ServiceHosts& hosts) {
    PressResult worst = PressResult::kBalanced;
    std::string line;
    for (unsigned long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (std::string_view(line).starts_with(kByteOrderMark))
            line.erase(0, kByteOrderMark.size());
        if (line.find_first_not_of(" \t") == std::string::npos) {
            out << '\n' << std::flush;
            continue;
        }
        if (LengthWithoutSpaces(line) > kLongestReaction) {
            out << '\n' << std::flush;
            err << "line " << number << ": longer than " << kLongestReaction << " bytes\n";
            worst = std::max(worst, PressResult::kError);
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
