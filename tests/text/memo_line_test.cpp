#include "text/memo_line.h"

#include <gtest/gtest.h>

namespace zentavir {
namespace {

struct AppendCase {
    const char* memo;
    const char* line;
    const char* expected;
};

class AppendLineTest : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendLineTest, AddsTheLineWhereAMemoWould) {
    const auto& c = GetParam();
    Text memo = c.memo;
    AppendLine(memo, c.line);
    EXPECT_EQ(memo, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendLineTest,
    testing::Values(AppendCase{"", "answer", "answer\r\n"},            // empty: line then break
                    AppendCase{"Wait...", "home", "Wait...\r\nhome"},  // break first, no trailer
                    AppendCase{"one\r\n", "two", "one\r\ntwo\r\n"},    // already on a new line
                    AppendCase{"", "", "\r\n"},                        // an empty line still adds
                    AppendCase{"x", "", "x\r\n"},
                    AppendCase{"a\r\nb", "c\r\nd", "a\r\nb\r\nc\r\nd"}));  // lines inside a line

}  // namespace
}  // namespace zentavir
