// Each client's share of the threads that take requests.
#include "server/quick_work_shares.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace zentavir::balancer {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(QuickWorkShares, OrdinaryWorkNeverCounts) {
    QuickWorkShares shares(microseconds(250), milliseconds(1), milliseconds(2));
    for (int i = 0; i < 100'000; ++i) shares.Charge("192.0.2.1", microseconds(250));
    EXPECT_TRUE(shares.MayStart("192.0.2.1"));
}

TEST(QuickWorkShares, AClientPastItsShareStartsOnThePoolAndOthersDoNot) {
    // A share that refills a microsecond a second: nothing comes back within the test.
    QuickWorkShares shares(microseconds(250), microseconds(1), milliseconds(5));
    EXPECT_TRUE(shares.MayStart("192.0.2.1"));
    for (int i = 0; i < 2; ++i) shares.Charge("192.0.2.1", milliseconds(2));
    EXPECT_TRUE(shares.MayStart("192.0.2.1")) << "1 ms of 5 is left";
    shares.Charge("192.0.2.1", milliseconds(2));
    EXPECT_FALSE(shares.MayStart("192.0.2.1"));
    EXPECT_TRUE(shares.MayStart("192.0.2.2"));
    EXPECT_TRUE(shares.MayStart("2001:db8::/64"));
}

TEST(QuickWorkShares, AShareComesBackWithTime) {
    // 1 s a second: 50 ms of waiting gives back what 2 ms of work took, and more.
    QuickWorkShares shares(microseconds(250), milliseconds(1000), milliseconds(1));
    shares.Charge("192.0.2.1", milliseconds(2));
    EXPECT_FALSE(shares.MayStart("192.0.2.1"));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_TRUE(shares.MayStart("192.0.2.1"));
}

TEST(QuickWorkShares, KeepsABoundedNumberOfClients) {
    QuickWorkShares shares(microseconds(250), microseconds(1), milliseconds(1), 4);
    for (int i = 0; i < 4; ++i) shares.Charge("192.0.2." + std::to_string(i), milliseconds(2));
    // Every bucket is empty and none can be forgotten: a fifth client goes unfollowed.
    shares.Charge("192.0.2.9", milliseconds(2));
    EXPECT_TRUE(shares.MayStart("192.0.2.9"));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(shares.MayStart("192.0.2." + std::to_string(i)));
}

}  // namespace
}  // namespace zentavir::balancer
