#include "text/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include "text/code_page.h"

namespace zentavir {
namespace {

using namespace std::string_literals;

TEST(WideToText, ConvertsCyrillicAndWritesQuestionMarkForTheRest) {
    // "Уравнять" in Windows-1251.
    EXPECT_EQ(WideToText(u"Уравнять"), "\xD3\xF0\xE0\xE2\xED\xFF\xF2\xFC");
    EXPECT_EQ(WideToText(u"H2 + O2 → H2O"), "H2 + O2 ? H2O");
    EXPECT_EQ(WideToText(u"Ёё №\r\n€"), "\xA8\xB8 \xB9\r\n\x88");
    EXPECT_EQ(WideToText(u"a\0b"s), "a\0b"s);
}

TEST(WideToText, APairOfSurrogatesIsOneCharacterAndALoneOneIsToo) {
    EXPECT_EQ(WideToText(u"H\U0001F600O"), "H?O");
    EXPECT_EQ(WideToText(u"H\xD83DO"), "H?O");     // a lead surrogate without its trail
    EXPECT_EQ(WideToText(u"H\xDE00O"), "H?O");     // a trail surrogate on its own
    EXPECT_EQ(WideToText(u"H\xD83D"), "H?");       // cut off by the end
    EXPECT_EQ(WideToText(u"\xDE00\xD83D"), "??");  // the wrong way round
}

// The window's reaction field: what the notation has a plain form for is sent in it, what it
// has none for stays "?", and Cyrillic stays as Windows-1251 holds it.
TEST(TypedWideToText, WritesTheNotationInItsPlainFormFirst) {
    EXPECT_EQ(TypedWideToText(u"H₂+O₂=H₂O"), "H2+O2=H2O");
    EXPECT_EQ(TypedWideToText(u"Ca(OH)2 + CO2 → CaCO3 + H2O"), "Ca(OH)2 + CO2 = CaCO3 + H2O");
    EXPECT_EQ(TypedWideToText(u"N2+H2⇌NH3"), "N2+H2=NH3");
    EXPECT_EQ(TypedWideToText(u"Zn+HCl=ZnCl2+H2↑"), TypedUtf8ToText("Zn+HCl=ZnCl2+H2↑"));
    EXPECT_EQ(TypedWideToText(u"Fe³⁺"), TypedUtf8ToText("Fe³⁺"));
    EXPECT_EQ(TypedWideToText(u"Уравнять H😀O"), WideToText(u"Уравнять H😀O"));
}

TEST(TextToWide, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string wide = TextToWide(all);
    EXPECT_EQ(wide.size(), all.size());
    EXPECT_EQ(WideToText(wide), all);
    EXPECT_EQ(TextToWide("\xC2\xE2\xE5\xE4\xE8\xF2\xE5"), u"Введите");
}

TEST(WideToText, TakesAMegabyteAtOnce) {
    const std::u16string pasted(1 << 20, u'Ж');
    EXPECT_EQ(WideToText(pasted), std::string(1 << 20, '\xC6'));
}

}  // namespace
}  // namespace zentavir
