#include "client/encode_reaction.h"

#include <gtest/gtest.h>

#include <string>

#include "client/service_addresses.h"

namespace zentavir {
namespace {

struct Encoding {
    std::string reaction;
    std::string query;
};

class EncodeReactionTest : public testing::TestWithParam<Encoding> {};

TEST_P(EncodeReactionTest, WritesTheQueryValue) {
    EXPECT_EQ(EncodeReaction(GetParam().reaction), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncodeReactionTest,
    testing::Values(
        // The signs carry form-encoded spaces on both sides; spaces typed are dropped.
        Encoding{"K4Fe(CN)6 + H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO",
                 "K4Fe%28CN%296+%2B+H2SO4+%2B+H2O+%3D+K2SO4+%2B+FeSO4+%2B+%28NH4%292SO4+%2B+CO"},
        Encoding{"", ""}, Encoding{"   ", ""},
        Encoding{"Aa-Zz_09.~", "Aa-Zz_09.~"},  // unreserved: as they are
        Encoding{"Fe+3 + e- = Fe+2", "Fe+%2B+3+%2B+e-+%3D+Fe+%2B+2"},
        Encoding{"[Cu(NH3)4]SO4", "%5BCu%28NH3%294%5DSO4"},
        // Bytes that would change the request if sent raw.
        Encoding{"H2#O", "H2%23O"},               // would start a fragment
        Encoding{"H2&x=1", "H2%26x+%3D+1"},       // would add a parameter
        Encoding{"H2\\..\\O", "H2%5C..%5CO"},     // would become a path
        Encoding{"H2\r\nX: y", "H2%0D%0AX%3Ay"},  // would split the request
        Encoding{"H2\tO", "H2%09O"},              // tabs stay, escaped
        Encoding{"a%b/c?d", "a%25b%2Fc%3Fd"}, Encoding{"\"<'>`", "%22%3C%27%3E%60"},
        // Windows-1251 bytes: "Пример" and the byte 0xFF.
        Encoding{"\xCF\xF0\xE8\xEC\xE5\xF0 \xFF", "%CF%F0%E8%EC%E5%F0%FF"},
        Encoding{std::string("a\0b", 3), "a%00b"}));

TEST(ServiceAddresses, PutTheHostInFrontOfThePath) {
    EXPECT_EQ(BalanceAddress("127.0.0.1:8731", "H2+%2B+O2"),
              "http://127.0.0.1:8731/balance.php?reaction=H2+%2B+O2");
    EXPECT_EQ(BalanceAddress("example.org", ""), "http://example.org/balance.php?reaction=");
    EXPECT_EQ(HomeAddress("example.org"), "http://example.org/");
}

}  // namespace
}  // namespace zentavir
