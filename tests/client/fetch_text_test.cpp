/*
 * Fetches three scripted loopback replies in order through one client, checking that UTF-8 bodies
 * come back as Windows-1251, that a character this encoding lacks becomes a question mark, and
 * that a malformed sequence empties the whole text.
 */
#include "client/fetch_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/loopback/loopback_server.h"

namespace zentavir {
namespace {

using loopback::Reply;

TEST(FetchText, DecodesTheBodyToWindows1251) {
    loopback::Server server;
    server.Script(Reply::Ok("Уравнение: 2H2+O2 → 2H2O"));
    server.Script(Reply::Ok("Balanced equation \xD0 balanced big"));  // cut-off sequence
    server.Script(Reply::Ok(""));
    HttpClient client;

    EXPECT_EQ(FetchText(client, server.Address("/")),
              "\xD3\xF0\xE0\xE2\xED\xE5\xED\xE8\xE5: 2H2+O2 ? 2H2O");
    EXPECT_EQ(FetchText(client, server.Address("/")), "") << "not UTF-8: the whole text is empty";
    EXPECT_EQ(FetchText(client, server.Address("/")), "");
}

}  // namespace
}  // namespace zentavir
