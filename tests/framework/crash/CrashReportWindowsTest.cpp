// The crash windows, headless: what each shows and where, "Send Report" only
// with an upload host, the details with the player's text, the report and
// the choice of the demo, the progress with its status and abort, the retry
// box, and an upload to a server on the loopback address.

#include "framework/widgets/ButtonWidget.h"
#include "framework/crash/CrashReportWindows.h"
#include "framework/net/HTTPTransfer.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Clipboard.h"
#include "platform/window/SmallWindow.h"
#include "platform/window/WindowMessages.h"
#include "tests/support/AppTestSupport.h"
#include "tests/framework/crash/CrashTestServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace KorvoTest {
namespace {

using namespace Korvo;
using W = CrashReportWindows;
namespace wm = platform::wm;

// The line ends are CRLF and the text boxes and the uploaded "errortext" field are compared with
// this text byte for byte, so any step that changes line ends or trims the last one shows up as a
// failure.
const char kReport[] = "Exception: Access Violation (code 0xc0000005) at address 0040ABCD\r\n"
                       "Logical: 0001:0000ABCD\r\n\r\nStack Trace:\r\nline 1\r\nline 2\r\n";

// Opens headless windows and keeps them by title.
struct Screens {
    // These pointers do not own the windows: the unique_ptr goes to the CrashReportWindows object,
    // so an entry may be used only while that object lives. A second window with the same title
    // replaces the first entry.
    std::map<std::string, platform::HeadlessSmallWindow*> byTitle;
    // Counts every opening, including a reopened title that the map would hide.
    int opened = 0;

    // The returned function holds a pointer to this object, so a Screens must outlive the windows
    // made with it and must stay where it is. The tests declare it before the CrashReportWindows
    // for that reason.
    CrashWindowOpener Opener()
    {
        return [this](const std::string& title, int x, int y, int width, int height) {
            auto window = std::make_unique<platform::HeadlessSmallWindow>(title, x, y, width, height);
            byTitle[title] = window.get();
            ++opened;
            return std::unique_ptr<platform::SmallWindow>(std::move(window));
        };
    }
    // Gives null for a title that was never opened, which the tests use as proof that a window did
    // not come up. It looks the title up with find(), so that asking adds no empty entry to the
    // map.
    platform::HeadlessSmallWindow* operator[](const std::string& title)
    {
        auto it = byTitle.find(title);
        return it == byTitle.end() ? nullptr : it->second;
    }
};

// Fields not set here keep their defaults, and the tests that press "Send Report" count on those
// defaults leaving the button enabled once a host is given.
CrashReportRequest Request(const std::string& host = {})
{
    CrashReportRequest request;
    request.mErrorTitle = "Exception at 0023:0040ABCD";
    request.mReport = kReport;
    request.mProductName = "Mirelk";
    request.mProductVersion = "1.0";
    request.mUploadHost = host;
    return request;
}

// The widget's own position, with no parent offset added. Click() takes it as a position in the
// window, so it fits controls that sit directly in the window's area.
Rect Place(Widget* widget)
{
    return Rect(widget->mX, widget->mY, widget->mWidth, widget->mHeight);
}

// A void function because ASSERT_NE returns without a value. It leaves only this helper: after a
// null widget the calling test still goes on.
void ExpectPlace(Widget* widget, int x, int y, int width, int height)
{
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->mX, x);
    EXPECT_EQ(widget->mY, y);
    EXPECT_EQ(widget->mWidth, width);
    EXPECT_EQ(widget->mHeight, height);
}

// A click in the middle of a control, as the window would report it.
void Click(platform::HeadlessSmallWindow* window, Widget* control)
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(control, nullptr);
    const Rect r = Place(control);
    // The middle of the control: "Close Now" at 8, 268 with size 384 x 24 is hit at 200, 280. The
    // messages are posted, and the tests step the loop before they look at the result.
    const intptr_t at = platform::MakePointParam(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    window->Post(wm::kMouseMove, 0, at);
    window->Post(wm::kLButtonDown, 1, at);
    window->Post(wm::kLButtonUp, 0, at);
}

void Type(platform::HeadlessSmallWindow* window, const std::string& text)
{
    // The cast to unsigned char keeps a byte above 0x7F from being sign-extended: '\xE9' arrives
    // as 233, not as a huge value.
    for (char c : text)
        window->Post(wm::kChar, uintptr_t(static_cast<unsigned char>(c)));
}

// Steps the loop in virtual time until it ends or the condition holds; real
// waits only let the network threads work.
uint32_t gNow = 0;
// Returns true when the condition holds or when the loop has ended, so a caller that needs to know
// which must check IsDone() afterwards. A condition that is always false waits for the end. The
// clock gNow is shared by the tests and is never set back.
bool StepUntil(W& windows, const std::function<bool()>& condition)
{
    // At least six seconds of real time (3000 rounds of 2 ms) before giving up, so a hanging
    // transfer fails the test instead of blocking it.
    for (int i = 0; i < 3000; ++i) {
        if (windows.IsDone() || condition())
            return true;
        gNow += W::kPollMs;
        windows.Step(gNow);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return windows.IsDone() || condition();
}

TEST(CrashReportWindows, WithoutAHostCloseNowStandsAloneAndNothingIsSent)
{
    // Either lack is enough to drop the upload: no host although it is offered, or a host although
    // it is not offered.
    const std::pair<const char*, bool> cases[] = {{"", true}, {"127.0.0.1:1", false}};
    for (const auto& [host, offer] : cases) {
        {
            SCOPED_TRACE(std::string(host) + (offer ? " offered" : " not offered"));
            Screens screens;
            CrashReportRequest request = Request(host);
            request.mOfferUpload = offer;
            W windows(request, screens.Opener());
            windows.Step(0);
            platform::HeadlessSmallWindow* report = screens["Fatal Error!"];
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->mX, 64);
            EXPECT_EQ(report->mY, 64);
            EXPECT_EQ(report->mClientWidth, 400);
            EXPECT_EQ(report->mClientHeight, 300);
            EXPECT_TRUE(report->mVisible);
            EXPECT_GT(report->mPresentCount, 0);
            EXPECT_EQ(report->mFrameWidth, 400);
            // The text is drawn by the window itself, into its own frame.
            int dark = 0;
            // Looks only at a strip above the report box, which starts at y = 92, so the box's
            // text cannot satisfy the check. The frame is stored row by row, 400 pixels each:
            // pixel (8, 8) is element 3208. Only exact matches count, not blended edge pixels.
            for (int y = 8; y < 30; ++y)
                for (int x = 8; x < 392; ++x)
                    dark += report->mFrame[size_t(y) * 400 + size_t(x)] == 0xFF000000u;
            EXPECT_GT(dark, 50);

            EXPECT_EQ(windows.GetButton(W::WINDOW_REPORT, W::ID_SEND), nullptr);
            ButtonWidget* close = windows.GetButton(W::WINDOW_REPORT, W::ID_CLOSE_NOW);
            ExpectPlace(close, 8, 268, 384, 24);
            EXPECT_EQ(close->mLabel, u"Close Now");
            ExpectPlace(windows.mReportText, 8, 92, 384, 168);
            EXPECT_EQ(windows.mReportText->GetText(), kReport);

            Click(report, close);
            windows.Step(20);
            EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_CLOSED);
            EXPECT_EQ(screens.opened, 1); // no other window, no upload
        }
    }
}

TEST(CrashReportWindows, WithAHostSendReportSharesTheRow)
{
    for (bool hasApp : {true, false}) {
        SCOPED_TRACE(hasApp ? "with an application" : "without one");
        Screens screens;
        CrashReportRequest request = Request("127.0.0.1:1");
        request.mHasApplication = hasApp;
        W windows(request, screens.Opener());
        windows.Step(0);
        ButtonWidget* send = windows.GetButton(W::WINDOW_REPORT, W::ID_SEND);
        ButtonWidget* close = windows.GetButton(W::WINDOW_REPORT, W::ID_CLOSE_NOW);
        // The two buttons share the row that "Close Now" fills alone: 384 less a gap of 8, halved,
        // is 188 each, and the second starts at 8 + 188 + 8 = 204.
        ExpectPlace(send, 8, 268, 188, 24);
        ExpectPlace(close, 204, 268, 188, 24);
        EXPECT_EQ(send->mLabel, u"Send Report");
        // Without an application the button is still there but disabled, and the click below must
        // leave the report window up.
        EXPECT_EQ(send->mDisabled, !hasApp);

        Click(screens["Fatal Error!"], send);
        windows.Step(20);
        EXPECT_EQ(windows.IsShown(W::WINDOW_DETAILS), hasApp);
        EXPECT_EQ(windows.IsShown(W::WINDOW_REPORT), !hasApp);
        EXPECT_FALSE(windows.IsDone());
    }
}

TEST(CrashReportWindows, ClosingTheReportOrTheDetailsEndsTheLoop)
{
    for (bool details : {false, true}) {
        Screens screens;
        W windows(Request("127.0.0.1:1"), screens.Opener());
        windows.Step(0);
        platform::HeadlessSmallWindow* target = screens["Fatal Error!"];
        if (details) {
            Click(target, windows.GetButton(W::WINDOW_REPORT, W::ID_SEND));
            windows.Step(20);
            // Looked up only after the step, because the details window does not exist until "Send
            // Report" has been handled.
            target = screens["Error Details"];
            ASSERT_NE(target, nullptr);
        }
        target->Post(wm::kClose);
        windows.Step(40);
        EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_CLOSED) << details;
    }
}

TEST(CrashReportWindows, TheDetailsTakeTheTextShowTheReportAndOfferTheDemo)
{
    Screens screens;
    CrashReportRequest request = Request("127.0.0.1:1");
    // The name alone brings up the check box. No such file is made, since this test aborts before
    // anything is uploaded.
    request.mDemoFileName = "crash.dmo";
    W windows(request, screens.Opener());
    windows.Step(0);
    Click(screens["Fatal Error!"], windows.GetButton(W::WINDOW_REPORT, W::ID_SEND));
    windows.Step(20);
    platform::HeadlessSmallWindow* details = screens["Error Details"];
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->mX, 80);
    EXPECT_EQ(details->mY, 80);
    EXPECT_EQ(details->mClientWidth, 400);
    // The report window is hidden, not destroyed, so its pointer in Screens can still be used
    // here.
    EXPECT_FALSE(screens["Fatal Error!"]->mVisible);

    ExpectPlace(windows.mUserText, 8, 92, 384, 168);
    // The focus is in the text box from the start, which lets the typing below reach it without a
    // click.
    EXPECT_EQ(windows.GetWindow(W::WINDOW_DETAILS)->mManager->mFocusWidget, windows.mUserText);
    EXPECT_EQ(windows.mUserText->GetText(), "");
    EXPECT_EQ(windows.mDetailsReport->GetText(), kReport);
    ExpectPlace(windows.GetButton(W::WINDOW_DETAILS, W::ID_CONTINUE), 8, 412, 188, 24);
    ExpectPlace(windows.GetButton(W::WINDOW_DETAILS, W::ID_DETAILS_ABORT), 204, 412, 188, 24);
    ASSERT_NE(windows.mDemoCheck, nullptr);
    EXPECT_TRUE(windows.mDemoCheck->mChecked);

    // All of this input is handled by the one step that follows, in the order posted: Return
    // becomes "\r\n", Back takes away the "!", and the click clears the check box that started
    // checked.
    Type(details, "It froze");
    details->Post(wm::kKeyDown, platform::vk::kReturn);
    Type(details, "then crashed!");
    details->Post(wm::kKeyDown, platform::vk::kBack);
    Click(details, windows.mDemoCheck);
    windows.Step(40);
    EXPECT_EQ(windows.mUserText->GetText(), "It froze\r\nthen crashed");
    EXPECT_FALSE(windows.mDemoCheck->mChecked);

    Click(details, windows.GetButton(W::WINDOW_DETAILS, W::ID_DETAILS_ABORT));
    windows.Step(60);
    EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_CLOSED);
    // Null means the progress window was never opened, so aborting here started no upload.
    EXPECT_EQ(screens["Submitting Report"], nullptr);
}

TEST(CrashReportWindows, TheUserTextStopsAtItsLimit)
{
    CrashTextBox box(nullptr, true, true, true);
    box.Resize(0, 0, 200, 100);
    // Goes ten characters past the limit; the extra ones must be dropped.
    for (size_t i = 0; i < CrashTextBox::kMaxEditChars + 10; ++i)
        box.KeyChar(u'x');
    EXPECT_EQ(box.GetText().size(), CrashTextBox::kMaxEditChars);
    // Long text wraps within the box, and scrolling stays within the lines.
    CrashTextBox view(nullptr, true, true, false);
    view.Resize(0, 0, 200, 100);
    // One run without spaces or line ends, so the wrapping has to break inside a word.
    view.SetText(std::string(2000, 'y'));
    EXPECT_GT(view.GetLines().size(), 10u);
    view.ScrollBy(100000);
    // Scrolling far down stops with the last page full: with 40 lines and 7 visible, the top line
    // would be 33.
    EXPECT_EQ(view.GetTopLine(), int(view.GetLines().size()) - view.VisibleLineCount());
    view.ScrollBy(-100000);
    EXPECT_EQ(view.GetTopLine(), 0);
}

// Report -> details -> continue: the progress window with its upload.
void StartUpload(W& windows, Screens& screens, const std::string& userText, bool keepDemo)
{
    // The steps here all use the same gNow, so getting to the progress window takes no virtual
    // time.
    windows.Step(gNow);
    Click(screens["Fatal Error!"], windows.GetButton(W::WINDOW_REPORT, W::ID_SEND));
    windows.Step(gNow);
    platform::HeadlessSmallWindow* details = screens["Error Details"];
    ASSERT_NE(details, nullptr);
    Type(details, userText);
    // The box starts checked, so it is clicked only to leave the demo out. It may be null when the
    // request names no demo.
    if (!keepDemo && windows.mDemoCheck != nullptr)
        Click(details, windows.mDemoCheck);
    Click(details, windows.GetButton(W::WINDOW_DETAILS, W::ID_CONTINUE));
    windows.Step(gNow);
}

TEST(CrashReportWindows, ContinueUploadsTheFormWithOrWithoutTheDemo)
{
    testsupport::TempDir dir;
    // The length is given because the content has a zero byte in it: ten letters, the zero and one
    // more byte make 12. Without it the string would end at the zero, and the test would not show
    // that the upload carries binary data whole.
    testsupport::WriteFile(dir / "crash.dmo", std::string("DEMO-BYTES\0\x01", 12));
    for (bool keepDemo : {true, false}) {
        SCOPED_TRACE(keepDemo ? "demo kept" : "demo left out");
        // A new server for each round, so that exactly one request can be expected below.
        CrashReportServer server;
        Screens screens;
        CrashReportRequest request = Request(server.Host());
        request.mDemoFileName = dir / "crash.dmo";
        request.mExtraFields = {{"build", "42"}};
        W windows(request, screens.Opener());
        StartUpload(windows, screens, "it froze", keepDemo);

        platform::HeadlessSmallWindow* progress = screens["Submitting Report"];
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->mX, 64);
        EXPECT_EQ(progress->mClientWidth, 240);
        EXPECT_EQ(progress->mClientHeight, 64);
        EXPECT_FALSE(screens["Error Details"]->mVisible);
        // Centred in the 240 wide window: (240 - 96) / 2 = 72.
        ExpectPlace(windows.GetButton(W::WINDOW_PROGRESS, W::ID_PROGRESS_ABORT), 72, 36, 96, 22);
        ExpectPlace(windows.mStatusText, 24, 10, 224, 24);

        ASSERT_TRUE(StepUntil(windows, [] { return false; }));
        EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_SENT);
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const std::string& sent = requests[0];
        EXPECT_NE(sent.find("name=\"build\"\r\n\r\n42\r\n"), std::string::npos);
        EXPECT_NE(sent.find("name=\"usertext\"\r\n\r\nit froze\r\n"), std::string::npos);
        EXPECT_NE(sent.find(std::string("name=\"errortext\"\r\n\r\n") + std::string(kReport) + "\r\n"), std::string::npos);
        EXPECT_EQ(sent.find(std::string("DEMO-BYTES\0\x01", 12)) != std::string::npos, keepDemo);
        EXPECT_EQ(sent.find("name=\"demofile\"") != std::string::npos, keepDemo);
        // The first empty line ends the HTTP headers. The form parts and the report have empty
        // lines of their own, so a search from the end would cut the body short.
        const std::string body = sent.substr(sent.find("\r\n\r\n") + 4);
        EXPECT_NE(sent.find(std::string("Content-Length: ") + std::to_string(body.size()) + "\r\n"), std::string::npos);
    }
}

TEST(CrashReportWindows, TheStatusCountsSecondsAndAbortEndsOnceTheTransferReports)
{
    CrashReportServer server(""); // holds the upload
    Screens screens;
    W windows(Request(server.Host()), screens.Opener());
    StartUpload(windows, screens, "x", true);
    // Waits until the server has taken the connection, so the abort below meets a transfer under
    // way and not one that has yet to connect.
    ASSERT_TRUE(StepUntil(windows, [&] { return server.Accepted() > 0; }));

    // The status has counted the seconds since the window came (the
    // connection may take more than one on a busy machine); from here on it
    // counts one more each second, and after nine dots starts again.
    const uint32_t start = gNow;
    const std::string first = windows.mStatusText->GetText();
    ASSERT_EQ(first.rfind("Please Wait", 0), 0u) << first;
    // "Please Wait" has 11 characters and each dot adds two (" ."): "Please Wait . ." has 15,
    // which gives 2.
    int count = int(first.size() - 11) / 2;
    // Twelve seconds are more than a full round of ten, so the return from nine dots to none is
    // passed wherever the count began.
    for (int second = 1; second <= 12; ++second) {
        windows.Step(start + uint32_t(second) * 1000);
        count = (count + 1) % 10;
        std::string expected = "Please Wait";
        for (int dot = 0; dot < count; ++dot)
            expected += " .";
        EXPECT_EQ(windows.mStatusText->GetText(), expected) << second;
    }
    // The loop above stepped with its own times; gNow has to catch up, or the next step would go
    // back in time.
    gNow = start + 12000;

    // Closing the window only asks; the loop ends when the abort comes back.
    screens["Submitting Report"]->Post(wm::kClose);
    gNow += W::kPollMs;
    windows.Step(gNow);
    EXPECT_TRUE(windows.IsShown(W::WINDOW_PROGRESS));
    ASSERT_TRUE(StepUntil(windows, [] { return false; }));
    EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_ABORTED);
}

TEST(CrashReportWindows, AFailedUploadOffersRetryUntilCancelled)
{
    // Nobody listens, or the server's answer is cut off: the report did not
    // surely arrive either way.
    CrashReportServer cutOff("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nO");
    // The second host answers with status 200 but announces two bytes of body and sends one, so
    // the status alone must not count as sent.
    const std::string hosts[] = {std::string("127.0.0.1:") + std::to_string(CrashReportServer::UnusedPort()),
                                 cutOff.Host()};
    for (const std::string& host : hosts) {
        SCOPED_TRACE(host);
        Screens screens;
        W windows(Request(host), screens.Opener());
        StartUpload(windows, screens, "x", true);
        // The first round presses Retry and the second leaves the box open for Cancel below, which
        // shows that a failed retry brings the box back.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_TRUE(StepUntil(windows, [&] { return windows.IsShown(W::WINDOW_FAILED); }));
            ASSERT_FALSE(windows.IsDone());
            platform::HeadlessSmallWindow* failed = screens["Connection Failed"];
            ASSERT_NE(failed, nullptr);
            EXPECT_TRUE(failed->mVisible);
            EXPECT_EQ(windows.GetButton(W::WINDOW_FAILED, W::ID_RETRY)->mLabel, u"Retry");
            if (attempt == 0) {
                Click(failed, windows.GetButton(W::WINDOW_FAILED, W::ID_RETRY));
                gNow += W::kPollMs;
                windows.Step(gNow);
                // The box must be gone before the next round, or StepUntil() would return at once
                // on the old one.
                EXPECT_FALSE(windows.IsShown(W::WINDOW_FAILED));
            }
        }
        Click(screens["Connection Failed"], windows.GetButton(W::WINDOW_FAILED, W::ID_CANCEL));
        gNow += W::kPollMs;
        windows.Step(gNow);
        // Giving up after a failure counts as aborted, unlike closing the report or the details,
        // which counts as closed.
        EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_ABORTED);
    }
}

TEST(CrashReportWindows, TheReportWindowOffersTheClipboardTextWhenThereIsOne)
{
    // The request holds Latin-1 and the window takes UTF-8: the byte E9 becomes C3 A9. The empty
    // text must leave the clipboard empty. No step is made, so the text has to be there once the
    // windows are constructed.
    for (const std::string& text : {std::string("Exception at 0023:0040ABCD \xE9"), std::string()}) {
        SCOPED_TRACE(text);
        Screens screens;
        CrashReportRequest request = Request();
        request.mClipboardText = text;
        W windows(request, screens.Opener());
        ASSERT_NE(screens["Fatal Error!"], nullptr);
        EXPECT_EQ(screens["Fatal Error!"]->mClipboard, platform::Latin1ToUtf8(text));
    }
}

TEST(CrashReportWindows, AWindowThatCannotOpenEndsTheLoopWithoutSending)
{
    W windows(Request("127.0.0.1:1"),
              [](const std::string&, int, int, int, int) { return std::unique_ptr<platform::SmallWindow>(); });
    // The outcome is set by the constructor already, and Run() must then return instead of waiting
    // for a window that will never send a message.
    EXPECT_EQ(windows.GetOutcome(), W::OUTCOME_CLOSED);
    EXPECT_EQ(windows.Run(), W::OUTCOME_CLOSED);
}

// An application that adds a form field of its own, the kind the upload test above finds in the
// sent request.
class FieldsApp : public TestKorvoApp {
public:
    void GetCrashReportFields(std::map<std::string, std::string>& fields) override { fields["build"] = "42"; }
};

TEST(CrashReportWindows, TheRequestTakesTheApplicationsProductAndFields)
{
    AppEnvironment env;
    FieldsApp app;
    app.mProductVersion = "1.0";
    CrashReportRequest request = MakeCrashReportRequest(&app, "title", "report", "d.dmo", "host:81");
    EXPECT_TRUE(request.mHasApplication);
    EXPECT_EQ(request.mProductName, "KorvoTest");
    EXPECT_EQ(request.mProductVersion, "1.0");
    // Compares the whole map, so a field added from anywhere else fails too.
    EXPECT_EQ(request.mExtraFields, (std::map<std::string, std::string>{{"build", "42"}}));
    EXPECT_EQ(request.mUploadHost, "host:81");
    EXPECT_EQ(request.mDemoFileName, "d.dmo");
    // A null application is allowed, for a crash with no application object; the flag is then
    // false, which is what disables "Send Report".
    EXPECT_FALSE(MakeCrashReportRequest(nullptr, "t", "r", "", "host").mHasApplication);
}

} // namespace
} // namespace KorvoTest
