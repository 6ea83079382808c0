// The SDL host's boxes: a request laid out as SDL's box (buttons and the keys
// that choose them, the icon, UTF-8 texts), the answer of a box closed
// without a button, SDL showing none where no display can be reached, and
// the box's own process ending when its display goes.

#include "platform/host/SdlMessageBox.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace platform;

constexpr uint32_t kSdlEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
constexpr uint32_t kSdlEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

TEST(SdlMessageBox, EachButtonSetIsLaidOutWithEnterOnTheFirstAndEscapeOnTheSafeOne)
{
    struct Expected {
        int id;
        const char* text;
        uint32_t flags;
    };
    struct Case {
        uint32_t buttons;
        std::vector<Expected> laidOut;
    };
    const Case cases[] = {
        {mb::kOk, {{mb::kIdOk, "OK", kSdlEnter | kSdlEscape}}},
        {mb::kOkCancel, {{mb::kIdOk, "OK", kSdlEnter}, {mb::kIdCancel, "Cancel", kSdlEscape}}},
        {mb::kYesNo, {{mb::kIdYes, "Yes", kSdlEnter}, {mb::kIdNo, "No", kSdlEscape}}},
        {mb::kRetryCancel, {{mb::kIdRetry, "Retry", kSdlEnter}, {mb::kIdCancel, "Cancel", kSdlEscape}}},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request;
        request.buttons = c.buttons;
        const SdlBoxLayout box = LayOutSdlMessageBox(request);
        ASSERT_EQ(box.buttons.size(), c.laidOut.size()) << c.buttons;
        for (size_t i = 0; i < box.buttons.size(); ++i) {
            EXPECT_EQ(box.buttons[i].id, c.laidOut[i].id) << c.buttons << " #" << i;
            EXPECT_EQ(box.buttons[i].text, c.laidOut[i].text) << c.buttons << " #" << i;
            EXPECT_EQ(box.buttons[i].flags, c.laidOut[i].flags) << c.buttons << " #" << i;
        }
        // Escape answers what a box that could not be shown answers.
        for (const SdlBoxButton& button : box.buttons) {
            if (button.flags & kSdlEscape) {
                EXPECT_EQ(button.id, SafeMessageBoxAnswer(c.buttons)) << c.buttons;
            }
        }
        // Left to right in the order given, whatever SDL's default.
        EXPECT_TRUE(box.flags & SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT) << c.buttons;
    }
}

TEST(SdlMessageBox, TheIconIsSdlsOwnAndAQuestionShowsAsInformation)
{
    struct Case {
        uint32_t flags;
        uint32_t sdlIcon;
    };
    const Case cases[] = {
        {mb::kOk, 0},
        {mb::kIconError, SDL_MESSAGEBOX_ERROR},
        {mb::kIconWarning, SDL_MESSAGEBOX_WARNING},
        {mb::kIconInformation, SDL_MESSAGEBOX_INFORMATION},
        {mb::kIconQuestion | mb::kYesNo, SDL_MESSAGEBOX_INFORMATION},
    };
    constexpr uint32_t kIcons = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_INFORMATION;
    for (const Case& c : cases) {
        // Through the request the box stand-in makes of the flags.
        MessageBoxRequest seen;
        MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) { seen = r; });
        AskMessageBox("t", "c", c.flags);
        SetMessageBoxHandler(old);
        EXPECT_EQ(LayOutSdlMessageBox(seen).flags & kIcons, c.sdlIcon) << c.flags;
    }
}

TEST(SdlMessageBox, TheLatin1TextsBecomeUtf8WithTheirLineBreaksAsLineFeeds)
{
    MessageBoxRequest request;
    request.caption = "Fehler \xC4rger";
    request.text = "Caf\xE9 \xFF\r\nzweite\rdritte\nvierte\x7F";
    const SdlBoxLayout box = LayOutSdlMessageBox(request);
    EXPECT_EQ(box.title, "Fehler \xC3\x84rger");
    EXPECT_EQ(box.message, "Caf\xC3\xA9 \xC3\xBF\nzweite\ndritte\nvierte\x7F");
    EXPECT_EQ(Latin1ToUtf8Lines("\r\r\n\n"), "\n\n\n");
}

TEST(SdlMessageBox, ABoxClosedWithoutAButtonAnswersItsSafeButton)
{
    struct Case {
        uint32_t buttons;
        int chosen;
        int answer;
    };
    const Case cases[] = {
        {mb::kOkCancel, mb::kIdOk, mb::kIdOk},
        {mb::kOkCancel, -1, mb::kIdCancel},
        {mb::kYesNo, mb::kIdYes, mb::kIdYes},
        {mb::kYesNo, -1, mb::kIdNo},
        {mb::kYesNo, mb::kIdOk, mb::kIdNo}, // not a button of the box
        {mb::kRetryCancel, -1, mb::kIdCancel},
        {mb::kOk, -1, mb::kIdOk},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request;
        request.buttons = c.buttons;
        EXPECT_EQ(AnswerOfSdlBox(LayOutSdlMessageBox(request), c.chosen, c.buttons), c.answer)
            << c.buttons << " " << c.chosen;
    }
}

TEST(SdlMessageBox, WhereNoDisplayCanBeReachedNoBoxIsShown)
{
    testsupport::ScopedEnv display("DISPLAY", "");
    testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    // SDL keeps the X library it loaded to try.
    testsupport::LeakCheckPause pause;
    MessageBoxRequest request{"Damaged", "FATAL ERROR", MessageBoxIcon::Error, mb::kOk};
    EXPECT_EQ(ShowSdlMessageBox(nullptr, request), std::nullopt);
}

// Held by a waiting thread while the box shows: a fork of this process that
// exits runs its destructor, which waits for a waiter the fork does not have.
std::mutex gHeldLock;
std::condition_variable gHeld;

// The processes this one started (SDL's box runs in one of them).
std::vector<pid_t> OwnChildren()
{
    std::vector<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream list(testsupport::ReadFile(task.path().string() + "/children"));
        for (pid_t pid = 0; list >> pid;)
            children.push_back(pid);
    }
    return children;
}

TEST(SdlMessageBox, TheBoxsOwnProcessEndsWhenItsDisplayGoesAndNoBoxIsAnswered)
{
    if (!testsupport::ToolInstalled("xwininfo"))
        GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
    testsupport::TempDir dir;
    auto server = std::make_unique<testsupport::XServer>(dir);
    ASSERT_FALSE(server->Display().empty()) << testsupport::kNoXServer << "\n" << server->Log();
    testsupport::ScopedEnv display("DISPLAY", server->Display());
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    testsupport::LeakCheckPause pause;

    // SDL forks for the box as soon as it is asked, and the address
    // sanitizer's allocator does not hold its locks across a fork: a thread
    // of this process inside malloc at that moment leaves the box's process
    // waiting for ever on a lock nobody will free. So everything the other
    // threads need is made, and the waiter is waiting, before the box is
    // asked for; then this thread polls without allocating.
    const std::string find = "DISPLAY=" + testsupport::ShellQuote(server->Display()) +
                             " xwininfo -root -children 2>/dev/null | grep -q KorvoBoxDisplayGoes";
    std::atomic<bool> done{false};
    const std::function<bool()> shownOrDone = [&] { return std::system(find.c_str()) == 0 || done; };
    const std::function<bool()> isDone = [&] { return done.load(); };

    bool released = false;
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(gHeldLock);
        waiting = true;
        gHeld.wait(lock, [&] { return released; });
    });
    // The waiter lets go of the lock only inside its wait.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return waiting.load(); }));
    { std::lock_guard<std::mutex> inWait(gHeldLock); }

    std::optional<int> answer = mb::kIdOk;
    std::thread asker([&] {
        // SDL keeps its error text for this thread when it ends (the pause
        // is the thread's own).
        testsupport::LeakCheckPause threadsPause;
        MessageBoxRequest request{"Damaged", "KorvoBoxDisplayGoes", MessageBoxIcon::Error, mb::kOk};
        answer = ShowSdlMessageBox(nullptr, request);
        done = true;
    });
    const bool shown = testsupport::WaitUntil(shownOrDone);
    EXPECT_TRUE(shown && !done) << testsupport::kNoXServer << " or no X core fonts (xfonts-base)";

    server.reset();
    EXPECT_TRUE(testsupport::WaitUntil(isDone)) << "the box's process waits for ever";
    if (!done)
        for (pid_t child : OwnChildren())
            kill(child, SIGKILL);
    asker.join();
    EXPECT_EQ(answer, std::nullopt);
    {
        std::lock_guard<std::mutex> lock(gHeldLock);
        released = true;
    }
    gHeld.notify_all();
    waiter.join();
}

} // namespace
