/*
 * Checks how a reason and a hint for the user are drawn from an answer page. FailureReason is
 * expected to give the first visible line that holds a failure word, VisibleText the page as a
 * reader sees it, and FailureHint the text of the element whose class is "hint". Pages and results
 * are compared as Windows-1251 bytes, and a page without a match gives an empty string.
 */
#include "answer/failure_reason.h"

#include <gtest/gtest.h>

#include <string>

namespace zentavir {
namespace {

struct ReasonCase {
    const char* name;
    std::string page;  ///< Windows-1251, as the status box holds it
    std::string reason;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw contents.
void PrintTo(const ReasonCase& row, std::ostream* out) { *out << row.name; }

class FailureReasonTest : public testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReasonTest, IsTheVisibleLineThatHoldsAFailureWord) {
    EXPECT_EQ(FailureReason(GetParam().page), GetParam().reason);
}

// In ReferencesDecoded, &#1078; becomes the Windows-1251 byte E6 and &#8364; becomes 88, while
// &#128512; has no place in that code page and turns into "?"; &nbsp; comes out as an ordinary
// space. In AttributesAreMarkup the ">" inside the quoted title does not end the tag. In
// UnclosedTag the quote after class= is never closed, so everything from "<b" on is lost and only
// the text before it remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReasonTest,
    testing::Values(
        ReasonCase{"InlineMarkupJoinsTheLine",
                   "<p>Balance:</p><p><b>Warning</b>: <i>Xx</i> is no element</p>",
                   "Warning: Xx is no element"},
        ReasonCase{"BlockMarkupEndsTheLine", "<div>error: no balance<br>Try again</div>",
                   "error: no balance"},
        ReasonCase{"SourceLineBreaksAreSpaces", "<p>error:\r\n   no\tbalance </p>",
                   "error: no balance"},
        ReasonCase{"FirstLineThatHoldsAWord", "<p>fine</p><p>error one</p><p>Warning two</p>",
                   "error one"},
        // A reader never sees the head's title, scripts, styles or comments.
        ReasonCase{"HiddenPartsLeftOut",
                   "<title>error page</title><style>.error{}</style><SCRIPT type=\"x\">"
                   "error()</script ><!-- error --><p>It said: error</p>",
                   "It said: error"},
        ReasonCase{"AttributesAreMarkup",
                   "<p class=\"error\" title='a > b, error'>no reason here</p>", ""},
        ReasonCase{
            "ReferencesDecoded",
            "<p>error: &lt;Xx&gt; &amp; &quot;Yy&quot;&nbsp;&#39;&#x41;&#1078;&#8364;&#128512;"
            "</p>",
            "error: <Xx> & \"Yy\" 'A\xE6\x88?"},
        ReasonCase{"UnknownReferencesKept", "<p>error &bogus; &#; &#xZZ; & done</p>",
                   "error &bogus; &#; &#xZZ; & done"},
        ReasonCase{"LessThanThatOpensNoTag", "<p>error: 1 < 2 <3 <!DOCTYPE x></p>",
                   "error: 1 < 2 <3"},
        // Markup that never ends takes the rest of the page with it.
        ReasonCase{"UnclosedScript", "<p>start</p><script>error", ""},
        ReasonCase{"UnclosedTag", "<p>error here<b class=\"x>error</p>", "error here"},
        ReasonCase{"NoWord", "<p>Balanced equation:<br>H2</p>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty paragraph adds no line, runs of spaces shrink to one, and "c" starts a new line
// because a block ended before it. No line break follows the last line.
TEST(VisibleText, OneTidyLinePerBlock) {
    EXPECT_EQ(VisibleText("<html><body>\n<h1> Title </h1>\n\n<p>a  <b>b</b></p><p></p>c</body>"),
              "Title\na b\nc");
    EXPECT_EQ(VisibleText(""), "");
}

TEST(FailureHint, IsTheVisibleTextOfTheHintElement) {
    struct Case {
        std::string page;  ///< Windows-1251, as the status box holds it
        std::string hint;
    };
    // The first row shows that the hint stops at its own closing tag, since "Done" is left out,
    // and that the link's text stays while its address goes. In the second row <br> becomes a
    // space, whereas in FailureReason it ends the line. An element that is never closed runs to
    // the end of the page.
    const Case cases[] = {
        // Our service's refusal, its Russian in Windows-1251: "Может быть, вы имели в виду".
        {"<p id=\"why\"><span hidden>error: </span>No.</p><p class=\"hint\">\xCC\xEE\xE6\xE5\xF2 "
         "\xE1\xFB\xF2\xFC, \xE2\xFB \xE8\xEC\xE5\xEB\xE8 \xE2 \xE2\xE8\xE4\xF3 <a "
         "href=\"/?reaction=H2%2BO2%3DH2O\">H2O</a>?</p></section><footer>Done</footer>",
         "\xCC\xEE\xE6\xE5\xF2 \xE1\xFB\xF2\xFC, \xE2\xFB \xE8\xEC\xE5\xEB\xE8 \xE2 "
         "\xE2\xE8\xE4\xF3 H2O?"},
        // Any element, its text on one line, references decoded.
        {"<DIV class=\"hint\">try\n  <b>Fe{3+}</b><br>&amp; more</DIV><p>after</p>",
         "try Fe{3+} & more"},
        {"<p>error: no hint</p><footer>Done</footer>", ""},
        {"<p class=\"hint\">never closed", "never closed"},
    };
    // The page is added to the failure message because the rows have no names to tell them apart.
    for (const Case& c : cases) EXPECT_EQ(FailureHint(c.page), c.hint) << c.page;
}

}  // namespace
}  // namespace zentavir
