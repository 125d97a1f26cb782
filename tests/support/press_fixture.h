#pragma once

#include <gtest/gtest.h>

#include <string>

#include "client/http_client.h"
#include "command/balance_command.h"
#include "tests/loopback/loopback_server.h"
#include "tests/support/recording_box.h"

namespace zentavir::support {

/// One press of the balance command against two loopback servers, a home site and a balancing
/// service, each answering what the test scripts, with boxes that remember what they were given.
class PressFixture : public testing::Test {
  protected:
    static constexpr const char* kSample = "sample line";
    static constexpr const char* kWait = "Wait...";

    explicit PressFixture(HttpClientSettings settings = {}) : IdHTTP1(settings) {}

    /// One press with the two servers as the hosts.
    CheckedAnswer Press() {
        return RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1,
                                 ServiceHosts{.balance = balance.Host(), .home = home.Host()});
    }

    loopback::Server home;
    loopback::Server balance;
    RecordingBox Edit1{"H2 + O2 = H2O"};
    RecordingBox Memo1{kSample};
    RecordingBox Memo2{kWait};
    HttpClient IdHTTP1;
};

}  // namespace zentavir::support
