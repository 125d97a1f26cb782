/*
 * Runs CheckAnswer over a table of answer pages and compares each verdict with the expected one.
 * The rows fix a plain, case-sensitive search of the raw page, markup included.
 */
#include "answer/check_answer.h"

#include <gtest/gtest.h>

namespace zentavir {
namespace {

struct CheckCase {
    const char* answer;
    Verdict expected;
};

class CheckAnswerTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckAnswerTest, FailsOnFailureWordsAnywhere) {
    EXPECT_EQ(CheckAnswer(GetParam().answer), GetParam().expected);
}

// A pass needs no sign of success, as the empty row shows, and a failure word outweighs one: the
// script row fails although it also holds "Balanced equation".
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAnswerTest,
    testing::Values(
        CheckCase{"Balanced equation:<br>Fe + S = FeS<br>balanced big", Verdict::kPass},
        CheckCase{"", Verdict::kPass},
        CheckCase{"<b>Warning</b>: division by zero", Verdict::kFail},
        CheckCase{"There was an error in your equation", Verdict::kFail},
        CheckCase{"<script>var errors = 0;</script> Balanced equation", Verdict::kFail},
        CheckCase{"<div class=\"error\">Balanced equation", Verdict::kFail},  // in an attribute
        CheckCase{"Error: WARNING, warning", Verdict::kPass},  // other capitals do not count
        CheckCase{"terror", Verdict::kFail}));                 // part of a word counts

}  // namespace
}  // namespace zentavir
