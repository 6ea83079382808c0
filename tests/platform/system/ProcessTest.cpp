/*
 * Tests the state a process has once: its command line, current folder, thread ids and way of
 * exiting. Most exit tests install a handler that throws ExitCalled, which carries control out of
 * ExitProcess and back into the test; the last one lets child processes really end. Hook and
 * handler outlive the test that sets them, so the exit fixture clears both.
 */
#include "platform/system/Process.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(ProcessCommandLine, RebuiltFromArgumentsWithQuotesWhereNeeded)
{
    struct Case {
        std::vector<const char*> argv;
        const char* expected;
    };
    // An argument that is empty or holds a space is quoted as a whole: "-demofile=/a b" gets its
    // quotes around the option too, not just the value. A tab alone brings no quotes.
    const Case cases[] = {
        {{"/opt/game/mahjong", "-play"}, "/opt/game/mahjong -play"},
        {{"/opt/my game/mahjong", "-record"}, "\"/opt/my game/mahjong\" -record"},
        {{"game", "", "-record"}, "game \"\" -record"},
        {{"game", "-demofile=/a b", "-record"}, "game \"-demofile=/a b\" -record"},
        {{"game", "-changedir=/x", "a\tb"}, "game -changedir=/x a\tb"},
        {{"game"}, "game"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        platform::SetCommandLineArgs(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(platform::CommandLine(), c.expected);
    }
    // A null array is allowed with a count of 0, and clears the line set before.
    platform::SetCommandLineArgs(0, nullptr);
    EXPECT_EQ(platform::CommandLine(), "");
}

TEST(ProcessFolder, SetCurrentFolderResolvesLikeEveryPath)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "Data/Levels");
    // Declared after dir, so it is destroyed first and the old folder is back before dir goes.
    testsupport::ScopedChdir restore(dir.Path());

    EXPECT_TRUE(platform::SetCurrentFolder("data\\LEVELS"));
    EXPECT_EQ(platform::CurrentFolder(), fs::canonical(dir / "Data/Levels").string());
    EXPECT_TRUE(platform::SetCurrentFolder(dir.Path()));
    EXPECT_EQ(platform::CurrentFolder(), fs::canonical(dir.Path()).string());

    testsupport::WriteFile(dir / "file.txt", "x");
    // A missing folder, a plain file and an empty path all fail, and the current folder must stay
    // as it was.
    EXPECT_FALSE(platform::SetCurrentFolder("missing"));
    EXPECT_FALSE(platform::SetCurrentFolder("file.txt"));
    EXPECT_FALSE(platform::SetCurrentFolder(""));
    EXPECT_EQ(platform::CurrentFolder(), fs::canonical(dir.Path()).string());
}

TEST(ProcessThreads, IdsAreNonZeroStablePerThreadAndDistinct)
{
    const uint32_t main = platform::CurrentThreadId();
    EXPECT_NE(main, 0u);
    EXPECT_EQ(platform::CurrentThreadId(), main);
    std::set<uint32_t> ids{main};
    std::vector<std::thread> threads;
    std::vector<uint32_t> seen(4);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            platform::SetCurrentThreadPriority(platform::ThreadPriority::Highest);
            platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
            seen[i] = platform::CurrentThreadId();
        });
    for (std::thread& t : threads)
        t.join();
    for (uint32_t id : seen) {
        EXPECT_NE(id, 0u);
        ids.insert(id);
    }
    // The set drops duplicates, so 1 + 4 = 5 entries mean that all ids differ. A thread may end
    // before the next one starts, so an id must not be reused after its thread has ended.
    EXPECT_EQ(ids.size(), 1 + seen.size());
}

struct ExitCalled {
    int code;
};

// Replaces the hook and handler for one test and restores the defaults.
class ProcessExit : public ::testing::Test {
protected:
    ~ProcessExit() override
    {
        platform::SetExitHook(nullptr);
        platform::SetExitHandler(nullptr);
    }
};

TEST_F(ProcessExit, HookRunsFirstThenHandlerWithTheCode)
{
    std::vector<std::string> order;
    platform::SetExitHook([&order] { order.push_back("hook"); });
    platform::ExitHandler previous = platform::SetExitHandler([&order](int code) {
        order.push_back("handler " + std::to_string(code));
        throw ExitCalled{code};
    });
    // With no handler installed before, the one handed back is empty.
    EXPECT_FALSE(previous);

    for (int code : {0, 3}) {
        try {
            platform::ExitProcess(code);
            ADD_FAILURE() << "ExitProcess returned";
        } catch (const ExitCalled& e) {
            EXPECT_EQ(e.code, code);
        }
    }
    // One hook serves both exits: running it does not remove it.
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "handler 0", "hook", "handler 3"}));
    EXPECT_TRUE(platform::SetExitHandler(nullptr)); // hands back the one it replaces
}

TEST_F(ProcessExit, ExitFromInsideTheHookDoesNotRunItAgain)
{
    int hookRuns = 0;
    platform::SetExitHook([&hookRuns] {
        // The inner call finds the hook already running and goes straight to the handler. Its
        // exception leaves through the hook and the outer call, so code 7 arrives and 1 is not
        // reported.
        ++hookRuns;
        platform::ExitProcess(7);
    });
    platform::SetExitHandler([](int code) { throw ExitCalled{code}; });
    try {
        platform::ExitProcess(1);
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(hookRuns, 1);

    // The hook runs again on a later exit.
    try {
        platform::ExitProcess(1);
    } catch (const ExitCalled&) {
    }
    // Going from 1 to 2 shows that the hook counts as finished even when an exception ended it.
    EXPECT_EQ(hookRuns, 2);
}

TEST_F(ProcessExit, EndsTheProcessWithTheCode)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The statement runs in a child process, so the hook set there does not touch this one. Both
    // the exit code and the text on standard error must match.
    EXPECT_EXIT(
        {
            platform::SetExitHook([] { std::fputs("hook ran\n", stderr); });
            platform::ExitProcess(5);
        },
        ::testing::ExitedWithCode(5), "hook ran");
    // A handler that returns does not keep the process alive.
    EXPECT_EXIT(
        {
            platform::SetExitHandler([](int) { std::fputs("handler ran\n", stderr); });
            platform::ExitProcess(6);
        },
        ::testing::ExitedWithCode(6), "handler ran");
}

} // namespace
