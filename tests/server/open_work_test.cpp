// What a stopping service still owes: requests not answered, connections without a first
// request, and sockets handed to the HTTP library that it has not opened yet.
#include "server/open_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zentavir::balancer {
namespace {

TEST(OpenWork, OwesRequestsAndConnectionsThatHaveNotAskedYet) {
    OpenWork work;
    EXPECT_EQ(work.Owed(), 0u);
    work.ConnectionOpened(7);
    EXPECT_EQ(work.Owed(), 1u) << "a client that has just connected is sending a request";
    work.RequestStarted();
    work.FirstRequestArrived();
    EXPECT_EQ(work.Owed(), 1u) << "the request itself now";
    work.RequestEnded();
    EXPECT_EQ(work.Owed(), 0u) << "idle between requests: owed nothing";
    work.ConnectionOpened(8);
    work.ConnectionClosed(false);  // 8 never asked
    work.ConnectionClosed(true);   // 7 did
    EXPECT_EQ(work.Owed(), 0u);
}

TEST(OpenWork, OwesASocketHandedOverUntilItIsOpenedOrRefused) {
    OpenWork work;
    work.ConnectionHandedOver(9);
    work.ConnectionHandedOver(10);
    EXPECT_EQ(work.Owed(), 2u) << "not opened yet, but owed";
    work.ConnectionOpened(9);
    EXPECT_EQ(work.Owed(), 2u) << "9 is a new connection now, 10 still handed over";
    work.ConnectionRefused(10);
    EXPECT_EQ(work.Owed(), 1u);
    work.ConnectionOpened(11);  // not handed over: changes only what is new
    EXPECT_EQ(work.Owed(), 2u);
    work.ConnectionClosed(false);
    work.ConnectionClosed(false);
    EXPECT_EQ(work.Owed(), 0u);
}

TEST(OpenWork, WaitsUntilSettledOrTheDeadline) {
    OpenWork work;
    const auto now = std::chrono::steady_clock::now;
    EXPECT_TRUE(work.WaitUntilSettled(now()));
    work.RequestStarted();
    EXPECT_FALSE(work.WaitUntilSettled(now() + std::chrono::milliseconds(30)));
    std::thread answer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        work.RequestEnded();
    });
    EXPECT_TRUE(work.WaitUntilSettled(now() + std::chrono::seconds(60)));
    answer.join();
}

}  // namespace
}  // namespace zentavir::balancer
