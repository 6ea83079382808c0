// The players' dialogs: the list of players with its create line, deleting
// (the current player stays the same player, the file goes), selecting,
// creating from the name dialog (a taken name asks again, a name differing
// in case is another player), and the name dialog's field (Latin-1 only, at
// most 12 characters, blanks trimmed, an empty name refused).
#include "game/ui/dialogs/NewUserDialog.h"
#include "game/ui/dialogs/UserNameDialog.h"

#include "framework/resources/ResourceManager.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/ResourceIds.h"
#include "game/profile/PlayerFiles.h"
#include "game/ui/UIDescription.h"
#include "tests/game/profile/ProfileTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace KorvoTest;
namespace fs = std::filesystem;

const char* const kChangeUser = "[Main]\nID=102\nModal=1\nPosition=512,384,560,440\n"
                                "[Delete]\nType=DialogButton\nID=1\n[Select]\nType=DialogButton\nID=2\n"
                                "[Cancel]\nType=DialogButton\nID=3\n"
                                "[LBPos]\nType=Point\nX=70\nY=110\n[LBSize]\nType=Point\nX=395\nY=230\n";
const char* const kNewUser = "[Main]\nID=7\nModal=1\nPosition=512,360,400,300\n"
                             "[Edit]\nType=Edit\nID=5\nPosition=70,140,260,30\n"
                             "[Ok]\nType=DialogButton\nID=1\n[Cancel]\nType=DialogButton\nID=2\n";

// A running application over a folder of its own, the saves in it, and a
// player list of the given names (each with its file; player i has a total
// score of 100 * (i + 1) in its file), the current one given.
struct Players : ::testing::Test, uitest::RunningApp {
    void Make(const std::vector<std::u16string>& names, int current)
    {
        Write("ui/ChangeUser.txt", kChangeUser);
        Write("ui/NewUser.txt", kNewUser);
        profiles.Load(saves.UsersPath());
        for (size_t i = 0; i < names.size(); ++i) {
            profiles.AddUser(std::make_unique<UserProfile>(names[i]));
            profiles.GetCurrentUser()->progress[UserProfile::kAdventure].totalScore = 100 * int(i + 1);
            profiles.SaveCurrentUser();
        }
        profiles.SetCurrentUser(current);
        profiles.LoadCurrentUser();
        profiles.SaveCurrentUser();
        savefiles::Flush();
        dialog = std::make_unique<NewUserDialog>("UI/ChangeUser.txt", profiles);
    }
    std::vector<std::u16string> Lines() const { return dialog->mUserList->mLines; }
    bool FileOf(const std::u16string& name) const { return fs::exists(saves / playerfiles::FileName(name)); }
    // The list as saved: the current index stored in "users.dat".
    int SavedCurrent()
    {
        savefiles::Flush();
        Korvo::Buffer buffer;
        std::vector<std::u16string> names;
        int current = -2;
        EXPECT_TRUE(savefiles::Read(saves.UsersPath(), buffer));
        ProfileManager::ReadUserList(buffer, names, current);
        return current;
    }
    // A name dialog registered with the application, its field holding text.
    UserNameDialog* OpenNameDialog(const std::u16string& text)
    {
        auto* name = new UserNameDialog("UI/NewUser.txt");
        name->mEdit->mString = text;
        app.AddDialogWidget(name);
        return name;
    }

    profiletest::SavesFolder saves; // with the fake application seam
    ProfileManager profiles;
    std::unique_ptr<NewUserDialog> dialog;
};

const std::u16string kCreate = u"CreateNewUser"; // the key itself: no text table here

TEST_F(Players, WithoutPlayersOnlyTheCreateLineAndNoDeleteOrSelect)
{
    Make({}, -1);
    EXPECT_EQ(Lines(), std::vector<std::u16string>{kCreate});
    EXPECT_EQ(dialog->mUserList->mSelectIdx, -1);
    EXPECT_TRUE(dialog->mDeleteButton->mDisabled);
    EXPECT_TRUE(dialog->mSelectButton->mDisabled);
    EXPECT_FALSE(dialog->mCancelButton->mDisabled);
}

TEST_F(Players, TheListShowsThePlayersInOrderWithTheCurrentOneSelected)
{
    Make({u"Ann", u"Bo", u"Cy"}, 1);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{kCreate, u"Ann", u"Bo", u"Cy"}));
    EXPECT_EQ(dialog->mUserList->mSelectIdx, 2);
    EXPECT_FALSE(dialog->mDeleteButton->mDisabled);
    EXPECT_FALSE(dialog->mSelectButton->mDisabled);
    // The list and its scroll bar stand where the file's points say.
    EXPECT_EQ(dialog->mUserList->mX, 70);
    EXPECT_EQ(dialog->mUserList->mY, 110);
    EXPECT_EQ(dialog->mUserList->mWidth, 395);
    EXPECT_EQ(dialog->mScrollbar->mX, 465);
    EXPECT_EQ(dialog->mScrollbar->mWidth, 25);
}

// The game's fonts as the resource ids hold them: every font id the image
// font of the tests' data, pictures none.
class FontsOnlyManager : public Korvo::ResourceManager {
public:
    explicit FontsOnlyManager(Korvo::Font* font) : ResourceManager(nullptr), mFont(font) {}
    Korvo::SharedImageRef GetImageThrow(const std::string&) override { return Korvo::SharedImageRef(); }
    int GetSoundThrow(const std::string&) override { return -1; }
    Korvo::Font* GetFontThrow(const std::string&) override { return mFont; }

private:
    Korvo::Font* mFont;
};

// The list's bar shows only when the players are more than the list shows:
// with a few players there is nothing to scroll and no bar beside it. The
// selected player's line is always in view.
TEST_F(Players, TheListsBarShowsOnlyWhenThePlayersOverflowIt)
{
    const std::string font = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";
    fs::create_directories(env.mDir / "fonts");
    fs::copy_file(font, env.mDir / "fonts/DejaVuSans12");
    fs::copy_file(font + ".tga", env.mDir / "fonts/DejaVuSans12.tga");
    FontsOnlyManager fonts(UIDescription::GetFont(-1, "fonts/DejaVuSans12"));
    ASSERT_TRUE(ExtractInitResources(fonts));
    struct SlotsCleared {
        ~SlotsCleared()
        {
            ClearResourceSlots();
            ReleaseUiFonts();
        }
    } cleared;

    Make({u"Ann"}, 0);
    ASSERT_NE(dialog->mUserList->mFont, nullptr);
    EXPECT_FALSE(dialog->mScrollbar->mVisible) << "two lines and nothing to scroll";
    const int fits = (dialog->mUserList->mHeight - 8) / dialog->mUserList->GetLineHeight();
    for (int i = 0; i < fits; ++i)
        profiles.AddUser(std::make_unique<UserProfile>(u"Player" + std::u16string(1, char16_t(u'A' + i))));
    dialog->FillList();
    EXPECT_TRUE(dialog->mScrollbar->mVisible) << fits + 2 << " lines do not fit in " << fits;
    // The current player, the last one added, is scrolled into view.
    const int selected = dialog->mUserList->mSelectIdx;
    ASSERT_EQ(selected, fits + 1);
    EXPECT_LE(dialog->mUserList->mPosition, selected);
    EXPECT_LT(selected, dialog->mUserList->mPosition + dialog->mUserList->mPageSize);
    dialog->mUserList->RemoveAll();
    dialog->mUserList->AddLine(u"one", false);
    EXPECT_FALSE(dialog->mScrollbar->mVisible);
}

TEST_F(Players, DeletingKeepsTheCurrentPlayerAndRemovesTheFile)
{
    struct Case {
        const char* name;
        int current;   // before
        int selected;  // the line selected when Delete is pressed
        bool confirm;  // the answer to the question
        std::vector<std::u16string> lines;
        std::u16string currentAfter; // empty: no current player
        std::u16string gone;         // the player whose file is removed
        int selectedAfter;
    };
    const std::vector<Case> cases = {
        {"a player before the current one", 2, 1, true, {kCreate, u"Bo", u"Cy"}, u"Cy", u"Ann", 1},
        {"the current player", 1, 2, true, {kCreate, u"Ann", u"Cy"}, u"", u"Bo", 1},
        {"a player after the current one", 0, 3, true, {kCreate, u"Ann", u"Bo"}, u"Ann", u"Cy", 1},
        {"the answer no", 1, 1, false, {kCreate, u"Ann", u"Bo", u"Cy"}, u"Bo", u"", 1},
        {"the create line selected", 1, 0, true, {kCreate, u"Ann", u"Bo", u"Cy"}, u"Bo", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        savefiles::Flush();
        for (const auto& entry : fs::directory_iterator(saves.mDir.Path()))
            fs::remove(entry.path());
        Make({u"Ann", u"Bo", u"Cy"}, c.current);
        saves.mServices.mMessageBoxes.clear();
        saves.mServices.mAnswers = {c.confirm};
        dialog->mUserList->SetSelect(c.selected);

        dialog->ButtonDepress(NewUserDialog::kDeleteButton);

        EXPECT_EQ(saves.mServices.mMessageBoxes, c.selected == 0 ? std::vector<int>{} : std::vector<int>{3});
        EXPECT_EQ(Lines(), c.lines);
        const UserProfile* current = profiles.GetCurrentUser();
        EXPECT_EQ(current != nullptr ? current->name : u"", c.currentAfter);
        EXPECT_EQ(dialog->mUserList->mSelectIdx, c.selectedAfter);
        // The current player's file holds that player's own record.
        if (current != nullptr) {
            EXPECT_TRUE(profiles.LoadCurrentUser());
            EXPECT_EQ(profiles.GetCurrentUser()->name, c.currentAfter);
        }
        if (!c.gone.empty()) {
            savefiles::Flush();
            EXPECT_FALSE(FileOf(c.gone));
            EXPECT_EQ(SavedCurrent(), profiles.GetCurrentUserIndex());
        }
        for (const std::u16string& line : c.lines) {
            if (line != kCreate) {
                EXPECT_TRUE(FileOf(line));
            }
        }
        // Delete never sends the dialog away.
        EXPECT_EQ(dialog->mState, FlyWidget_t::kFlyingIn);
    }
}

TEST_F(Players, DeletingTheLastPlayerLeavesTheCreateLineAloneWithoutSelection)
{
    Make({u"Ann"}, 0);
    saves.mServices.mAnswers = {true};
    dialog->ButtonDepress(NewUserDialog::kDeleteButton);
    EXPECT_EQ(Lines(), std::vector<std::u16string>{kCreate});
    EXPECT_EQ(dialog->mUserList->mSelectIdx, -1);
    EXPECT_TRUE(dialog->mDeleteButton->mDisabled);
    EXPECT_TRUE(dialog->mSelectButton->mDisabled);
    EXPECT_EQ(profiles.GetCurrentUser(), nullptr);
    EXPECT_EQ(SavedCurrent(), -1);
    // A second press finds one line only and asks nothing.
    dialog->ButtonDepress(NewUserDialog::kDeleteButton);
    EXPECT_EQ(saves.mServices.mMessageBoxes, std::vector<int>{3});
}

TEST_F(Players, SelectReadsThePlayersFileSavesAndLeaves)
{
    Make({u"Ann", u"Bo", u"Cy"}, 0);
    // Cy's record in memory differs from the file until it is read.
    dialog->mUserList->SetSelect(3);
    dialog->ButtonDepress(NewUserDialog::kSelectButton);
    EXPECT_EQ(profiles.GetCurrentUserIndex(), 2);
    EXPECT_EQ(profiles.GetCurrentUser()->progress[UserProfile::kAdventure].totalScore, 300);
    EXPECT_EQ(SavedCurrent(), 2);
    EXPECT_EQ(dialog->mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(dialog->mPressedId, NewUserDialog::kSelectButton);
}

TEST_F(Players, SelectWithTheCreateLineKeepsTheCurrentPlayer)
{
    Make({u"Ann", u"Bo"}, 1);
    dialog->mUserList->SetSelect(0);
    dialog->ButtonDepress(NewUserDialog::kSelectButton);
    EXPECT_EQ(profiles.GetCurrentUserIndex(), 1);
    EXPECT_EQ(dialog->mState, FlyWidget_t::kFlyingOut);
}

TEST_F(Players, ClicksOnTheList)
{
    Make({u"Ann", u"Bo"}, 0);
    // One click on the create line asks for a name, with this dialog told.
    dialog->ListClicked(NewUserDialog::kListId, 0, 1);
    ASSERT_EQ(saves.mServices.mNameDialogs.size(), 1u);
    EXPECT_EQ(saves.mServices.mNameDialogs[0].first, dialog.get());
    EXPECT_EQ(saves.mServices.mNameDialogs[0].second, 0);
    // One click on a player selects; another list's clicks do nothing.
    dialog->ListClicked(NewUserDialog::kListId, 2, 1);
    EXPECT_EQ(dialog->mUserList->mSelectIdx, 2);
    dialog->ListClicked(7, 1, 2);
    EXPECT_EQ(dialog->mUserList->mSelectIdx, 2);
    EXPECT_EQ(dialog->mState, FlyWidget_t::kFlyingIn);
    // A double click on a player selects, loads and saves it, and leaves.
    dialog->ListClicked(NewUserDialog::kListId, 2, 2);
    EXPECT_EQ(profiles.GetCurrentUserIndex(), 1);
    EXPECT_EQ(SavedCurrent(), 1);
    EXPECT_EQ(dialog->mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(saves.mServices.mNameDialogs.size(), 1u);
}

TEST_F(Players, ANewNameMakesTheCurrentPlayerWithTheApplicationsVolumes)
{
    Make({u"Ann"}, 0);
    app.SetSfxVolume(0.25);
    app.SetMusicVolume(0.75);
    OpenNameDialog(u"Mei");
    dialog->DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    ASSERT_EQ(profiles.GetUserCount(), 2);
    EXPECT_EQ(profiles.GetCurrentUserIndex(), 1);
    EXPECT_EQ(profiles.GetCurrentUser()->name, u"Mei");
    EXPECT_FLOAT_EQ(profiles.GetCurrentUser()->effectsVolume, 0.25f);
    EXPECT_FLOAT_EQ(profiles.GetCurrentUser()->musicVolume, 0.75f);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{kCreate, u"Ann", u"Mei"}));
    EXPECT_EQ(dialog->mUserList->mSelectIdx, 2);
    EXPECT_EQ(app.GetDialog(GameServices::kUserNameDialogId), nullptr);
}

// On the screen, the Players pop-up has the keys back once the name dialog
// over it has gone (so that Escape still cancels it), and Escape cancels.
TEST_F(Players, AfterTheNameDialogTheKeysComeBackAndEscapeCancels)
{
    Make({u"Ann"}, 0);
    auto* players = new NewUserDialog("UI/ChangeUser.txt", profiles);
    app.AddDialogWidget(players);
    UserNameDialog* name = OpenNameDialog(u"Mei");
    app.mWidgetManager->SetFocus(name);
    players->DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, players);
    players->KeyUp(27); // Escape
    EXPECT_EQ(players->mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(players->mPressedId, NewUserDialog::kCancelButton);
    app.KillDialog(players->mId);
}

TEST_F(Players, ATakenNameAsksAgainAndANameDifferingInCaseIsAnotherPlayer)
{
    Make({u"Mei"}, 0);
    OpenNameDialog(u"Mei");
    dialog->DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    EXPECT_EQ(profiles.GetUserCount(), 1);
    EXPECT_EQ(saves.mServices.mMessageBoxes, std::vector<int>{2});
    ASSERT_EQ(saves.mServices.mNameDialogs.size(), 1u);
    EXPECT_EQ(saves.mServices.mNameDialogs[0].first, dialog.get());
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{kCreate, u"Mei"}));

    OpenNameDialog(u"mei");
    dialog->DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    EXPECT_EQ(profiles.GetUserCount(), 2);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{kCreate, u"Mei", u"mei"}));
    EXPECT_EQ(app.GetDialog(GameServices::kUserNameDialogId), nullptr);
}

TEST_F(Players, CancelOrAnEmptyNameMakesNoPlayerAndClosesTheNameDialog)
{
    Make({}, -1);
    for (const auto& [text, result] : {std::pair{std::u16string(u"Mei"), 2}, std::pair{std::u16string(), 1}}) {
        OpenNameDialog(text);
        dialog->DialogButtonDepress(GameServices::kUserNameDialogId, result);
        EXPECT_EQ(profiles.GetUserCount(), 0);
        EXPECT_EQ(app.GetDialog(GameServices::kUserNameDialogId), nullptr);
    }
    EXPECT_TRUE(dialog->mSelectButton->mDisabled);
}

// --- The name dialog ---------------------------------------------------------------------

struct NameDialog : ::testing::Test, uitest::RunningApp {
    NameDialog()
    {
        Write("ui/NewUser.txt", kNewUser);
        dialog = new UserNameDialog("UI/NewUser.txt");
        app.AddDialogWidget(dialog);
    }
    ~NameDialog() override { app.KillDialog(GameServices::kUserNameDialogId); }
    UserNameDialog* dialog = nullptr;
};

TEST_F(NameDialog, ItIsTheApplicationsNameDialogWithATwelveCharacterField)
{
    EXPECT_EQ(dialog->mId, GameServices::kUserNameDialogId); // whatever the file says
    EXPECT_EQ(OpenUserNameDialog(), dialog);
    ASSERT_NE(dialog->mEdit, nullptr);
    EXPECT_EQ(dialog->mEdit->mMaxChars, 12);
    EXPECT_EQ(dialog->mEdit->mEditListener, static_cast<Korvo::EditListener*>(dialog));
}

// The field has the keys: Escape there cancels the dialog, as over it.
TEST_F(NameDialog, EscapeInTheFieldCancels)
{
    dialog->Update();
    ASSERT_NE(dialog->mEdit, nullptr);
    ASSERT_EQ(app.mWidgetManager->mFocusWidget, dialog->mEdit);
    app.mWidgetManager->KeyDown(27);
    app.mWidgetManager->KeyUp(27);
    EXPECT_EQ(dialog->mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(dialog->mPressedId, UserNameDialog::kCancelButton);
    EXPECT_TRUE(dialog->mEdit->mString.empty()) << "Escape typed into the field";
}

TEST_F(NameDialog, TheFieldGetsTheFocusOnTheFirstUpdate)
{
    EXPECT_TRUE(dialog->mFocusPending);
    dialog->Update();
    EXPECT_FALSE(dialog->mFocusPending);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, dialog->mEdit);
}

TEST_F(NameDialog, OnlyLatin1CharactersWithoutControlsAreTaken)
{
    struct Case {
        char16_t c;
        bool taken;
    };
    const Case cases[] = {
        {u'a', true},   {u'Z', true},   {u' ', true},    {u'~', true},    {0xA0, true},   {0xE9, true},
        {0xFF, true},   {0x100, false}, {0x416, false},  {0x430, false},  {0x20AC, false}, {0xD83D, false},
        {0x1F, false},  {0x7F, false},  {0x85, false},   {0x9F, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog->AllowChar(5, c.c), c.taken) << int(c.c);
        EXPECT_EQ(IsNameChar(c.c), c.taken) << int(c.c);
    }
    EXPECT_TRUE(dialog->AllowText(5, u"Mei \u00e9t\u00e9"));
    EXPECT_FALSE(dialog->AllowText(5, u"Mei\u0416"));
    EXPECT_FALSE(dialog->AllowText(5, u"ThirteenChars"));
}

TEST_F(NameDialog, BlanksAreTrimmedAndAnEmptyNameIsRefused)
{
    struct Case {
        std::u16string typed;
        int button;
        bool leaves;
        std::u16string name;
    };
    const std::vector<Case> cases = {
        {u"   ", UserNameDialog::kOkButton, false, u""},
        {u"", UserNameDialog::kOkButton, false, u""},
        {u"  Mei ", UserNameDialog::kOkButton, true, u"Mei"},
        {u" ", 2, true, u""}, // Cancel leaves whatever the field holds
    };
    for (const Case& c : cases) {
        UserNameDialog name("UI/NewUser.txt");
        name.mEdit->mString = c.typed;
        name.ButtonDepress(c.button);
        EXPECT_EQ(name.mState == FlyWidget_t::kFlyingOut, c.leaves);
        EXPECT_EQ(name.GetName(), c.name);
        if (c.leaves) {
            EXPECT_EQ(name.mPressedId, c.button);
        }
    }
    // Enter in the field is OK.
    UserNameDialog name("UI/NewUser.txt");
    name.mEdit->mString = u"   ";
    name.EditWidgetText(5, name.mEdit->mString);
    EXPECT_EQ(name.mState, FlyWidget_t::kFlyingIn);
    name.mEdit->mString = u"Lin";
    name.EditWidgetText(5, name.mEdit->mString);
    EXPECT_EQ(name.mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(name.mPressedId, UserNameDialog::kOkButton);
}

TEST_F(NameDialog, TypingStopsAtTwelveCharactersAndSkipsOthersBeyondLatin1)
{
    const std::string font = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";
    fs::create_directories(env.mDir / "fonts");
    fs::copy_file(font, env.mDir / "fonts/DejaVuSans12");
    fs::copy_file(font + ".tga", env.mDir / "fonts/DejaVuSans12.tga");
    Korvo::EditWidget& edit = *dialog->mEdit;
    edit.SetFont(UIDescription::GetFont(-1, "fonts/DejaVuSans12"));
    ASSERT_NE(edit.mFont, nullptr);
    for (char16_t c : std::u16string(u"Mei\u0416 Lin\u20ac"))
        edit.ProcessKey(0, c);
    EXPECT_EQ(edit.mString, u"Mei Lin");
    for (char16_t c : std::u16string(u"abcdefgh"))
        edit.ProcessKey(0, c);
    EXPECT_EQ(edit.mString, u"Mei Linabcde");
    ReleaseUiFonts(); // the field keeps a copy of its own
}

} // namespace
