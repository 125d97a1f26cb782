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
                                         "\xC0"s,
                                         "\xC0\xAF"s,          // "/" in an overlong form
                                         "\xE0\x80\xAF"s,      // the same in three bytes
                                         "\xF0\x80\x80\xAF"s,  // and in four
                                         "\xED\xA0\x80"s,      // a surrogate, U+D800
                                         "\xED\xBF\xBF"s,      // a surrogate, U+DFFF
                                         "\xF4\x90\x80\x80"s,  // U+110000, past the last
                                         "\xF5\x80\x80\x80"s,  // lead bytes F5 to FF
                                         "\xF7\xBF\xBF\xBF"s));

TEST(Utf8ToText, TakesTheEdgesOfValidUtf8) {
    EXPECT_EQ(Utf8ToText("\x7F\xC2\x80"), "\x7F?");                   // U+007F, U+0080
    EXPECT_EQ(Utf8ToText("\xE0\xA0\x80\xEF\xBF\xBF"), "??");          // U+0800, U+FFFF
    EXPECT_EQ(Utf8ToText("\xED\x9F\xBF\xEE\x80\x80"), "??");          // around the surrogates
    EXPECT_EQ(Utf8ToText("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"), "??");  // U+10000, U+10FFFF
}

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

struct TypedCase {
    const char* name;
    std::string typed;  ///< UTF-8, as a person typed it
    std::string text;   ///< Windows-1251, as the tool sends it
};

void PrintTo(const TypedCase& row, std::ostream* out) { *out << row.name; }

class TypedUtf8ToTextTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedUtf8ToTextTest, WritesThePlainFormOfWhatTheCodePageLacks) {
    EXPECT_EQ(TypedUtf8ToText(GetParam().typed), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedUtf8ToTextTest,
    testing::Values(TypedCase{"Subscripts", "H₂+O₂=H₂O ₀₁₂₃₄₅₆₇₈₉", "H2+O2=H2O 0123456789"},
                    TypedCase{"Arrows", "A→B ⟶ ⇒ ⇌ ⇄ ↔ ⟷", "A=B = = = = = ="},
                    // A run of superscripts is one charge, in braces.
                    TypedCase{"Superscripts", "Fe³⁺ SO₄²⁻ e⁻ OH⁻ ⁰¹⁴⁵⁶⁷⁸⁹",
                              "Fe{3+} SO4{2-} e{-} OH{-} {01456789}"},
                    TypedCase{"SuperscriptsAfterACaret", "Fe^³⁺", "Fe^{3+}"},
                    TypedCase{"GasAndPrecipitate", "H2↑ + AgCl↓", "H2(g) + AgCl(s)"},
                    TypedCase{"MinusAndDashes", "OH{−} ‐‑‒―﹣－", "OH{-} ------"},
                    TypedCase{"MiddleDots", "CuSO4∙5H2O CuSO4⋅5H2O", "CuSO4*5H2O CuSO4*5H2O"},
                    // What the code page holds is sent as it is: "·", "–", "—", "•" and the
                    // Cyrillic letters have bytes of their own, which the service reads.
                    TypedCase{"HeldByTheCodePage", "CuSO4·5H2O – — • Н2О",
                              "CuSO4\xB7"
                              "5H2O \x96 \x97 \x95 \xCD"
                              "2\xCE"},
                    TypedCase{"NoPlainForm", "α 😀 ⁼", "? ? ?"},
                    TypedCase{"Ascii", "K4Fe(CN)6 + H2SO4", "K4Fe(CN)6 + H2SO4"},
                    TypedCase{"QuestionMarkItself", "?", "?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedUtf8ToText, TextThatIsNotUtf8GivesEmptyText) {
    EXPECT_EQ(TypedUtf8ToText("H\xFF"), "");
    EXPECT_EQ(TypedUtf8ToText("Fe\xC2"), "");
}

}  // namespace
}  // namespace zentavir
