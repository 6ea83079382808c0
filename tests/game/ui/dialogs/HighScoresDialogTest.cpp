// The high-score table on the screen: the rows' places and texts, the row a
// new score took marked by the bar and the sparkles (and only a row of the
// table), the reset that asks first and saves at once, and where the back
// button leads.
#include "game/ui/dialogs/HighScoresDialog.h"

#include "game/base/ImagesManager.h"
#include "game/effects/IniParticleSystem.h"
#include "game/effects/SpriteDescr.h"
#include "game/profile/ScoreTable.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/profile/ProfileTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace KorvoTest;

// Fixture for the tests below: it writes the dialog's description, particle and animation files,
// loads the score table and sets up the global images manager before a test builds a dialog. The
// destructor body runs while the base's app and the table still exist.
struct HighScores : ::testing::Test, uitest::RunningApp {
    HighScores()
    {
        // ListColor packs a colour into a point's X: 0x123456 is expected back as red 0x12, green
        // 0x34 and blue 0x56, with full alpha.
        Write("ui/HighScores.txt", "[Back]\nType=Button\nID=1\nPosition=620,672,120,48\n"
                                   "[Reset]\nType=Button\nID=2\nPosition=284,672,120,48\n"
                                   "[CaptionPos]\nType=Point\nX=512\nY=80\n"
                                   "[ListColor]\nType=Point\nX=0x123456\nY=0\n");
        Write("particles/highscores.ini", "[Default]\nnEmission=100\nfParticleLifeMin=1\nfParticleLifeMax=1\n"
                                          "ImageFile=none.png\n");
        WritePicture(env.mDir / "images/userbar.png", 100, 20);
        // Two columns of 50 x 20 cut the 100 x 20 picture into the frames 0 and 1.
        Write("data/userbar.anim", "[Main]\nSprite=Bar\nFrames=0,1\nFrameDelay=5\n"
                                   "[Bar]\nImageFile=images/userbar.png\nRects=0,0,50,20\nColCount=2\nRowCount=1\n");
        // The fixture writes no score file itself; the tests then find User0 to User9, with 10,000
        // points falling by 1,000 a row.
        table.Load(saves / "scoretable.dat");
        // Sprite pictures come from the game's images manager.
        gImagesManager = new ImagesManager(&app);
    }
    ~HighScores() override
    {
        // The cached sprites go first, while the manager their pictures come from is still there.
        SpriteCache::DeleteAll();
        delete gImagesManager;
        // Cleared so that no later test finds a pointer to the deleted manager.
        gImagesManager = nullptr;
    }

    profiletest::SavesFolder saves;
    ScoreTable table;
};

TEST_F(HighScores, TenRowsAtTheirPlacesWithNamesAndScoresWithCommas)
{
    HighScoresDialog screen(table, -1);
    EXPECT_EQ(screen.mId, HighScoresDialog::kDialogId);
    EXPECT_TRUE(screen.mIsModal);
    struct Case {
        int row;
        Korvo::Point name, score;
        std::u16string nameText, scoreText;
    };
    // Rows stand 40 apart from y 246, so row 4 is at 246 + 4 * 40 = 406 and row 9 at 606.
    const Case cases[] = {
        {0, {155, 246}, {610, 246}, u"User0", u"10,000"},
        {4, {155, 406}, {610, 406}, u"User4", u"6,000"},
        {9, {155, 606}, {610, 606}, u"User9", u"1,000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen.mRowPlaces[c.row].name, c.name);
        EXPECT_EQ(screen.mRowPlaces[c.row].score, c.score);
        EXPECT_EQ(screen.NameText(c.row), c.nameText);
        EXPECT_EQ(screen.ScoreText(c.row), c.scoreText);
    }
    // Row 10 is one past the last, and its text is empty.
    EXPECT_EQ(screen.ScoreText(10), u"");
    EXPECT_EQ(screen.mListColor, Korvo::Color(0x12, 0x34, 0x56, 255));
    // The screen marks no row.
    EXPECT_EQ(screen.mHighlightRow, -1);
    EXPECT_EQ(screen.mParticles, nullptr);
}

TEST_F(HighScores, TheNewScoresRowGetsTheBarAndSparkles)
{
    // 9500 falls between the default 10,000 and 9,000, so the new score takes index 1.
    const int row = table.Insert(u"Mei", 9500, 2, 3);
    ASSERT_EQ(row, 1);
    HighScoresDialog popup(table, row);
    EXPECT_EQ(popup.NameText(1), u"Mei");
    EXPECT_EQ(popup.ScoreText(1), u"9,500");
    EXPECT_EQ(popup.mHighlightRow, 1);
    EXPECT_EQ(popup.mUserBar.x, 530.0f);
    EXPECT_EQ(popup.mUserBar.y, 279.0f); // 246 + 40 - 7
    EXPECT_TRUE(popup.mUserBar.IsPlaying());
    ASSERT_NE(popup.mParticles, nullptr);
    EXPECT_EQ(popup.mParticles->mEmission, 100); // read from its file
    EXPECT_FALSE(popup.mParticles->IsStopped());
    // Particles appear over time, so the popup is updated before they are counted.
    for (int i = 0; i < 20; ++i)
        popup.Update();
    EXPECT_GT(popup.mParticles->GetCount(), 0);
    // The sparkles come from the same point as the bar.
    EXPECT_EQ(popup.mParticles->mLocationX, 530.0f);
    EXPECT_EQ(popup.mParticles->mLocationY, 279.0f);
}

TEST_F(HighScores, OnlyARowOfTheTableIsMarked)
{
    // Valid rows are 0 to 9: 10 is the first one past the end, and -2 is a negative other than the
    // usual -1.
    for (int row : {10, 11, -2, 1000}) {
        HighScoresDialog popup(table, row);
        EXPECT_EQ(popup.mHighlightRow, -1) << row;
        EXPECT_EQ(popup.mParticles, nullptr) << row;
    }
}

TEST_F(HighScores, DrawsTheBarOnlyForAMarkedRow)
{
    Korvo::MemoryImage plain, marked;
    plain.Create(1024, 768);
    marked.Create(1024, 768);
    HighScoresDialog screen(table, -1);
    HighScoresDialog popup(table, 0);
    // Without the particles, the marked picture differs from the plain one by the bar only.
    popup.mParticles.reset(); // the bar alone
    {
        Korvo::Graphics g(&plain);
        screen.Draw(&g);
    }
    {
        Korvo::Graphics g(&marked);
        popup.Draw(&g);
    }
    // The bar's cell (50 x 20) is centred on (530, 239).
    auto at = [](Korvo::MemoryImage& image, int x, int y) { return image.GetBits()[y * 1024 + x]; };
    // The bar's colour, give or take the blend's rounding.
    auto isBar = [](uint32_t pixel) {
        // Compares blue, green and red in turn and leaves alpha out; a wanted green of 0x40, or
        // 64, accepts 62 to 66.
        for (int shift : {0, 8, 16}) {
            const int got = int(pixel >> shift & 0xFF), want = int(0xFF8040C0u >> shift & 0xFF);
            if (got < want - 2 || got > want + 2)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(isBar(at(marked, 530, 239))) << std::hex << at(marked, 530, 239);
    EXPECT_FALSE(isBar(at(plain, 530, 239)));
    // The bar covers about y 229 to 249, so at y 500 both pictures must agree.
    EXPECT_EQ(at(plain, 530, 500), at(marked, 530, 500));
}

TEST_F(HighScores, ResetAsksFirstThenClearsTheMarkAndSavesTheDefaultTable)
{
    table.Insert(u"Mei", 9500, 2, 3);
    savefiles::Flush();
    HighScoresDialog popup(table, 1);
    // The first question is refused, the second confirmed.
    saves.mServices.mAnswers = {false, true};
    popup.ButtonDepress(HighScoresDialog::kResetButton);
    // Question 4 is the ResetHighScores one, asked exactly once so far.
    EXPECT_EQ(saves.mServices.mMessageBoxes, std::vector<int>{4});
    EXPECT_EQ(popup.NameText(1), u"Mei");
    EXPECT_NE(popup.mParticles, nullptr);

    popup.ButtonDepress(HighScoresDialog::kResetButton);
    EXPECT_EQ(popup.NameText(1), u"User1");
    EXPECT_EQ(popup.mHighlightRow, -1);
    EXPECT_EQ(popup.mParticles, nullptr);
    // Pending saves must reach the disk before the file is read back.
    savefiles::Flush();
    ScoreTable read;
    read.Load(saves / "scoretable.dat");
    EXPECT_EQ(read.GetRow(1)->name, u"User1");
}

TEST_F(HighScores, BackLeadsToTheMenuFromTheBoardsPopupElseBack)
{
    HighScoresDialog screen(table, -1);
    screen.mParams[0] = 1;
    screen.ButtonDepress(HighScoresDialog::kBackButton);
    screen.mParams[0] = 0;
    screen.ButtonDepress(HighScoresDialog::kBackButton);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(saves.mServices.mSwitches, (std::vector<int>{3, 30}));
}

} // namespace

namespace {

class BackRecorder : public Korvo::DialogListener {
public:
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int dialogId, int buttonId) override { mHeard.emplace_back(dialogId, buttonId); }
    std::vector<std::pair<int, int>> mHeard;
};

TEST_F(HighScores, ThePopupOverTheBoardTellsItsBackListenerInsteadOfSwitching)
{
    HighScoresDialog popup(table, 0);
    // With this parameter and no listener, the back button would ask for switch 3, as in the test
    // above.
    popup.mParams[0] = 1;
    BackRecorder board;
    popup.mBackListener = &board;
    popup.ButtonDepress(HighScoresDialog::kBackButton);
    EXPECT_TRUE(saves.mServices.mSwitches.empty());
    EXPECT_EQ(board.mHeard, (std::vector<std::pair<int, int>>{{HighScoresDialog::kDialogId, 1}}));
}

} // namespace
