// A game under way, as the player meets it at the main menu: the real game
// over the program folder, headless. A new adventure whose comic was seen is
// continued from the map rather than begun again; New Game in the
// select-game pop-up asks before it replaces the game under way, and only
// OK replaces it (Cancel and Escape keep it, on the disk too).
#include "tests/e2e/CampaignPlayer.h"

#include "game/ui/dialogs/MessageDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace gameunderwaytest {

namespace {

constexpr int kSelectGame = MainScreen::kSelectGameDialogId;
constexpr int kQuestion = MainScreen::kQuestionDialogId;

class GameUnderWay : public ::testing::Test {
protected:
    // Ann, written before the game starts, in the middle of an adventure:
    // 7,971 points at level 1-2.
    void MakeAnnUnderWay()
    {
        std::filesystem::create_directories(c.SavesFolder());
        ProfileManager profiles;
        profiles.Load(c.SavesFolder() + "users.dat");
        auto ann = std::make_unique<UserProfile>(u"Ann");
        ProgressRecord& adventure = ann->progress[UserProfile::kAdventure];
        adventure.gameStarted = true;
        adventure.totalScore = kScore;
        adventure.stageIndex = 0;
        adventure.levelPosition = 1;
        adventure.levelOrder = {-1, 1, 2, 3, 4};
        profiles.AddUser(std::move(ann));
        profiles.SaveCurrentUser();
        savefiles::Finish();
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(c.Start());
        c.mApp->mDrawEvery = 1;
    }
    // Adventure on the menu, up to the select-game pop-up, flown in.
    void OpenSelectGame()
    {
        player.ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
        ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(kSelectGame) != nullptr; }, 10000))
            << "the game under way is offered to continue; on " << c.Screen();
    }
    // New Game in the select-game pop-up, up to the question, flown in.
    void PressNewGame()
    {
        c.ClickButton([&] { return c.ShownPopup(kSelectGame); }, MainScreen::kNewGameButton, "New Game");
        ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(kQuestion) != nullptr; }, 10000))
            << "New Game asks first; on " << c.Screen();
        EXPECT_EQ(c.Dialog(kSelectGame), nullptr) << "the select-game pop-up stays under the question";
        auto* question = dynamic_cast<MessageDialog*>(c.Dialog(kQuestion));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->mMessage, GetText("NewGameWarning"));
        EXPECT_NE(question->GetUIDescription().GetWidget("Cancel"), nullptr) << "the question has a way out";
    }
    // Ann's game as the disk keeps it is the one she left.
    void ExpectAnnsGameKept()
    {
        const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
        EXPECT_TRUE(saved.gameStarted);
        EXPECT_EQ(saved.totalScore, kScore);
        EXPECT_EQ(saved.levelPosition, 1);
    }

    static constexpr int kScore = 7971;
    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

TEST_F(GameUnderWay, AfterTheComicAndBackFromTheMapAdventureOffersToContinue)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure()); // the comic, skipped, then the map
    EXPECT_TRUE(c.SavedProgress(UserProfile::kAdventure).gameStarted) << "the adventure has begun";
    player.ClickOnScreen("map", MapWidget_t::kBack, "Back");
    ASSERT_TRUE(player.WaitForScreen("menu"));

    ASSERT_NO_FATAL_FAILURE(OpenSelectGame());
    EXPECT_NE(c.Screen(), "comic");
    c.ClickButton([&] { return c.ShownPopup(kSelectGame); }, MainScreen::kContinueButton, "Continue");
    ASSERT_TRUE(player.WaitForScreen("map")) << "Continue goes on from the map, the comic is not played again";
}

TEST_F(GameUnderWay, NewGameAsksAndCancelOrEscapeKeepsTheGame)
{
    MakeAnnUnderWay();
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_NO_FATAL_FAILURE(OpenSelectGame());
    ASSERT_NO_FATAL_FAILURE(PressNewGame());
    ExpectAnnsGameKept();
    c.ClickButton([&] { return c.ShownPopup(kQuestion); }, MessageDialog::kCancel, "Cancel");
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(kQuestion) == nullptr; }, 10000));
    c.RunFor(2000);
    EXPECT_EQ(c.Screen(), "menu");
    ExpectAnnsGameKept();

    // Escape on the question is its Cancel.
    ASSERT_NO_FATAL_FAILURE(OpenSelectGame());
    ASSERT_NO_FATAL_FAILURE(PressNewGame());
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(kQuestion) == nullptr; }, 10000));
    c.RunFor(2000);
    EXPECT_EQ(c.Screen(), "menu");
    ExpectAnnsGameKept();

    // The game under way is still there to continue.
    ASSERT_NO_FATAL_FAILURE(OpenSelectGame());
}

TEST_F(GameUnderWay, NewGameConfirmedBeginsAnew)
{
    MakeAnnUnderWay();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenSelectGame());
    ASSERT_NO_FATAL_FAILURE(PressNewGame());
    c.ClickButton([&] { return c.ShownPopup(kQuestion); }, MessageDialog::kOk, "OK");
    ASSERT_TRUE(player.WaitForScreen("comic")) << "the new adventure opens with its comic";
    const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
    EXPECT_EQ(saved.totalScore, 0);
    EXPECT_EQ(saved.levelPosition, 0);
}

TEST_F(GameUnderWay, EscapeLeavesTheSelectGamePopUpWithTheGameKept)
{
    MakeAnnUnderWay();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenSelectGame());
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(kSelectGame) == nullptr; }, 10000));
    c.RunFor(2000);
    EXPECT_EQ(c.Screen(), "menu");
    EXPECT_EQ(c.Dialog(kQuestion), nullptr);
    ExpectAnnsGameKept();
}

} // namespace

} // namespace gameunderwaytest
