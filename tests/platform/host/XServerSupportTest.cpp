// What the window tests stand on. Their waits count real time, so a slow
// check cannot stretch a limit. The private X server keeps serving while
// clients come and go: a test polls it with short-lived clients (xdotool, import), and a
// program under test connects at any moment between them. Were the server
// to reset whenever its last client left, a connection arriving during the
// reset would be hung up ("x11 not available").
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;
using std::chrono::milliseconds;

// A check that takes 100 ms, such as a client started under load, against a
// limit of 300 ms polled every 50 ms: asked at most at 0, 150, 300 ms and
// once at the limit. Counting only its own sleeps, the wait would ask seven
// times and take 1 s.
TEST(WaitUntil, ALimitIsRealTimeHoweverLongTheCheckTakes)
{
    int asked = 0;
    EXPECT_FALSE(WaitUntil(
        [&] {
            ++asked;
            std::this_thread::sleep_for(milliseconds(100));
            return false;
        },
        milliseconds(300), milliseconds(50)));
    EXPECT_LE(asked, 4);
}

TEST(WaitUntil, AHeldConditionEndsTheWaitAtOnce)
{
    int asked = 0;
    EXPECT_TRUE(WaitUntil([&] { return ++asked == 3; }, milliseconds(60000), milliseconds(1)));
    EXPECT_EQ(asked, 3);
}

TEST(XServerX, EveryOneOfManyQuickClientsIsServed)
{
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();

    // Each client leaves at once, so that the server is left without any
    // client over and over while the next ones arrive: in a row, and from
    // several threads at the same time.
    constexpr int kThreads = 4;
    constexpr int kEach = 150;
    std::vector<int> refused(kThreads, 0);
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t)
        clients.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                refused[size_t(t)] += XServerAnswers(server.Display()) ? 0 : 1;
        });
    for (std::thread& client : clients)
        client.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(refused[size_t(t)], 0) << "of " << kEach << " clients of thread " << t;
}

TEST(XServerX, TwoServersAtOnceHaveDisplaysOfTheirOwn)
{
    TempDir dir;
    XServer first(dir);
    TempDir other;
    XServer second(other);
    ASSERT_FALSE(first.Display().empty()) << kNoXServer << "\n" << first.Log();
    ASSERT_FALSE(second.Display().empty()) << kNoXServer << "\n" << second.Log();
    EXPECT_NE(first.Display(), second.Display());
    EXPECT_TRUE(XServerAnswers(first.Display()));
    EXPECT_TRUE(XServerAnswers(second.Display()));
}

} // namespace
