#include "text/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace zentavir {
namespace {

using namespace std::string_literals;

TEST(Utf8ToText, KeepsAsciiAndConvertsCyrillic) {
    EXPECT_EQ(Utf8ToText("K4Fe(CN)6 + H2O"), "K4Fe(CN)6 + H2O");
    // "Уравнять" in Windows-1251.
    EXPECT_EQ(Utf8ToText("Уравнять"), "\xD3\xF0\xE0\xE2\xED\xFF\xF2\xFC");
    EXPECT_EQ(Utf8ToText("Ёё №"), "\xA8\xB8 \xB9");
}

TEST(Utf8ToText, WritesQuestionMarkForWhatTheCodePageLacks) {
    EXPECT_EQ(Utf8ToText("α→β"), "???");                 // two- and three-byte sequences
    EXPECT_EQ(Utf8ToText("H\xF0\x9F\x98\x80O"), "H?O");  // four bytes: beyond the code page
}

TEST(Utf8ToText, EmptyBodyGivesEmptyText) { EXPECT_EQ(Utf8ToText(""), ""); }

TEST(Utf8ToText, KeepsNulBytes) { EXPECT_EQ(Utf8ToText("a\0b"s), "a\0b"s); }

class InvalidUtf8Test : public testing::TestWithParam<std::string> {};

TEST_P(InvalidUtf8Test, MakesTheWholeTextEmpty) {
    EXPECT_EQ(Utf8ToText("Balanced equation " + GetParam() + " balanced big"), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidUtf8Test,
                         testing::Values("\x80"s,  // a continuation byte on its own
                                         "\xD0"s
                                         "A",  // a lead byte without continuation
                                         "\xE2\x86"s
                                         "A",                  // broken inside a three-byte one
                                         "\xF8\x80\x80\x80"s,  // no sequence starts with 0xF8
                                         "\xFF"s,
                                         "\xC0"s
                                         "\xC0"s));

TEST(Utf8ToText, SequenceCutOffByTheEndMakesTextEmpty) {
    EXPECT_EQ(Utf8ToText("abc\xD0"), "");
    EXPECT_EQ(Utf8ToText("abc\xE2\x86"), "");
    EXPECT_EQ(Utf8ToText("abc\xF0\x9F\x98"), "");
}

TEST(CodePage, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToText(TextToUtf8(all)), all);
}

TEST(TextToUtf8, WritesTheCharactersOfTheCodePage) {
    EXPECT_EQ(TextToUtf8("\xC2\xE2\xE5\xE4\xE8\xF2\xE5"), "Введите");
    EXPECT_EQ(TextToUtf8("\x88 \x96 \xB9"), "€ – №");
}

}  // namespace
}  // namespace zentavir
