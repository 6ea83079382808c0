// Boxes with buttons: what the handler is shown and the answer given back;
// the host's boxes: the player's answer, asked for on any thread and shown
// on the main thread, and the safe answer where no box can be shown.

#include "platform/host/Host.h"
#include "platform/window/MessageBox.h"
#include "tests/support/ScreenBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace platform;

class Boxes : public ::testing::Test {
protected:
    Boxes()
    {
        mOldHandler = SetMessageBoxHandler([this](const MessageBoxRequest& r) { shown.push_back(r); });
        mOldAnswerer = SetMessageBoxAnswerer(nullptr);
    }
    ~Boxes() override
    {
        SetMessageBoxHandler(mOldHandler);
        SetMessageBoxAnswerer(mOldAnswerer);
    }
    std::vector<MessageBoxRequest> shown;

private:
    MessageBoxHandler mOldHandler;
    MessageBoxAnswerer mOldAnswerer;
};

TEST_F(Boxes, WithoutAnAnswererTheSafeButtonIsChosen)
{
    struct Case {
        uint32_t flags;
        uint32_t buttons;
        MessageBoxIcon icon;
        int answer;
    };
    const Case cases[] = {
        {mb::kOk, mb::kOk, MessageBoxIcon::None, mb::kIdOk},
        {mb::kOkCancel | mb::kIconWarning, mb::kOkCancel, MessageBoxIcon::Warning, mb::kIdCancel},
        {mb::kYesNo | mb::kIconQuestion, mb::kYesNo, MessageBoxIcon::Information, mb::kIdNo},
        {mb::kRetryCancel | mb::kIconError, mb::kRetryCancel, MessageBoxIcon::Error, mb::kIdCancel},
        {3 | mb::kIconInformation, mb::kOk, MessageBoxIcon::Information, mb::kIdOk}, // an unknown set shows OK
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(AskMessageBox("text", "caption", c.flags), c.answer) << c.flags;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "text");
        EXPECT_EQ(shown[0].caption, "caption");
        EXPECT_EQ(shown[0].buttons, c.buttons) << c.flags;
        EXPECT_EQ(shown[0].icon, c.icon) << c.flags;
    }
}

TEST_F(Boxes, TheAnswererChoosesAfterTheBoxIsShown)
{
    std::vector<uint32_t> asked;
    SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
        asked.push_back(r.buttons);
        EXPECT_EQ(shown.size(), 1u);
        return mb::kIdYes;
    });
    EXPECT_EQ(AskMessageBox("Keep?", "Q", mb::kYesNo), mb::kIdYes);
    EXPECT_EQ(asked, (std::vector<uint32_t>{mb::kYesNo}));

    // A plain box is no question.
    ShowMessageBox("x", "y", MessageBoxIcon::Error);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(shown.back().buttons, mb::kOk);
}

// --- The host's boxes ---------------------------------------------------------

using testsupport::BoxHost;

// A box asked for on the test's thread (the main thread of its host) or on
// a worker, with neither a test handler nor an answerer.
class HostBoxes : public ::testing::Test {
protected:
    HostBoxes() : mHost(std::make_unique<BoxHost>()), mPrevious(CurrentHost()) { SetCurrentHost(mHost.get()); }
    ~HostBoxes() override { SetCurrentHost(mPrevious); }

    testsupport::ScreenBoxes mScreen;
    std::unique_ptr<BoxHost> mHost;

private:
    Host* mPrevious;
};

// A worker that asks for a box and keeps the answer; joined when it goes.
class Asker {
public:
    explicit Asker(uint32_t flags)
        : mThread([this, flags] {
              answer = AskMessageBox("Load again?", "Fonts", flags);
              done = true;
          })
    {
    }
    ~Asker() { mThread.join(); }
    std::atomic<bool> done{false};
    std::atomic<int> answer{0};

private:
    std::thread mThread;
};

// Waits until the worker's request woke the main thread, or the worker
// answered itself without one; true for the wake.
bool WaitForWake(const BoxHost& host, const Asker& asker)
{
    while (host.Wakes() == 0 && !asker.done)
        std::this_thread::yield();
    return host.Wakes() > 0;
}

TEST_F(HostBoxes, TheHostShowsTheBoxAndGivesThePlayersButtonOrTheSafeOneWhereItShowsNone)
{
    struct Case {
        uint32_t flags;
        std::optional<int> player; // nullopt: no box could be shown
        int answer;
    };
    const Case cases[] = {
        {mb::kOk | mb::kIconError, mb::kIdOk, mb::kIdOk},
        {mb::kOkCancel, mb::kIdOk, mb::kIdOk},
        {mb::kYesNo | mb::kIconQuestion, mb::kIdYes, mb::kIdYes},
        {mb::kRetryCancel, mb::kIdRetry, mb::kIdRetry},
        {mb::kOk, std::nullopt, mb::kIdOk},
        {mb::kOkCancel, std::nullopt, mb::kIdCancel},
        {mb::kYesNo, std::nullopt, mb::kIdNo},
        {mb::kRetryCancel | mb::kIconWarning, std::nullopt, mb::kIdCancel},
    };
    for (const Case& c : cases) {
        mHost = std::make_unique<BoxHost>();
        SetCurrentHost(mHost.get());
        mHost->answer = [&](const MessageBoxRequest&) { return c.player; };
        testing::internal::CaptureStderr();
        EXPECT_EQ(AskMessageBox("Caf\xE9 closed", "Note", c.flags), c.answer) << c.flags;
        // The line stays on standard error, shown or not.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Note] Caf\xE9 closed\n");
        const std::vector<BoxHost::Shown> shown = mHost->ShownBoxes();
        ASSERT_EQ(shown.size(), 1u) << c.flags;
        EXPECT_EQ(shown[0].thread, std::this_thread::get_id());
        EXPECT_EQ(shown[0].request.text, "Caf\xE9 closed");
        EXPECT_EQ(shown[0].request.caption, "Note");
    }
    // A plain box is shown as well.
    ShowMessageBox("Damaged", "FATAL ERROR", MessageBoxIcon::Error);
    ASSERT_EQ(mHost->ShownBoxes().size(), 2u);
    EXPECT_EQ(mHost->ShownBoxes()[1].request.icon, MessageBoxIcon::Error);
}

TEST_F(HostBoxes, ATestsHandlerOrAnswererKeepsTheBoxOffTheScreen)
{
    std::vector<MessageBoxRequest> handled;
    MessageBoxHandler oldHandler = SetMessageBoxHandler([&](const MessageBoxRequest& r) { handled.push_back(r); });
    EXPECT_EQ(AskMessageBox("a", "b", mb::kYesNo), mb::kIdNo);
    ShowMessageBox("c", "d", MessageBoxIcon::None);
    SetMessageBoxHandler(oldHandler);
    EXPECT_EQ(handled.size(), 2u);

    MessageBoxAnswerer oldAnswerer = SetMessageBoxAnswerer([](const MessageBoxRequest&) { return mb::kIdRetry; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskMessageBox("e", "f", mb::kRetryCancel), mb::kIdRetry);
    testing::internal::GetCapturedStderr();
    SetMessageBoxAnswerer(oldAnswerer);
    EXPECT_TRUE(mHost->ShownBoxes().empty());

    // Without either, the host shows it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskMessageBox("g", "h", mb::kRetryCancel), mb::kIdRetry);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mHost->ShownBoxes().size(), 1u);
}

// The main thread services the boxes when it pumps its events, or where it
// waits for another thread (ServiceMessageBoxRequests).
TEST_F(HostBoxes, ABoxAskedForOnAnotherThreadIsShownOnTheMainThreadAndItsAnswerGoesBack)
{
    const std::function<void()> services[] = {[&] { mHost->PumpNativeEvents(); }, [] { ServiceMessageBoxRequests(); }};
    for (size_t i = 0; i < std::size(services); ++i) {
        mHost = std::make_unique<BoxHost>();
        SetCurrentHost(mHost.get());
        testing::internal::CaptureStderr();
        {
            Asker asker(mb::kYesNo | mb::kIconQuestion);
            ASSERT_TRUE(WaitForWake(*mHost, asker)) << i << ": answered without the main thread";
            EXPECT_TRUE(mHost->ShownBoxes().empty());
            EXPECT_FALSE(asker.done);
            while (!asker.done)
                services[i]();
            EXPECT_EQ(asker.answer, mb::kIdYes) << i;
        }
        testing::internal::GetCapturedStderr();
        const std::vector<BoxHost::Shown> shown = mHost->ShownBoxes();
        ASSERT_EQ(shown.size(), 1u) << i;
        EXPECT_EQ(shown[0].thread, std::this_thread::get_id()) << i;
        EXPECT_EQ(shown[0].request.caption, "Fonts");
        EXPECT_EQ(shown[0].request.buttons, mb::kYesNo);
    }
}

TEST_F(HostBoxes, ABoxWaitingWhenTheHostGoesGetsTheSafeAnswerAndIsNeverShown)
{
    testing::internal::CaptureStderr();
    {
        Asker asker(mb::kOkCancel);
        ASSERT_TRUE(WaitForWake(*mHost, asker)) << "answered without the main thread";
        // The main thread ends without pumping again.
        mHost.reset();
        while (!asker.done)
            std::this_thread::yield();
        EXPECT_EQ(asker.answer, mb::kIdCancel);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Fonts] Load again?"), std::string::npos);
    // With no host at all: the safe answer at once.
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskMessageBox("x", "y", mb::kYesNo), mb::kIdNo);
    testing::internal::GetCapturedStderr();
}

} // namespace
