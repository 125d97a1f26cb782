#include "pages/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zentavir::balancer {
namespace {

using namespace std::string_literals;

struct Shown {
    const char* name;
    std::string text;
    std::string html;
};

void PrintTo(const Shown& row, std::ostream* out) { *out << row.name; }

class HtmlTextTest : public testing::TestWithParam<Shown> {};

TEST_P(HtmlTextTest, IsValidUtf8WithoutControlCharacters) {
    std::string out = "<p>";
    AppendHtmlText(out, GetParam().text);
    EXPECT_EQ(out, "<p>" + GetParam().html);
}

const std::string kFffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlTextTest,
    testing::Values(Shown{"Plain", "H2 + O2 = H2O", "H2 + O2 = H2O"},
                    Shown{"Specials", "<a href='x'>&\"", "&lt;a href=&#39;x&#39;&gt;&amp;&quot;"},
                    Shown{"CyrillicAndBeyond", "Уравнять · α→β 😀", "Уравнять · α→β 😀"},
                    Shown{"WhiteSpaceControls", "H2\t+\r\nO2", "H2 +  O2"},
                    // NUL, ESC, DEL and the C1 controls (U+0085, U+009B) are never written raw.
                    Shown{"OtherControls", "a\0b\x1B[2Jc\x7F"s,
                          "a" + kFffd + "b" + kFffd + "[2Jc" + kFffd},
                    Shown{"C1Controls",
                          "a\xC2\x85\xC2\x9B"
                          "b",
                          "a" + kFffd + kFffd + "b"},
                    Shown{"LastBeforeAndFirstAfterC1", "\xC2\xA0\x7E", "\xC2\xA0~"},
                    // Bidirectional controls would turn what follows around (a right-to-left
                    // override, U+202E) or hide in it (an isolate, U+2066; a mark, U+200F; the
                    // Arabic letter mark, U+061C); the joiners beside them are ordinary text.
                    Shown{"BidirectionalControls",
                          "H2\xE2\x80\xAEO + \xE2\x81\xA6x\xE2\x80\x8F\xD8\x9C\xE2\x80\x8D",
                          "H2" + kFffd + "O + " + kFffd + "x" + kFffd + kFffd + "\xE2\x80\x8D"},
                    // Bytes that are not UTF-8 become U+FFFD (one for each broken sequence), so
                    // that the page stays UTF-8.
                    Shown{"StrayBytes",
                          "a\xFF"
                          "b\x80",
                          "a" + kFffd + "b" + kFffd},
                    Shown{"Overlong", "\xC0\xAF", kFffd},
                    Shown{"Surrogate", "x\xED\xA0\x80", "x" + kFffd},
                    Shown{"CutOff", "H2\xD0", "H2" + kFffd},
                    // A broken byte after text already escaped: nothing of it written twice.
                    Shown{"BrokenAfterEscapes", "Н₂ <b>\t\xE2\x80\xAE\xFFx",
                          "Н₂ &lt;b&gt; " + kFffd + kFffd + "x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavir::balancer
