// The application's dialogs by id, its footer-button mapping, waiting for a
// dialog's result, and the system's message boxes with the screensaver's
// error log.

#include "tests/support/AppTestSupport.h"
#include "tests/framework/widgets/ToolkitTestSupport.h"

#include "core/StringUtil.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/resources/ResourceManager.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace KorvoTest {
namespace {

// Follows dialogs from registration under an id to removal and deletion, and message boxes from
// the call to the box or log line that results. The application owns a registered dialog, so the
// tests create dialogs with new and delete one themselves only after taking it back. Killing a
// dialog takes effect at once, but its deletion waits for the end of an update; RunInUpdate
// therefore runs an action from within one, and DeletionFlag shows when the destructor ran.
// DialogApp records button and modal calls, and the box tests read the requests kept by the
// environment or install an answerer or handler of their own.
class DialogApp : public TestKorvoApp {
public:
    void ButtonDepress(int id) override { mDepressed.push_back(id); }
    void ModalOpen() override { ++mModalOpens; }
    void ModalClose() override { ++mModalCloses; }
    std::vector<int> mDepressed;
    int mModalOpens = 0;
    int mModalCloses = 0;
};

// A dialog that tells when it is deleted.
// Whether a dialog has been deleted. The dialog shares it, so it stays valid
// when the dialog goes after the test's own variables (with the application).
class DeletionFlag {
public:
    operator bool() const { return *mValue; }
    std::shared_ptr<bool> mValue = std::make_shared<bool>(false);
};

class WatchedDialog : public Dialog {
public:
    // The id is stored in the dialog as well, and AddDialogWidget registers it under that one.
    WatchedDialog(int id, bool modal, const DeletionFlag& deleted, int mode = BUTTONS_YES_NO)
        : Dialog(nullptr, nullptr, id, modal, u"Header", u"Some lines", u"", mode), mDeleted(deleted.mValue)
    {
    }
    ~WatchedDialog() override { *mDeleted = true; }
    std::shared_ptr<bool> mDeleted;
};

// An initialised application on the headless host, loading seen complete.
struct AppFixture {
    AppFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.mLoaded = true;
        app.mRunning = true;
        app.RestartFrameTiming();
        // Clicks count only in an active application.
        app.mWidgetManager->GotFocus();
    }
    // Runs the action from inside an update of a loop step, as the
    // program's own code runs, and then one more step.
    void RunInUpdate(std::function<void()> action)
    {
        std::vector<std::string> log;
        LogWidget runner(&log, "runner");
        bool ran = false;
        runner.mOnUpdate = [&] {
            if (!ran) {
                // Set before the action is called, so that an action which runs loop steps of its
                // own is not started a second time.
                ran = true;
                action();
            }
        };
        app.mWidgetManager->AddWidget(&runner);
        // The flag is looked at only between steps, so the step that ran the action, and the
        // deletions at its end, are over when this returns.
        StepUntil([&] { return ran; });
        // The runner lives on this stack frame and must leave the manager before the function
        // returns.
        app.mWidgetManager->RemoveWidget(&runner);
    }
    // Runs loop steps until the condition holds (at most a few seconds of
    // virtual time).
    template <typename Condition>
    bool StepUntil(Condition condition)
    {
        // The condition is tested before each step and once more at the end, so it must bear being
        // called repeatedly. If it already holds, no step is run; 2000 steps are two seconds of
        // virtual time.
        for (int i = 0; i < 2000 && !condition(); ++i) {
            env.mClock.AdvanceMs(1);
            app.UpdateAppStep();
        }
        return condition();
    }
    // The depth of modal nesting: the list holds one entry for each modal widget that is open.
    int Layers() { return int(app.mWidgetManager->mPreModalInfoList.size()); }

    // Declared before the application, so that the host and the clock outlive it.
    AppEnvironment env;
    DialogApp app;
};

TEST(AppDialogs, ZeroWidthDialogIsPlacedOnTheScreen)
{
    AppFixture f;
    f.app.mWidth = 1024; // the logical screen the placement reads
    f.app.mHeight = 768;
    DeletionFlag deleted;
    auto* dialog = new WatchedDialog(4, false, deleted);
    // The height depends on the width through the wrapping of the lines, so it is asked for the
    // width the dialog is about to get.
    int preferred = dialog->GetPreferredHeight(512);
    f.app.AddDialog(4, dialog);
    // 512 is half of 1024 and leaves 256 on either side; 153 is 768 / 5 rounded down.
    EXPECT_EQ(dialog->GetRect(), Rect(256, 153, 512, preferred));
    EXPECT_EQ(f.app.GetDialog(4), dialog);
    EXPECT_TRUE(f.app.mWidgetManager->HasWidget(dialog));
    // The footer buttons are widgets of the manager in their own right and have to arrive together
    // with the dialog.
    EXPECT_TRUE(f.app.mWidgetManager->HasWidget(dialog->mYesButton));

    DeletionFlag placedDeleted;
    auto* placed = new WatchedDialog(5, false, placedDeleted);
    // A dialog that already has a size keeps its place; only one of zero width is laid out.
    placed->Resize(10, 20, 300, 100);
    f.app.AddDialogWidget(placed);
    EXPECT_EQ(placed->GetRect(), Rect(10, 20, 300, 100));
    EXPECT_EQ(f.app.GetDialog(5), placed);
    EXPECT_EQ(f.app.GetDialogCount(), 2);
}

TEST(AppDialogs, RegisteringATakenIdKillsTheOldDialogAfterTheUpdate)
{
    AppFixture f;
    DeletionFlag firstDeleted;
    DeletionFlag secondDeleted;
    auto* first = new WatchedDialog(7, true, firstDeleted);
    auto* second = new WatchedDialog(7, true, secondDeleted);
    f.app.AddDialog(7, first);
    EXPECT_EQ(f.app.mWidgetManager->mBaseModalWidget, first);
    EXPECT_EQ(f.app.mModalOpens, 1);

    // Starts as true, so the check below also fails if the action never runs.
    bool deletedAtOnce = true;
    f.RunInUpdate([&] {
        // The old dialog gives up its id and its modal layer during this call, but its memory must
        // last until the update is over, since the update may still be using it.
        f.app.AddDialog(7, second);
        deletedAtOnce = firstDeleted;
    });
    EXPECT_FALSE(deletedAtOnce);
    EXPECT_TRUE(firstDeleted); // once the update is over
    EXPECT_EQ(f.app.GetDialogCount(), 1);
    EXPECT_EQ(f.app.GetDialog(7), second);
    EXPECT_FALSE(f.app.mWidgetManager->HasWidget(first));
    // One layer and one close: the first dialog's modal state was ended, not buried under the
    // second's.
    EXPECT_EQ(f.Layers(), 1);
    EXPECT_EQ(f.app.mWidgetManager->mBaseModalWidget, second);
    EXPECT_EQ(f.app.mModalCloses, 1);
    EXPECT_FALSE(secondDeleted);
}

// Taking the dialog itself for the old holder of the id would kill it. Registering it under 8
// moves it there, leaving 3 empty, with one list entry, one modal layer and one place among the
// widgets.
TEST(AppDialogs, RegisteringTheSameDialogAgainKeepsIt)
{
    AppFixture f;
    DeletionFlag deleted;
    auto* dialog = new WatchedDialog(3, true, deleted);
    f.RunInUpdate([&] {
        f.app.AddDialog(3, dialog);
        f.app.AddDialogWidget(dialog);
        f.app.AddDialog(8, dialog); // and under another id
    });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(f.app.GetDialogCount(), 1);
    EXPECT_EQ(f.app.GetDialog(3), nullptr);
    EXPECT_EQ(f.app.GetDialog(8), dialog);
    EXPECT_EQ(f.app.mDialogList.size(), 1u);
    EXPECT_EQ(f.Layers(), 1);
    EXPECT_EQ(std::count(f.app.mWidgetManager->mWidgets.begin(), f.app.mWidgetManager->mWidgets.end(), dialog), 1);
}

TEST(AppDialogs, KillingUnregistersAndSettlesTheResult)
{
    AppFixture f;
    EXPECT_FALSE(f.app.KillDialog(99));
    EXPECT_FALSE(f.app.KillDialogEx(99, true, true));

    struct Case {
        int result;
        int after;
    };
    // A result still at -1 becomes 0 when the dialog is killed, while a result already set is
    // kept.
    for (const Case& c : {Case{-1, 0}, Case{INT_MAX, INT_MAX}, Case{1001, 1001}}) {
        DeletionFlag deleted;
        auto* dialog = new WatchedDialog(6, true, deleted);
        f.app.AddDialog(6, dialog);
        dialog->mResult = c.result;
        int after = 0;
        f.RunInUpdate([&] {
            EXPECT_TRUE(f.app.KillDialogWidget(dialog));
            after = dialog->mResult; // still readable until the update ends
        });
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(f.app.GetDialog(6), nullptr);
        EXPECT_EQ(f.Layers(), 0);
        EXPECT_TRUE(deleted);
    }

    DeletionFlag kept;
    auto* dialog = new WatchedDialog(2, false, kept);
    f.app.AddDialog(2, dialog);
    // With both flags false the dialog is only unregistered. It stays among the widgets and
    // belongs to the test again, which has to remove it before deleting it.
    EXPECT_TRUE(f.app.KillDialogEx(2, false, false));
    EXPECT_EQ(f.app.GetDialogCount(), 0);
    EXPECT_TRUE(f.app.mWidgetManager->HasWidget(dialog));
    f.app.mWidgetManager->RemoveWidget(dialog);
    delete dialog;
}

TEST(AppDialogs, ModalDialogHoldsThePointerUntilItGoes)
{
    AppFixture f;
    LogListener listener;
    ButtonWidget behind(1, &listener);
    behind.Resize(0, 0, 1024, 768);
    f.app.mWidgetManager->AddWidget(&behind);
    Dialog* dialog = f.app.DoDialog(9, true, u"", u"Sure?", u"", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(f.app.GetDialog(9), dialog);

    int x = 0;
    int y = 0;
    // The button covers this point, yet while the modal dialog is open the manager does not offer
    // it to the pointer.
    EXPECT_NE(f.app.mWidgetManager->GetWidgetAt(5, 5, &x, &y), &behind);
    // Killed outside an update, the dialog still gives up its hold on the pointer at once.
    f.app.KillDialog(9);
    EXPECT_EQ(f.app.mWidgetManager->GetWidgetAt(5, 5, &x, &y), &behind);
    f.app.mWidgetManager->RemoveWidget(&behind);
}

TEST(AppDialogs, FooterButtonsArriveAsTheApplicationsButtons)
{
    AppFixture f;
    Dialog* dialog = f.app.DoDialog(12, false, u"", u"", u"", Dialog::BUTTONS_YES_NO);
    WidgetManager* manager = f.app.mWidgetManager;
    // No is clicked before Yes, which fixes the order expected below. The pointer is moved first,
    // so that the manager knows the widget under it.
    for (DialogButton* button : {dialog->mNoButton, dialog->mYesButton}) {
        int x = button->mX + 5;
        int y = button->mY + 5;
        manager->MousePosition(x, y);
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    }
    // The application's button id is the dialog's id plus 2000 for Yes and 3000 for No, so dialog
    // 12 gives 2012 and 3012.
    EXPECT_EQ(f.app.mPressed, (std::vector<int>{3012, 2012}));
    EXPECT_EQ(f.app.mDepressed, (std::vector<int>{3012, 2012}));

    // Button 5 belongs to neither footer button, so nothing is passed on and both lists keep their
    // length.
    f.app.DialogButtonPress(12, 5);
    f.app.DialogButtonDepress(12, 5);
    EXPECT_EQ(f.app.mPressed.size(), 2u);
    EXPECT_EQ(f.app.mDepressed.size(), 2u);
}

TEST(AppDialogs, WaitForResultEndsWithAClickAndKillsTheDialog)
{
    AppFixture f;
    Dialog* dialog = f.app.DoDialog(1, true, u"", u"Go on?", u"", Dialog::BUTTONS_OK_CANCEL);
    std::vector<std::string> log;
    LogWidget clicker(&log, "clicker");
    int updates = 0;
    // WaitForResult runs the loop itself and does not return before it has an answer, so the click
    // has to come from an update inside that loop.
    clicker.mOnUpdate = [&] {
        if (++updates == 500)
            f.app.Shutdown(); // the test's own end, should the click be lost
        if (updates != 3)
            return;
        WidgetManager* manager = f.app.mWidgetManager;
        int x = dialog->mYesButton->mX + 3;
        int y = dialog->mYesButton->mY + 3;
        manager->MousePosition(x, y);
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    };
    f.app.mWidgetManager->AddWidget(&clicker);
    // In an OK and Cancel dialog the button held in mYesButton answers with ID_OK. The argument
    // true has the dialog killed once the result is known.
    EXPECT_EQ(dialog->WaitForResult(true), Dialog::ID_OK);
    EXPECT_EQ(f.app.GetDialog(1), nullptr);
    f.app.mWidgetManager->RemoveWidget(&clicker);
}

TEST(AppDialogs, WaitForResultGivesNoResultWhenTheApplicationStops)
{
    AppFixture f;
    Dialog* dialog = f.app.DoDialog(1, true, u"", u"Go on?", u"", Dialog::BUTTONS_OK_CANCEL);
    LogWidget stopper(nullptr, "stopper");
    // Shutting down in the first update ends the wait before any button is pressed.
    stopper.mOnUpdate = [&] { f.app.Shutdown(); };
    std::vector<std::string> log;
    stopper.mLog = &log;
    f.app.mWidgetManager->AddWidget(&stopper);
    // INT_MAX is the answer for no result. With false the dialog stays registered after the wait.
    EXPECT_EQ(dialog->WaitForResult(false), INT_MAX);
    EXPECT_EQ(f.app.GetDialog(1), dialog);
    f.app.mWidgetManager->RemoveWidget(&stopper);
}

TEST(AppDialogs, WaitForResultSurvivesTheDialogBeingDeletedByAStep)
{
    AppFixture f;
    DeletionFlag deleted;
    auto* dialog = new WatchedDialog(1, true, deleted);
    f.app.AddDialog(1, dialog);
    std::vector<std::string> log;
    LogWidget killer(&log, "killer");
    // Later updates find no dialog under this id, and KillDialog then merely returns false.
    killer.mOnUpdate = [&] { f.app.KillDialog(1); };
    f.app.mWidgetManager->AddWidget(&killer);
    // The kill runs inside an update of the wait's own step, which deletes
    // the dialog before the wait looks at it again.
    EXPECT_EQ(dialog->WaitForResult(true), INT_MAX);
    EXPECT_TRUE(deleted);
    f.app.mWidgetManager->RemoveWidget(&killer);
}

TEST(AppDialogs, DialogsStillRegisteredAreDeletedWithTheApplication)
{
    AppEnvironment env;
    DeletionFlag deleted;
    DeletionFlag killedDeleted;
    {
        DialogApp app;
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.AddDialog(1, new WatchedDialog(1, true, deleted));
        app.AddDialog(2, new WatchedDialog(2, false, killedDeleted));
        app.KillDialog(2);
        // A kill outside an update does not delete at once either; the dialog waits for an update
        // that has not come yet.
        EXPECT_FALSE(killedDeleted);
    }
    EXPECT_TRUE(deleted);
}

// --- Message boxes ---------------------------------------------------------------------------

class ScopedAnswerer {
public:
    // The answerer is shared by the whole process, so the one found here is kept and put back,
    // even when a test leaves early through an ASSERT.
    explicit ScopedAnswerer(platform::MessageBoxAnswerer answerer)
        : mOld(platform::SetMessageBoxAnswerer(std::move(answerer)))
    {
    }
    ~ScopedAnswerer() { platform::SetMessageBoxAnswerer(mOld); }

private:
    platform::MessageBoxAnswerer mOld;
};

TEST(AppMessageBoxes, BoxShowsTheTextAndGivesTheChosenButton)
{
    AppFixture f;
    // The flags carry buttons and icon in one number, and the request must show them separated.
    // The No comes from the environment's own answerer, which the next part replaces.
    EXPECT_EQ(f.app.MsgBox(u"Keep it?", u"Question", platform::mb::kYesNo | platform::mb::kIconQuestion),
              platform::mb::kIdNo);
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].text, "Keep it?");
    EXPECT_EQ(f.env.mBoxes[0].caption, "Question");
    EXPECT_EQ(f.env.mBoxes[0].buttons, platform::mb::kYesNo);
    EXPECT_EQ(f.env.mBoxes[0].icon, platform::MessageBoxIcon::Information);

    ScopedAnswerer yes([](const platform::MessageBoxRequest&) { return platform::mb::kIdYes; });
    EXPECT_EQ(f.app.MsgBoxAnsi("Sure?", "Q", platform::mb::kYesNo), platform::mb::kIdYes);
    // A character the 8-bit code page lacks does not lose the message.
    f.app.MsgBox(u"caf\u00e9 \u0416", u"c", 0);
    EXPECT_EQ(f.env.mBoxes.back().text, "caf\xe9 ?");
    EXPECT_EQ(f.env.mBoxes.back().buttons, platform::mb::kOk);
}

TEST(AppMessageBoxes, AfterABoxHeldKeysAndButtonsAreLetGo)
{
    AppFixture f;
    WidgetManager* manager = f.app.mWidgetManager;
    std::vector<std::string> log;
    LogWidget widget(&log, "w", 0, 0, 100, 100);
    manager->AddWidget(&widget);
    manager->KeyDown('A');
    f.app.mCtrlDown = true;
    manager->MousePosition(10, 10);
    manager->MouseDown(10, 10, 1);
    // Emptied after the press, so that the first entry is what the box itself caused.
    log.clear();
    f.env.mClock.AdvanceMs(500);

    f.app.MsgBoxAnsi("Hello", "Box", 0);
    // Keys and buttons released while a box has the input are not reported to the application, so
    // it must let go of them itself or they would seem held.
    EXPECT_FALSE(manager->IsKeyDown('A'));
    EXPECT_FALSE(f.app.mCtrlDown);
    EXPECT_EQ(manager->mDownButtons, 0);
    EXPECT_EQ(manager->mLastDownWidget, nullptr);
    ASSERT_FALSE(log.empty());
    // The widget that took the press receives its release at the last known position, and so is
    // not left waiting for one.
    EXPECT_EQ(log[0], "w:up 10,10 b0 c1");
    EXPECT_EQ(f.app.mUpdateFTimeAcc, 0.0); // the time in the box is not caught up
    EXPECT_FALSE(f.app.mInPopup);           // windowed: nothing to prepare
    manager->RemoveWidget(&widget);
}

TEST(AppMessageBoxes, AManifestThatCannotBeReadShowsItsErrorAndEndsWithAFailureCode)
{
    AppFixture f;
    std::filesystem::create_directories("properties");
    auto write = [](const std::string& text) { std::ofstream("properties/resources.xml", std::ios::binary) << text; };

    write("<ResourceManifest><Resources id=\"Init\"><Image id=\"A\" path=\"a\"/></Resources></ResourceManifest>");
    f.app.LoadResourceManifest();
    EXPECT_TRUE(f.env.mBoxes.empty());

    // Without exit the error is shown and the program goes on.
    write("<ResourceManifest><Resources id=\"Init\"><Image id=\"B\"/></Resources></ResourceManifest>");
    f.app.mResourceManager->ParseResourcesFile("properties/resources.xml");
    ASSERT_FALSE(f.app.mResourceManager->GetErrorText().empty());
    EXPECT_FALSE(f.app.ShowResourceError(false));
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].text, f.app.mResourceManager->GetErrorText());

    // The elements are left open, so this time the XML itself is broken.
    write("<ResourceManifest><Resources id=\"Init\">");
    int code = -1;
    try {
        // Exiting is turned into an exception in the tests, so the process lives on and the code
        // can be read. The initial -1 shows up if no exit takes place.
        f.app.LoadResourceManifest();
    } catch (const ExitCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    ASSERT_EQ(f.env.mBoxes.size(), 2u);
    EXPECT_EQ(f.env.mBoxes[1].text, f.app.mResourceManager->GetErrorText());
    EXPECT_NE(f.env.mBoxes[1].text.find(" on Line "), std::string::npos);
}

TEST(AppMessageBoxes, InFullScreenTheBoxIsShownWithThePopupStateSet)
{
    AppFixture f;
    ASSERT_NE(f.app.mDDInterface, nullptr);
    ASSERT_NE(f.app.mDDInterface->mDD, nullptr);
    std::vector<bool> during;
    // A handler is called while the box is up, the one moment at which the popup flag can be seen
    // set. It sits in a process-wide slot and is put back below.
    platform::MessageBoxHandler old =
        platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest&) { during.push_back(f.app.mInPopup); });
    f.app.MsgBoxAnsi("windowed", "c", 0);
    // Only the flag is changed; the window does not really go full screen. It is set back before
    // the fixture shuts the application down.
    f.app.mPhysWindowed = false;
    f.app.MsgBoxAnsi("full screen", "c", 0);
    platform::SetMessageBoxHandler(old);
    f.app.mPhysWindowed = true;
    EXPECT_EQ(during, (std::vector<bool>{false, true}));
    EXPECT_FALSE(f.app.mInPopup);
}

TEST(AppMessageBoxes, FatalBoxIsCaptionedAndNotShownAfterShutDown)
{
    AppFixture f;
    // The caption is looked up by this string id, so setting the string changes the box.
    f.app.SetString("FATAL_ERROR", u"Broken");
    f.app.Popup(u"It failed");
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].caption, "Broken");
    EXPECT_EQ(f.env.mBoxes[0].icon, platform::MessageBoxIcon::Error);

    f.app.Shutdown();
    f.app.mWidgetManager->KeyDown('B');
    f.app.PopupAnsi("Too late");
    EXPECT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_FALSE(f.app.mWidgetManager->IsKeyDown('B')); // the box's aftermath still runs
}

std::vector<std::string> ReadLines(const std::string& path)
{
    // A file that cannot be opened gives an empty list, so a missing log fails the comparison
    // instead of stopping the test.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The only test that writes the log: its first line of the run empties the
// file.
TEST(AppMessageBoxes, ScreensaverModeWritesMessagesToItsLogBesideTheProgram)
{
    AppFixture f;
    {
        // Old content in the log shows whether the first message of the run really replaces it.
        std::ofstream stale(f.env.mDir.Path() + "/ScrError.txt");
        stale << "from an earlier run\n";
    }
    std::tm time{};
    // One-digit values, so that the padding in 07:05:09 is checked too.
    time.tm_hour = 7;
    time.tm_min = 5;
    time.tm_sec = 9;
    f.env.mClock.SetLocalTime(time);
    f.app.mIsScreenSaver = true;
    // The clock is not advanced below, so one reading serves for all the lines.
    const std::string tick = std::to_string(platform::TickCountMs());

    // Nobody is there to answer in screensaver mode, so even a Yes and No question returns OK
    // without a box.
    EXPECT_EQ(f.app.MsgBox(u"first", u"caption", platform::mb::kYesNo), platform::mb::kIdOk);
    f.app.PopupAnsi("second");
    f.app.Popup(u"third \u0416");
    // The percent signs must arrive in the log unchanged, which shows that the message is not used
    // as a format.
    EXPECT_EQ(f.app.MsgBoxAnsi("fourth %s %d", "c", 0), platform::mb::kIdOk);
    EXPECT_TRUE(f.env.mBoxes.empty());
    EXPECT_EQ(ReadLines(f.env.mDir.Path() + "/ScrError.txt"),
              (std::vector<std::string>{"first 07:05:09 " + tick, "second 07:05:09 " + tick,
                                        "third ? 07:05:09 " + tick, "fourth %s %d 07:05:09 " + tick}));

    // A working folder that cannot be written sends the log to the
    // application-data folder.
    const std::string gone = f.env.mDir.Path() + "/gone";
    std::filesystem::create_directory(gone);
    ASSERT_TRUE(platform::SetCurrentFolder(gone));
    // The process stays in a folder that no longer exists, where no file can be created.
    std::filesystem::remove(gone);
    f.app.MsgBoxAnsi("fifth", "c", 0);
    std::string appData = GetAppDataFolder();
    ASSERT_FALSE(appData.empty());
    // The file holds just the fifth line, so the four earlier ones stayed in the first log.
    EXPECT_EQ(ReadLines(platform::DiskPath(appData + "ScrError.txt")),
              (std::vector<std::string>{"fifth 07:05:09 " + tick}));
}

} // namespace
} // namespace KorvoTest
