// The message box: Enter and Escape by the buttons its file has, the table
// of the seven questions, and the wait for the answer, which ends as "not
// confirmed" when the box is killed or the application shuts down while it
// waits.
#include "game/ui/dialogs/MessageDialog.h"

#include "framework/widgets/ButtonWidget.h"
#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Korvo;

constexpr const char* kBoxMain = "[Main]\nID=320\nModal=1\nBeginX=400\nBeginY=300\nEndX=400\nEndY=300\n"
                                 "Position=400,300,300,200\n"
                                 "[Caption]\nType=Link\n[Message]\nType=Link\nPosition=10,40,280,100\n";
constexpr const char* kOk = "[Ok]\nType=DialogButton\nID=1\n";
constexpr const char* kCancel = "[Cancel]\nType=DialogButton\nID=2\n";

struct MessageBoxFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    void WriteBoxes()
    {
        Write("UI/messagebox.txt", std::string(kBoxMain) + kOk);
        Write("UI/messageboxOKC.txt", std::string(kBoxMain) + kOk + kCancel);
    }
    MessageDialog* OpenBox() { return dynamic_cast<MessageDialog*>(app.GetDialog(320)); }
};

using MessageBox = MessageBoxFixture;

TEST_F(MessageBox, EnterAndEscapeCloseOnlyThroughTheButtonsTheFileHas)
{
    struct Case {
        const char* buttons;
        int key;
        int closedAs; // 0: stays
    };
    const Case cases[] = {
        // Escape answers a question as Cancel, and closes a box that only
        // tells as its OK.
        {kOk, 13, 1},     {kOk, 27, 1},     {kCancel, 27, 2}, {kCancel, 13, 0}, {"", 13, 0},
        {"", 27, 0},      {"[Ok]\nType=DialogButton\nID=1\n[Cancel]\nType=DialogButton\nID=2\n", 27, 2},
        {"[Ok]\nType=DialogButton\nID=1\n[Cancel]\nType=DialogButton\nID=2\n", 13, 1},
        {kOk, 32, 0},
    };
    for (const Case& c : cases) {
        Write("ui/box.txt", std::string(kBoxMain) + c.buttons);
        MessageDialog box("ui/box.txt", u"Caption", u"Text");
        box.KeyUp(c.key);
        const std::string what = std::string(c.buttons) + " key " + std::to_string(c.key);
        if (c.closedAs == 0) {
            EXPECT_NE(box.mState, FlyWidget_t::kFlyingOut) << what;
            EXPECT_EQ(box.mResult, Dialog::NO_RESULT) << what;
        } else {
            EXPECT_EQ(box.mState, FlyWidget_t::kFlyingOut) << what;
            EXPECT_EQ(box.mPressedId, c.closedAs) << what;
            EXPECT_EQ(box.mResult, c.closedAs) << what;
        }
    }
}

TEST_F(MessageBox, TheCaptionIsShownAndTheMessageLabelHidden)
{
    Write("ui/box.txt", std::string(kBoxMain) + kOk);
    MessageDialog box("ui/box.txt", u"Careful", u"A long message");
    auto* caption = dynamic_cast<ButtonWidget*>(box.GetUIDescription().GetWidget("Caption"));
    auto* message = dynamic_cast<ButtonWidget*>(box.GetUIDescription().GetWidget("Message"));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(caption->mLabel, u"Careful");
    EXPECT_TRUE(caption->mVisible);
    EXPECT_FALSE(message->mVisible);
    EXPECT_EQ(box.mMessage, u"A long message");
}

TEST_F(MessageBox, TheEightQuestions)
{
    struct Case {
        int kind;
        const char* message;
        const char* caption;
        const char* file;
    };
    const Case cases[] = {
        {1, "SureExit", "Quit", "UI/messageboxOKC.txt"},
        {2, "EnterCorrectName", "Warning", "UI/messagebox.txt"},
        {3, "DeleteWarning", "", "UI/messageboxOKC.txt"},
        {4, "ResetHighScores", "", "UI/messageboxOKC.txt"},
        {5, "Error1", "NotSupported", "UI/messagebox.txt"},
        {6, "Error2", "NotSupported", "UI/messagebox.txt"},
        {7, "Error3", "NoWindowedMode", "UI/messagebox.txt"},
        {8, "NewGameWarning", "NewGameCaption", "UI/messageboxOKC.txt"},
    };
    for (const Case& c : cases) {
        const MessageBoxKind* kind = FindMessageBoxKind(c.kind);
        ASSERT_NE(kind, nullptr) << c.kind;
        EXPECT_STREQ(kind->messageKey, c.message);
        EXPECT_STREQ(kind->captionKey, c.caption);
        EXPECT_STREQ(kind->uiFile, c.file);
    }
    for (int kind : {-1, 0, 9})
        EXPECT_EQ(FindMessageBoxKind(kind), nullptr) << kind;
}

TEST_F(MessageBox, AKindOutsideTheTableShowsNothingAndIsNotConfirmed)
{
    WriteBoxes();
    app.mEachStep = [&](int) { ADD_FAILURE() << "the loop ran"; };
    EXPECT_FALSE(RunMessageBox(0));
    EXPECT_FALSE(RunMessageBox(9));
    EXPECT_EQ(app.GetDialogCount(), 0);
}

TEST_F(MessageBox, WaitsForTheAnswerAndIsGoneAfterIt)
{
    WriteBoxes();
    struct Case {
        int kind;
        int key;     // answered by a key...
        int button;  // ...or by a click on a button
        bool answer;
    };
    const Case cases[] = {
        {1, 13, 0, true}, {1, 27, 0, false}, {1, 0, 1, true}, {1, 0, 2, false},
        {5, 13, 0, true}, {5, 0, 1, true},
    };
    for (const Case& c : cases) {
        bool modalWhileWaiting = false;
        bool focused = false;
        app.mSteps = 0;
        app.mEachStep = [&](int step) {
            MessageDialog* box = OpenBox();
            if (box == nullptr || step != 5)
                return;
            modalWhileWaiting = box->IsModal();
            focused = app.mWidgetManager->mFocusWidget == box;
            if (c.key != 0)
                box->KeyUp(c.key);
            else
                box->ButtonDepress(c.button);
        };
        EXPECT_EQ(RunMessageBox(c.kind), c.answer) << c.kind << " " << c.key << " " << c.button;
        EXPECT_TRUE(modalWhileWaiting);
        EXPECT_TRUE(focused);
        EXPECT_EQ(OpenBox(), nullptr); // killed when it answered
        EXPECT_FALSE(app.mShutdown);
    }
}

TEST_F(MessageBox, KilledOrShutDownWhileWaitingIsNotConfirmed)
{
    WriteBoxes();
    // OK pressed first, then the box killed before it flew out: the answer
    // never arrived.
    app.mEachStep = [&](int step) {
        if (MessageDialog* box = OpenBox(); box != nullptr && step == 3) {
            box->ButtonDepress(1);
            app.KillDialog(320);
        }
    };
    EXPECT_FALSE(RunMessageBox(1));
    EXPECT_EQ(OpenBox(), nullptr);

    // Another box under the same id takes its place: the first one's wait
    // ends unanswered, the second is answered.
    int opened = 0;
    app.mSteps = 0;
    app.mEachStep = [&](int) {
        MessageDialog* box = OpenBox();
        if (box == nullptr)
            return;
        if (opened == 0) {
            ++opened;
            EXPECT_TRUE(RunMessageBox(2)); // answered below
            return;
        }
        box->KeyUp(13);
    };
    EXPECT_FALSE(RunMessageBox(1));

    // The application shuts down while the box waits, even after OK.
    app.mSteps = 0;
    app.mEachStep = [&](int step) {
        if (MessageDialog* box = OpenBox(); box != nullptr && step == 2) {
            box->KeyUp(13);
            app.Shutdown();
        }
    };
    EXPECT_FALSE(RunMessageBox(1));
    // Nothing more is asked once shut down.
    app.mEachStep = nullptr;
    EXPECT_FALSE(RunMessageBox(1));
}

} // namespace
