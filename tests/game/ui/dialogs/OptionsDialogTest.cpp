// The options: the volumes act at once and go into the player's profile,
// the 3D and full-screen boxes answer what the display and the desktop
// allow with the message boxes 5, 6 and 7, and only OK switches the mode
// and saves the player.
#include "game/ui/dialogs/OptionsDialog.h"

#include "audio/SoundLib.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "game/base/GameSound.h"
#include "game/profile/SaveFiles.h"
#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Korvo;

// Stands in for the display and the desktop: the dialog asks it what is possible and tells it what
// to switch to. A test sets the answers before it makes the dialog, which takes the first state of
// its boxes from them.
class FakeModes : public ScreenModes {
public:
    bool Is3D() override { return mIs3D; }
    bool Supports3D() override { return mSupports3D; }
    bool Recommends3D() override { return mRecommends3D; }
    bool IsWindowed() override { return mWindowed; }
    bool ForcesFullScreen() override { return mForcesFullScreen; }
    void Apply(bool windowed, bool is3D) override { mApplied.emplace_back(windowed, is3D); }

    bool mIs3D = false;
    bool mSupports3D = true;
    bool mRecommends3D = true;
    bool mWindowed = true;
    bool mForcesFullScreen = false;
    // Each Apply call in order, as (windowed, is3D). Empty means that no switch was asked for;
    // Apply leaves mIs3D and mWindowed as they were.
    std::vector<std::pair<bool, bool>> mApplied;
};

// Counts the clicks the dialog asks for instead of sounding them, so a test can tell a quiet
// change from one that is heard.
class CountingOptions : public OptionsDialog {
public:
    using OptionsDialog::OptionsDialog;
    int mClicks = 0;

protected:
    void PlayClick() override { ++mClicks; }
};

// Sliders, check boxes and buttons each have their own IDs, so 1 and 2 come up more than once; the
// dialog hears each kind through its own method. Button 1 is OK, and 7 stands for a button that is
// not.
constexpr const char* kOptionsFile =
    "[Main]\nID=302\nModal=1\nPosition=400,300,400,300\n"
    "[3DMode]\nType=CheckBox\nID=1\nPosition=20,150,32,32\n"
    "[EffectVolume]\nType=Slider\nID=2\nPosition=20,100,300,16\n"
    "[FullScreen]\nType=CheckBox\nID=2\nPosition=20,200,32,32\n"
    "[MusicVolume]\nType=Slider\nID=1\nPosition=20,50,300,16\n"
    "[Ok]\nType=DialogButton\nID=1\n[Other]\nType=DialogButton\nID=7\n";

// The layout has to be on disk before a test body makes its dialog, so the constructor writes it.
// The modes belong to the fixture and outlive a dialog that is local to a test.
struct OptionsFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    OptionsFixture() { Write("ui/options.txt", kOptionsFile); }
    FakeModes modes;
};

using Options = OptionsFixture;

TEST_F(Options, StartsFromThePlayersVolumesAndTheCurrentModesWithoutAClick)
{
    app.SetMusicVolume(0.7);
    app.SetSfxVolume(0.3);
    modes.mIs3D = true;
    modes.mWindowed = false;
    {
        // The inner block ends this dialog before a player is added, so the second one starts
        // afresh from the player's volumes.
        CountingOptions options("ui/options.txt", modes); // no player: the application's volumes
        EXPECT_DOUBLE_EQ(options.mMusicVolume->mVal, 0.7);
        EXPECT_DOUBLE_EQ(options.mEffectVolume->mVal, 0.3);
        EXPECT_TRUE(options.m3DMode->mChecked);
        // The box is the opposite of IsWindowed: mWindowed is false here, so it starts checked.
        EXPECT_TRUE(options.mFullScreen->mChecked);
        EXPECT_EQ(options.mClicks, 0);
        // The sound groups count in whole percents: 0.7 becomes 70.
        EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 70);
        EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 30);
    }
    // A quarter and three quarters are exact in a float, so the sliders' doubles can be compared
    // exactly below. The application still has 0.7 and 0.3 from above, which shows that the
    // player's values win.
    AddPlayer(0.25f, 0.75f);
    modes.mIs3D = false;
    modes.mWindowed = true;
    CountingOptions options("ui/options.txt", modes);
    EXPECT_DOUBLE_EQ(options.mMusicVolume->mVal, 0.25);
    EXPECT_DOUBLE_EQ(options.mEffectVolume->mVal, 0.75);
    EXPECT_FALSE(options.m3DMode->mChecked);
    EXPECT_FALSE(options.mFullScreen->mChecked);
    // Setting the boxes to the current modes asks nothing; a question comes only from a change.
    EXPECT_TRUE(services.mMessageBoxes.empty());
}

TEST_F(Options, TheSlidersChangeTheVolumesLiveAndKeepThemInTheProfile)
{
    UserProfile& player = AddPlayer();
    CountingOptions options("ui/options.txt", modes);

    // Called as the slider would call it. The one value lands in three places: as a float in the
    // profile, as a double in the application and as 62 percent in the music group.
    options.SliderVal(OptionsDialog::kMusicSlider, 0.62);
    EXPECT_FLOAT_EQ(player.musicVolume, 0.62f);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.62);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 62);
    EXPECT_EQ(options.mClicks, 0); // the music slider is quiet

    // The effects: a click on the track sounds the new loudness, a drag
    // does not until it is let go.
    options.SliderVal(OptionsDialog::kEffectsSlider, 0.2);
    EXPECT_FLOAT_EQ(player.effectsVolume, 0.2f);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.2);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 20);
    EXPECT_EQ(options.mClicks, 1);
    options.mEffectVolume->mDragging = true;
    options.SliderVal(OptionsDialog::kEffectsSlider, 0.35);
    EXPECT_EQ(options.mClicks, 1);
    options.mEffectVolume->mDragging = false;
    // The same 0.35 again, now without a drag, does click: it is the drag that keeps the slider
    // quiet, not an unchanged value.
    options.SliderVal(OptionsDialog::kEffectsSlider, 0.35);
    EXPECT_EQ(options.mClicks, 2);

    // Kept when the dialog leaves without OK: nothing puts them back.
    options.ButtonDepress(7);
    EXPECT_FLOAT_EQ(player.musicVolume, 0.62f);
    EXPECT_TRUE(modes.mApplied.empty());
}

TEST_F(Options, WithoutAPlayerTheVolumesStillApply)
{
    CountingOptions options("ui/options.txt", modes);
    options.SliderVal(OptionsDialog::kMusicSlider, 0.1);
    options.SliderVal(OptionsDialog::kEffectsSlider, 0.9);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.1);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 10);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 90);
    // Moving the sliders must not make up a profile to keep the values in.
    EXPECT_EQ(ProfileManager::Instance().GetCurrentUser(), nullptr);
}

TEST_F(Options, TheCheckBoxesAnswerWhatTheDisplayAndDesktopAllow)
{
    enum Action { Check3D, Uncheck3D, CheckFullScreen, UncheckFullScreen };
    // One row is a display and desktop, one change to a box, and what must follow: the message
    // boxes in order, the state the box ends in and the number of clicks.
    struct Case {
        const char* what;
        bool supports3D;
        bool recommends3D;
        bool forcesFullScreen;
        Action action;
        std::vector<int> boxes;
        bool checkedAfter; // the box acted on
        // A refusal counts twice. Checking 3D without support clicks once, box 5 comes, and the
        // dialog's own uncheck clicks again, so 2. Box 6 only warns: the check stays and the count
        // is 1.
        int clicks;
    };
    const Case cases[] = {
        {"no 3D", false, false, false, Check3D, {5}, false, 2}, // the uncheck clicks too
        {"3D not advised", true, false, false, Check3D, {6}, true, 1},
        {"3D fine", true, true, false, Check3D, {}, true, 1},
        {"3D off", false, false, false, Uncheck3D, {}, false, 1},
        {"forced full screen", true, true, true, UncheckFullScreen, {7}, true, 2},
        {"window allowed", true, true, false, UncheckFullScreen, {}, false, 1},
        {"to full screen", true, true, true, CheckFullScreen, {}, true, 1},
    };
    for (const Case& c : cases) {
        services.mMessageBoxes.clear();
        modes.mSupports3D = c.supports3D;
        modes.mRecommends3D = c.recommends3D;
        modes.mForcesFullScreen = c.forcesFullScreen;
        // Each case starts from the opposite of its action, so that the box really changes: 3D is
        // on only before it is unchecked, and the game is windowed unless full screen is about to
        // be unchecked.
        modes.mIs3D = c.action == Uncheck3D;
        modes.mWindowed = c.action != UncheckFullScreen;
        // Made only after the modes are set, since the boxes take their first state as the dialog
        // is built.
        CountingOptions options("ui/options.txt", modes);
        Checkbox* box = c.action == Check3D || c.action == Uncheck3D ? options.m3DMode : options.mFullScreen;
        // With true as the second argument the dialog hears the change, as from a player's press;
        // with false, as in the tests of OK and Escape, the box changes silently.
        box->SetChecked(c.action == Check3D || c.action == CheckFullScreen, true);
        EXPECT_EQ(services.mMessageBoxes, c.boxes) << c.what;
        EXPECT_EQ(box->mChecked, c.checkedAfter) << c.what;
        EXPECT_EQ(options.mClicks, c.clicks) << c.what;
        EXPECT_TRUE(modes.mApplied.empty()) << c.what; // only OK switches
    }
}

TEST_F(Options, OkSwitchesToTheCheckedModesFliesOutAndSavesThePlayer)
{
    const std::string users = env.mDir / "users.dat";
    // There is no such file yet. Loading it first names the place the player is later saved to,
    // inside the test's own folder.
    ProfileManager::Instance().Load(users);
    UserProfile& player = AddPlayer();
    CountingOptions options("ui/options.txt", modes);
    options.SliderVal(OptionsDialog::kMusicSlider, 0.55);
    options.m3DMode->SetChecked(true, false);
    options.mFullScreen->SetChecked(true, false);

    options.ButtonDepress(7); // not OK: the sound only
    EXPECT_TRUE(modes.mApplied.empty());
    EXPECT_NE(options.mState, FlyWidget_t::kFlyingOut);
    EXPECT_FALSE(testsupport::FileExists(users));

    options.ButtonDepress(OptionsDialog::kOk);
    // One click for each of the two buttons. The music slider is quiet and the boxes were set
    // silently, so nothing else counts.
    EXPECT_EQ(options.mClicks, 2);
    // Full screen checked means windowed is false, and 3D checked means is3D is true, hence
    // {false, true}.
    EXPECT_EQ(modes.mApplied, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(options.mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(options.mPressedId, 1);

    // What was saved is read back.
    savefiles::Flush();
    // The manager is dropped so that the next Instance has to take the player from the file and
    // not from memory. The flush has to come first, or the save could still be waiting.
    ProfileManager::DestroyInstance();
    ASSERT_TRUE(ProfileManager::Instance().Load(users));
    ASSERT_NE(ProfileManager::Instance().GetCurrentUser(), nullptr);
    // The margin is a little over one hundredth, so a volume kept only to whole percents still
    // passes.
    EXPECT_NEAR(ProfileManager::Instance().GetCurrentUser()->musicVolume, 0.55f, 0.011f);
    (void)player;
}

// The options have no Cancel: Escape leaves as their OK, the modes the boxes
// show taken and the player saved.
TEST_F(Options, EscapeLeavesAsOk)
{
    const std::string users = env.mDir / "users.dat";
    ProfileManager::Instance().Load(users);
    AddPlayer();
    CountingOptions options("ui/options.txt", modes);
    options.mFullScreen->SetChecked(false, false);
    // 27 is the Escape key.
    options.KeyUp(27);
    EXPECT_EQ(options.mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(options.mPressedId, OptionsDialog::kOk);
    // The game is already windowed and without 3D, just as the boxes show, yet Apply is still
    // called once: leaving as OK doesn't compare the modes first.
    EXPECT_EQ(modes.mApplied.size(), 1u);
    savefiles::Flush();
    EXPECT_TRUE(testsupport::FileExists(users));
}

TEST_F(Options, ADialogDeletedWhileItsQuestionWaitsIsNotTouchedAfter)
{
    // Full screen is on and forced, so unchecking it is sure to raise question 7, and the deletion
    // happens inside that question.
    modes.mForcesFullScreen = true;
    modes.mWindowed = false;
    // On the heap, because the callback below deletes it while one of its own methods is still
    // running. Nothing may use the pointer after that call.
    auto* options = new CountingOptions("ui/options.txt", modes);
    Checkbox* fullScreen = options->mFullScreen;
    // Something in the loop the box runs deletes the options (its opener
    // was killed, say); the answer is not confirmed.
    services.mDuringMessageBox = [&] { delete options; };
    // The dialog is called directly and not through SetChecked, so no method of the box is running
    // when the box goes with its dialog. After the question returns, the dialog may not touch its
    // members or put the check back.
    options->CheckboxChecked(OptionsDialog::kFullScreenBox, false);
    EXPECT_EQ(services.mMessageBoxes, std::vector<int>{7});
    (void)fullScreen; // deleted with the dialog; a touch would be a use after free
}

} // namespace
