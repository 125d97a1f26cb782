// Any bytes as an answer page, through the check, both cuts, the converter and the reading of a
// refusal's reason.
#include <cstdint>
#include <string_view>

#include "answer/check_answer.h"
#include "answer/convert_equation_markup.h"
#include "answer/cut_equation.h"
#include "answer/failure_reason.h"
#include "fuzz/fuzz_check.h"

namespace {

bool IsEquationByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' ||
           c == ')' || c == '+' || c == '=';
}

void CheckConversion(std::string_view cut) {
    const zentavir::Text plain = zentavir::ConvertEquationMarkup(cut);
    // Each byte writes at most a two-letter symbol and a sign.
    FUZZ_CHECK(plain.size() <= 3 * cut.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        FUZZ_CHECK(IsEquationByte(plain[i]));
        // The marker never lets the same sign through twice in a row.
        if (i > 0 && (plain[i] == '+' || plain[i] == '=')) FUZZ_CHECK(plain[i] != plain[i - 1]);
    }
}

// The reason is one tidy line of the page's visible text, holding a failure word.
void CheckReason(std::string_view page) {
    const zentavir::Text reason = zentavir::FailureReason(page);
    if (reason.empty()) return;
    FUZZ_CHECK(reason.find('\n') == std::string::npos);
    FUZZ_CHECK(reason.front() != ' ' && reason.back() != ' ');
    FUZZ_CHECK(zentavir::CheckAnswer(reason) == zentavir::Verdict::kFail);
    FUZZ_CHECK(zentavir::VisibleText(page).find(reason) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    (void)zentavir::CheckAnswer(page);
    const auto cuts = zentavir::CutEquation(page);
    FUZZ_CHECK(page.find(cuts.first) != std::string_view::npos);
    FUZZ_CHECK(cuts.first.find(cuts.second) != std::string::npos);
    CheckConversion(page);
    CheckConversion(cuts.second);
    CheckReason(page);
    return 0;
}
