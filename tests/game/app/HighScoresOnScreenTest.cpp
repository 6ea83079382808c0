// The high-score table as a player meets it after the end of the story, in
// the real game (the program folder, headless): the game-over pages lead to
// the table, where the row the new score took is marked by the gold bar and
// its sparkles in the frame the player gets; the table opened later from
// the main menu shows the same rows unmarked.
//
// The frames looked at are kept in "high_scores_pictures/" of the test's
// working folder.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/game/app/TheEnding.h"

#include "game/profile/SaveFiles.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "graphics/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace highscoresonscreentest {

namespace {

using campaign::Campaign;
using campaign::CampaignPlayer;

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

// The test's working folder, taken before the game moves to its program
// folder.
const std::filesystem::path kPictures = std::filesystem::absolute("high_scores_pictures");

// The frame the player gets now: one drawn at once.
platform::HeadlessFrame Frame(Campaign& c) { return c.DrawnFrame(); }

void Keep(const platform::HeadlessFrame& frame, const std::string& name)
{
    Campaign::WritePicture(kPictures / name, frame);
}

// Pixels of the band of rows [top, top + height) that differ by more than a
// few levels between two frames.
int Changed(const platform::HeadlessFrame& a, const platform::HeadlessFrame& b, int top, int height)
{
    int changed = 0;
    for (int y = std::max(top, 0); y < std::min(top + height, a.height); ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// The band of the screen a row of the table takes: its line of text, 40
// pixels apart from the next.
constexpr int kRowPitch = 40;
int RowTop(int row) { return HighScoresDialog::PlaceOf(row).name.mY - kRowPitch / 4; }

TEST(HighScoresOnScreen, TheTableAfterTheEndingMarksTheRowOfTheNewScore)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Ann");
    CampaignPlayer player(c);
    // Others have played before and filled the table, so that the final
    // score (5,000 points before the last level, and its time bonus) takes
    // a row in its lower half.
    std::filesystem::create_directories(c.SavesFolder());
    ScoreTable::Instance().Load(c.SavesFolder() + "scoretable.dat");
    int score = 99000;
    for (const char16_t* name : {u"Kit", u"Lin", u"Mo", u"Nan", u"Oki", u"Pim", u"Qiu", u"Ren", u"Sol"}) {
        ScoreTable::Instance().Insert(name, score, 5, 5);
        score -= 11000;
    }
    ScoreTable::Instance().Save();
    ScoreTable::DestroyInstance();
    savefiles::Finish();
    ASSERT_NO_FATAL_FAILURE(theending::PlayToTheEnding(c, player, 5000));

    // The row the final score took.
    const int total = ProfileManager::Instance().GetProgress()->totalScore;
    int row = -1;
    for (int i = 0; i < HighScoresDialog::kRows && row < 0; ++i)
        if (const ScoreEntry* entry = ScoreTable::Instance().GetRow(i); entry != nullptr && entry->name == u"Ann")
            row = i;
    ASSERT_GE(row, 0) << "the final score " << total << " is not in the table";

    // The pages' button turns them, then leaves to the table.
    ASSERT_TRUE(c.RunUntil(
        [&] {
            if (c.Screen() != "gameover")
                return c.Screen() != "switching";
            if (Korvo::Widget* done = campaign::ButtonById(c.mApp->Screen<ScreenRole::GameOver>(), 1))
                c.Click(done);
            c.RunFor(200);
            return false;
        },
        120000));
    ASSERT_EQ(c.Screen(), "scores");
    c.MoveTo(1000, 20);
    c.RunFor(1500);
    const platform::HeadlessFrame marked = Frame(c);
    Keep(marked, "after_the_ending.png");

    // Back on the menu, the table opened again: the same rows, none marked.
    player.ClickOnScreen("scores", HighScoresDialog::kBackButton, "Back");
    ASSERT_TRUE(player.WaitForScreen("menu"));
    player.ClickOnScreen("menu", MainScreen::kScores, "Scores");
    ASSERT_TRUE(player.WaitForScreen("scores"));
    c.MoveTo(1000, 20);
    c.RunFor(1500);
    const platform::HeadlessFrame unmarked = Frame(c);
    Keep(unmarked, "from_the_menu.png");

    // The new score's row stands out; a row far from it does not.
    const int far = row < HighScoresDialog::kRows / 2 ? HighScoresDialog::kRows - 1 : 0;
    const int onRow = Changed(marked, unmarked, RowTop(row), kRowPitch);
    const int onFar = Changed(marked, unmarked, RowTop(far), kRowPitch);
    std::printf("High scores: row %d (%d points) marked by %d pixels; row %d by %d\n", row, total, onRow, far, onFar);
    EXPECT_GT(onRow, 3000) << "the row " << row << " of the new score is not marked after the ending";
    EXPECT_LT(onFar, 100) << "the row " << far << " changed too";
}

} // namespace

} // namespace highscoresonscreentest
