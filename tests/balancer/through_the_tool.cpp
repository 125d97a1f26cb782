/*
 * Test helpers for both directions of the tool's exchange: one encodes a typed reaction as a query
 * value, the other takes an answer page through decoding, checking, cutting and converting.
 */
#include "tests/balancer/through_the_tool.h"

#include <cctype>

#include "answer/check_answer.h"
#include "answer/convert_equation_markup.h"
#include "answer/cut_equation.h"
#include "text/code_page.h"
#include "text/memo_line.h"

namespace zentavir::balancer {

std::string ThroughTheTool(const std::string& page) {
    Text memo;
    AppendLine(memo, Utf8ToText(page));
    // The verdict comes before the cut, so a failing memo gives only the word Fail.
    if (CheckAnswer(memo) == Verdict::kFail) return "Fail";
    return ConvertEquationMarkup(CutEquation(memo).second);
}

std::string AsTheToolEncodesIt(const std::string& reaction, bool encode_all) {
    std::string out;
    for (const char c : reaction) {
        // Unsigned, because isalnum takes no negative value and b >> 4 must stay an index from 0
        // to 15.
        const auto b = static_cast<unsigned char>(c);
        if (c == ' ') continue;
        if (c == '+') {
            out += "+%2B+";
        } else if (c == '=') {
            out += "+%3D+";
        } else if (c == '(') {
            out += "%28";
        } else if (c == ')') {
            out += "%29";
        } else if (!encode_all || std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // "{" is 0x7B, so it goes out as %7B.
            out += {'%', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return out;
}

}  // namespace zentavir::balancer
