// The JSON API's writer: strings escaped and numbers laid out exactly as the JSON library did,
// byte for byte, and whole answers of every shape written with their keys in byte order, so that
// reading one with the library and writing it again gives back the same bytes.
#include "pages/json_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/solver/thread_time.h"
#include "pages/balance_json.h"

namespace zentavir::balancer {
namespace {

using nlohmann::json;

std::string Quoted(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

std::string Number(double value) {
    std::string out;
    AppendJsonNumber(out, value);
    return out;
}

// What the library writes for `text`, invalid UTF-8 replaced as the API always did.
std::string LibraryQuoted(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

struct Escaped {
    std::string text;
    std::string written;
};

TEST(JsonString, EscapesControlCharactersAndKeepsUtf8) {
    const Escaped rows[] = {
        {"", R"("")"},
        {"H2O", R"("H2O")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x0b\x1b", R"("\u000b\u001b")"},  // no short names for these: lower-case hex
        {"/ \x7f", "\"/ \x7f\""},           // neither the solidus nor DEL is escaped
        {"Решение → H₂O", "\"Решение → H₂O\""},
        {"\xF0\x9F\xA7\xAA", "\"\xF0\x9F\xA7\xAA\""},  // four bytes, kept
        {"a\x80z", "\"a\xEF\xBF\xBDz\""},              // a lone continuation byte
        {"\xD0", "\"\xEF\xBF\xBD\""},                  // a sequence cut by the end
        {"\xE2\x86", "\"\xEF\xBF\xBD\""},
        {"\xD0q", "\"\xEF\xBF\xBDq\""},  // the byte that broke it read again
        {"\xE2\x86\"", "\"\xEF\xBF\xBD\\\"\""},
        {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong zero
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // > U+10FFFF
        {"\xF5", "\"\xEF\xBF\xBD\""},
    };
    for (const Escaped& row : rows) {
        EXPECT_EQ(Quoted(row.text), row.written) << "text of " << row.text.size() << " bytes";
        EXPECT_EQ(Quoted(row.text), LibraryQuoted(row.text)) << row.written;
    }
}

TEST(JsonString, AgreesWithTheLibraryOnEveryOneAndTwoByteText) {
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(Quoted(one), LibraryQuoted(one)) << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(Quoted(two), LibraryQuoted(two)) << a << ' ' << b;
        }
    }
}

TEST(JsonString, AgreesWithTheLibraryAfterEachLeadOfThreeAndFourBytes) {
    for (int lead = 0xE0; lead <= 0xF7; ++lead) {
        for (int second = 0x70; second < 0xC4; ++second) {
            for (int third : {0x00, 0x22, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xE2}) {
                const std::string text{static_cast<char>(lead), static_cast<char>(second),
                                       static_cast<char>(third), '\x80', 'x'};
                ASSERT_EQ(Quoted(text), LibraryQuoted(text)) << lead << ' ' << second;
            }
        }
    }
}

TEST(JsonNumber, LaidOutAsTheLibraryDid) {
    const std::pair<double, const char*> rows[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {2.0, "2.0"},
        {158.034, "158.034"},
        {0.5, "0.5"},
        {-1.25, "-1.25"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},  // the point five places in: exponent form
        {123456789012345.0, "123456789012345.0"},
        {1234567890123456.0, "1.234567890123456e+15"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, written] : rows) {
        EXPECT_EQ(Number(value), written);
        EXPECT_EQ(Number(value), json(value).dump()) << written;
    }
    EXPECT_EQ(Number(1.0 / 0.0), "null");
}

// The decimal texts of an answer take a short way to their JSON number: the same text as the
// double nearest them gets, for every decimal of three and four places in a wide range, and for
// the edges of that way (significant digits, places before the point, small values).
TEST(JsonDecimal, WritesWhatTheNearestDoubleGets) {
    const auto by_double = [](const std::string& decimal) {
        std::string out;
        AppendJsonNumber(out, std::strtod(decimal.c_str(), nullptr));
        return out;
    };
    std::vector<std::string> decimals = {"0.000",
                                         "-0.000",
                                         "2.000",
                                         "-1.500",
                                         "0.0001",
                                         "0.00001",
                                         "0.000010",
                                         "123456789012345.000",
                                         "1234567890123456.000",
                                         "99999999999999.9",
                                         "9999999999999.99",
                                         "999999999999999.9",
                                         "0.123456789012345",
                                         "0.1234567890123456",
                                         "1008000000000000000.000",
                                         "100",
                                         "-7",
                                         "18.015",
                                         "256.480",
                                         "0.5",
                                         "158.0340"};
    for (long n = -20000; n <= 20000; ++n) {
        for (const long scale : {1000L, 10000L}) {
            const long whole = (n < 0 ? -n : n) / scale;
            const long part = (n < 0 ? -n : n) % scale;
            std::string text = (n < 0 ? "-" : "") + std::to_string(whole) + ".";
            const std::string digits = std::to_string(part);
            text += std::string((scale == 1000 ? 3 : 4) - digits.size(), '0') + digits;
            decimals.push_back(text);
            decimals.push_back(std::to_string(whole * 7919 + 3) + text.substr(text.find('.')));
        }
    }
    std::size_t short_way = 0;
    for (const std::string& decimal : decimals) {
        std::string out;
        if (AppendJsonDecimal(out, decimal)) {
            ++short_way;
            EXPECT_EQ(out, by_double(decimal)) << decimal;
        } else {
            EXPECT_TRUE(out.empty()) << decimal;
        }
        std::string written;
        JsonWriter(written).Decimal(decimal);
        EXPECT_EQ(written, by_double(decimal)) << decimal;
    }
    // Only the texts at the edges go the long way.
    EXPECT_GE(short_way, decimals.size() - 6);
    for (const char* refused : {"", "-", "1.", ".5", "1e5", "01.5", "1.5.0", "abc"}) {
        std::string out;
        EXPECT_FALSE(AppendJsonDecimal(out, refused)) << refused;
    }
}

TEST(JsonWriter, PutsCommasBetweenValuesAndKeys) {
    std::string out;
    JsonWriter writer(out);
    writer.BeginObject();
    writer.Key("a").BeginArray();
    writer.Integer(-3);
    writer.BeginObject();
    writer.EndObject();
    writer.BeginArray();
    writer.EndArray();
    writer.Bool(true);
    writer.Null();
    writer.EndArray();
    writer.Key("b").String("x");
    writer.Key("c").Number(1.5);
    writer.EndObject();
    EXPECT_EQ(out, R"({"a":[-3,{},[],true,null],"b":"x","c":1.5})");
}

// A request of the JSON API as the service works it, with a budget of `budget`: one too short
// for anything is spent before the work starts, so that only the explanation finds it spent.
JsonAnswer Answer(const std::string& reaction, Explaining explaining,
                  const std::vector<std::string>& given = {},
                  WorkBudget::Nanoseconds budget = std::chrono::seconds(10)) {
    // Checked when typed, as the JSON API asks: the heat belongs to the typed coefficients.
    BalanceRequest request(reaction, OtherWays::kFind, {}, explaining, Checking::kWhenTyped);
    WorkBudget work(budget);
    const BudgetSlice slice(work);
    const auto start = ThreadProcessorTime();
    while (budget < std::chrono::microseconds(5) &&
           ThreadProcessorTime() - start < std::chrono::microseconds(5)) {
    }
    request.Work(work);
    return BalanceJson(request.outcome(), given);
}

// Read with the library and written again: the same bytes only where every object's keys come
// in byte order and every string and number is written as the library writes it.
void ExpectAsTheLibraryWrites(const std::string& body) {
    const json read = json::parse(body);
    EXPECT_EQ(read.dump(-1, ' ', false, json::error_handler_t::replace), body);
}

struct Asked {
    const char* reaction;
    std::vector<std::string> given;
    unsigned status;
    const char* shows;  // a piece of the answer that proves its shape
    bool shown_when_explained = false;
};

TEST(JsonWriter, WholeAnswersHaveTheirKeysInByteOrder) {
    const Asked rows[] = {
        {"KMnO4+HCl=KCl+MnCl2+Cl2+H2O", {}, 200, R"("oxidizing_agents":["KMnO4"])", true},
        {"NH4NO3=N2O+H2O", {}, 200, "oxidation_states_by_group", true},  // groups, intramolecular
        {"Fe3O4+H2=Fe+H2O", {}, 200, R"("Fe":"+8/3")", true},
        {"MnO4{-}+Fe{2+}+H{+}=Mn{2+}+Fe{3+}+H2O", {}, 200, R"("medium":"acid")", true},
        {"MnO4{-}+SO3{2-}+H2O=MnO2+SO4{2-}+OH{-}", {}, 200, R"("medium":"base")", true},
        {"Ca3(PO4)2+H2SO4+H2O=CaSO4*2H2O+H3PO4", {}, 200, R"("redox":null)", true},
        {"H2+O2=H2O", {"H2:4g", "O2:16g"}, 200, R"("limiting":"O2")"},  // excess of H2
        {"KMnO4+HCl=KCl+MnCl2+Cl2+H2O", {"KMnO4:0.2mol"}, 200, R"("given":["KMnO4:0.2mol"])"},
        {"C+O2=CO+CO2", {}, 200, R"("other":{"coefficients":)"},
        {"H2+O2=H2O", {"Xe:1g"}, 400, R"("code":"bad-request")"},
        {"H2+O2=H20", {}, 422, R"("corrected":)"},
        {"H2+Q2=H2O", {}, 422, R"("position":)"},
        {"NaCl=Na+Cl2\"\x01", {}, 422, R"("error":)"},
        {"2H2+O2=t°=2H2O+572 кДж", {}, 200, R"("conditions":["t°"])"},
        {"Cu+2H2SO4(конц.)=CuSO4+SO2↑+2H2O", {}, 200, R"x("formula":"H2SO4","marks":"(конц.)")x"},
        {"H2+1/2O2=H2O+286 кДж", {}, 200, R"("heat":{"equation":"2H2+O2=2H2O","for":"answer")"},
        {"H2+H2+O2+Ar=H2O+Ar", {}, 200, R"("reduced":{"merged":["H2"],"removed":["Ar"]})"},
        {"KMnO4+HCl=KCl+MnCl2+Cl2", {}, 422, R"("completions":[{"equation":)"},
    };
    for (const Asked& row : rows) {
        for (const Explaining explaining : {Explaining::kLeaveOut, Explaining::kWanted}) {
            SCOPED_TRACE(row.reaction);
            const JsonAnswer answer = Answer(row.reaction, explaining, row.given);
            EXPECT_EQ(answer.status, row.status) << answer.body;
            ExpectAsTheLibraryWrites(answer.body);
            const bool shown = !row.shown_when_explained || explaining == Explaining::kWanted;
            EXPECT_EQ(answer.body.find(row.shows) != std::string::npos, shown) << answer.body;
        }
    }
}

TEST(JsonWriter, OutOfTimeBusyAndNotAllowedHaveTheirKeysInByteOrder) {
    const JsonAnswer late =
        Answer("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", Explaining::kWanted, {}, std::chrono::nanoseconds(1));
    ASSERT_EQ(late.status, 200u) << late.body;
    EXPECT_NE(late.body.find(R"("verdict":"out-of-time")"), std::string::npos) << late.body;
    ExpectAsTheLibraryWrites(late.body);
    ExpectAsTheLibraryWrites(BusyJson());
    ExpectAsTheLibraryWrites(NotAllowedJson());
}

}  // namespace
}  // namespace zentavir::balancer
