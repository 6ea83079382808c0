// The story as the player gets it from the real game (the program folder,
// headless, the frames it presents): the comic, the ending and the history
// pages show their lines in the story pop-up's bubble (the tip's picture
// framing the line, its ink legible on its paper) and hear "tipwindow" as
// it comes; the ending's pages leave by Escape, the comic by "Skip"; the
// board's stage story speaks from its dialog box. The shipped stories keep
// their bubbles on the screen and off the pictures they tell of: the comic's
// panels, the ending's buttons, the friend and Mei on the board.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/effects/Picture.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/MemoryImage.h"
#include "tests/support/HeardSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace storyonscreen {
namespace {

using campaign::Campaign;
using campaign::CampaignPlayer;

bool CanRun() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/data/comix.txt"); }

// The first line of a shipped story file, as its reader reads it.
Korvo::Rect FirstLine(const std::string& rel)
{
    IniFile_t file;
    file.LoadFromFile(std::string(KORVO_PROGRAM_DIR) + "/" + rel, true);
    const PagedFileSpec spec = ReadPagedFile(file, rel, nullptr);
    if (spec.pages.empty() || spec.pages[0].items.empty())
        return Korvo::Rect();
    return spec.pages[0].items[0].rect;
}

// The pixels of the box picture's two top corners (the third of its size at
// each, drawn one to one by the box) that differ in the presented frame from
// the picture's own, where the picture is opaque; the box's frame has its
// top-left at (x, y) and the width given. A rounding step a channel is the
// picture's own colour. -1 when the picture has no opaque corner pixel.
int TopCornersDiffer(const platform::HeadlessFrame& frame, Korvo::MemoryImage& box, int x, int y, int width)
{
    const int cw = box.GetWidth() / 3, ch = box.GetHeight() / 3;
    const uint32_t* bits = box.GetBits();
    int differ = 0, opaque = 0;
    for (int corner = 0; corner < 2; ++corner) {
        const int sx = corner == 0 ? 0 : box.GetWidth() - cw;
        const int dx = corner == 0 ? x : x + width - cw;
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i) {
                const uint32_t want = bits[size_t(j) * size_t(box.GetWidth()) + size_t(sx + i)];
                if ((want >> 24) != 0xFF || dx + i < 0 || dx + i >= frame.width || y + j < 0 || y + j >= frame.height)
                    continue;
                ++opaque;
                const uint32_t got = frame.At(dx + i, y + j);
                for (int shift : {0, 8, 16})
                    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) {
                        ++differ;
                        break;
                    }
            }
    }
    return opaque == 0 ? -1 : differ;
}

double Luminance(uint32_t rgb)
{
    auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

// How far apart the line's ink reads from the bubble's paper in the frame:
// the darkest pixel of the text's rectangle against its lightest (1 the
// same, 21 black on white).
double InkContrast(const platform::HeadlessFrame& frame, const Korvo::Rect& text)
{
    double darkest = 1.0, lightest = 0.0;
    for (int y = text.mY; y < text.mY + std::max(text.mHeight, 18); ++y)
        for (int x = text.mX; x < text.mX + text.mWidth; ++x) {
            const double l = Luminance(frame.At(x, y));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    return (lightest + 0.05) / (darkest + 0.05);
}

// Runs until the switch's overlay has gone and the screen shows, then one
// more frame is presented.
void Shown(Campaign& c, CampaignPlayer& player, const std::string& screen)
{
    ASSERT_TRUE(player.WaitForScreen(screen));
    c.NextFrame();
    c.NextFrame();
}

// The line's bubble in the presented frame: the box picture's corners at
// the bubble's place, the line's ink inside it.
void ExpectBubble(Campaign& c, Korvo::MemoryImage* box, const Korvo::Rect& line, const std::string& what)
{
    ASSERT_NE(box, nullptr);
    const platform::HeadlessFrame frame = c.mEnv.mHost.LastFrame();
    ASSERT_EQ(frame.width, GameApp::kScreenWidth);
    EXPECT_EQ(TopCornersDiffer(frame, *box, line.mX - 30, line.mY - 30, line.mWidth + 70), 0) << what;
    EXPECT_GE(InkContrast(frame, line), 7.0) << what << ": the line does not read on its paper";
}

class StoryOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CanRun())
            GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR;
        mRun = std::make_unique<Campaign>("Ann");
        mRun->mDrawEveryOnceStarted = 1;
        mPlayer = std::make_unique<CampaignPlayer>(*mRun);
        ASSERT_NO_FATAL_FAILURE(mRun->Start());
        ASSERT_NO_FATAL_FAILURE(mPlayer->NameFirstPlayer());
    }
    void TearDown() override
    {
        mPlayer.reset();
        mRun.reset();
    }
    std::unique_ptr<Campaign> mRun;
    std::unique_ptr<CampaignPlayer> mPlayer;
};

TEST_F(StoryOnScreen, TheComicTellsInTheStoryBubbleAndSkipEndsIt)
{
    Campaign& c = *mRun;
    testsupport::HeardSounds heard;
    mPlayer->ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
    ASSERT_NO_FATAL_FAILURE(Shown(c, *mPlayer, "comic"));
    // The first line shows whole after a click (the pointer clear of the
    // bubble and the panel).
    c.ClickAt(760, 600);
    c.NextFrame();
    ASSERT_NO_FATAL_FAILURE(ExpectBubble(c, GetImageById(IMAGE_TIP), FirstLine("data/comix.txt"), "the comic"));
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    mPlayer->ClickOnScreen("comic", 1, "Skip");
    ASSERT_TRUE(mPlayer->WaitForScreen("map"));
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
}

TEST_F(StoryOnScreen, TheEndingTellsInTheStoryBubbleAndEscapeTurnsItsPages)
{
    Campaign& c = *mRun;
    testsupport::HeardSounds heard;
    // As the board does after the last level (code 25).
    ASSERT_TRUE(c.mApp->SwitchScreen(25));
    ASSERT_NO_FATAL_FAILURE(Shown(c, *mPlayer, "gameover"));
    c.PressKey(SDLK_ESCAPE); // the first line whole
    c.NextFrame();
    ASSERT_NO_FATAL_FAILURE(ExpectBubble(c, GetImageById(IMAGE_TIP), FirstLine("data/gameover.txt"), "the ending"));
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    // Escape goes on as the button does: line by line, page by page, then
    // away (to the menu: no score of this player entered the table).
    ASSERT_TRUE(c.RunUntil(
        [&] {
            if (c.Screen() != "gameover")
                return c.Screen() != "switching";
            c.PressKey(SDLK_ESCAPE);
            return false;
        },
        60000));
    EXPECT_EQ(c.Screen(), "menu");
    // Every line came with its sound, and no more.
    IniFile_t file;
    file.LoadFromFile(std::string(KORVO_PROGRAM_DIR) + "/data/gameover.txt", true);
    size_t lines = 0;
    for (const PagedFileSpec::Page& page : ReadPagedFile(file, "gameover", nullptr).pages)
        lines += page.items.size();
    EXPECT_EQ(heard.Count("tipwindow"), lines);
}

TEST_F(StoryOnScreen, TheHistoryTellsInTheStoryBubble)
{
    Campaign& c = *mRun;
    ASSERT_TRUE(c.mApp->SwitchScreen(22));
    ASSERT_NO_FATAL_FAILURE(Shown(c, *mPlayer, "history"));
    // Lines run by themselves here; the first is whole after its time.
    c.RunFor(4000);
    c.NextFrame();
    ASSERT_NO_FATAL_FAILURE(
        ExpectBubble(c, GetImageById(IMAGE_TIP), FirstLine("history/history1.txt"), "the history"));
}

// Before the first level the pond's story: its first line in the dialog
// box beside Mei, the friend and Mei each on a place of their own.
TEST_F(StoryOnScreen, TheBoardsStageStorySpeaksFromItsDialogBox)
{
    Campaign& c = *mRun;
    mPlayer->ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
    mPlayer->ClickOnScreen("comic", 1, "Skip");
    mPlayer->ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(mPlayer->WaitForScreen("board"));
    BoardWidjet_t& board = c.Board();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kStoryShown; }, 30000));
    c.ClickAt(600, 560); // the first line whole
    c.NextFrame();
    IniFile_t file;
    file.LoadFromFile(std::string(KORVO_PROGRAM_DIR) + "/" + board.Story().File(), true);
    const PagedFileSpec spec = ReadPagedFile(file, board.Story().File(), nullptr);
    ASSERT_FALSE(spec.pages.empty());
    ASSERT_FALSE(spec.pages[0].items.empty());
    ASSERT_NO_FATAL_FAILURE(ExpectBubble(c, GetImageById(IMAGE_DIALOG), spec.pages[0].items[0].rect, "the board"));
}

// Where every bubble of a shipped story stands, each line laid out by the
// pop-up over the real fonts.
std::vector<Korvo::Rect> Bubbles(const std::string& rel)
{
    PagedPopup popup;
    popup.mBubbleSound = false;
    popup.Load(rel, nullptr);
    std::vector<Korvo::Rect> bubbles;
    for (int step = 0; step < 1000 && !popup.IsFinished(); ++step) {
        if (const TipWidget* bubble = popup.GetBubble())
            bubbles.emplace_back(bubble->mX - 30, bubble->mY - 30, bubble->mWidth, bubble->mHeight);
        popup.SkipText();
        popup.SkipText();
        popup.Update();
    }
    return bubbles;
}

bool Overlap(const Korvo::Rect& a, const Korvo::Rect& b)
{
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

bool OnScreen(const Korvo::Rect& r)
{
    return r.mX >= 0 && r.mY >= 0 && r.mX + r.mWidth <= GameApp::kScreenWidth &&
           r.mY + r.mHeight <= GameApp::kScreenHeight;
}

std::string Show(const Korvo::Rect& r)
{
    return std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
           std::to_string(r.mHeight);
}

TEST_F(StoryOnScreen, TheShippedBubblesStayOnTheScreenAndOffThePictures)
{
    // The comic: a line of panel n's items never covers a panel that shows
    // then (items 0-4 panel 1; 5-9 panels 1 and 2; 10-11 panels 2 and 3,
    // panel 1 gone; 12-16 panels 3 and 4).
    const Korvo::Rect panels[4] = {{27, 24, 470, 330}, {527, 24, 470, 330}, {27, 376, 470, 330}, {527, 376, 470, 330}};
    const std::vector<Korvo::Rect> comic = Bubbles("data/comix.txt");
    ASSERT_EQ(comic.size(), 17u);
    for (size_t i = 0; i < comic.size(); ++i) {
        EXPECT_TRUE(OnScreen(comic[i])) << "comic line " << i << ": " << Show(comic[i]);
        const std::vector<int> shown = i <= 4 ? std::vector<int>{0} : i <= 9 ? std::vector<int>{0, 1}
                                     : i <= 11 ? std::vector<int>{1, 2} : std::vector<int>{2, 3};
        for (int p : shown)
            EXPECT_FALSE(Overlap(comic[i], panels[p])) << "comic line " << i << " covers panel " << p + 1;
    }
    // The ending and the histories: on the screen, clear of their button.
    const Korvo::Rect button = {884, 708, 120, 48};
    std::vector<std::string> pages = {"data/gameover.txt"};
    for (int n = 1; n <= 6; ++n)
        pages.push_back("history/history" + std::to_string(n) + ".txt");
    for (const std::string& rel : pages)
        for (const Korvo::Rect& bubble : Bubbles(rel)) {
            EXPECT_TRUE(OnScreen(bubble)) << rel << ": " << Show(bubble);
            EXPECT_FALSE(Overlap(bubble, button)) << rel << ": " << Show(bubble);
        }

    // The board's stage stories: the friend (the stage's character picture)
    // and Mei (the story picture) each on a place of their own, no portraits
    // of the pages stacked over them, every bubble between the board's frames
    // and clear of both.
    StageList* stages = gStagesAdventure;
    ASSERT_NE(stages, nullptr);
    Korvo::MemoryImage* mei = GetImageById(IMAGE_GIRLDIALOG);
    ASSERT_NE(mei, nullptr);
    int told = 0;
    for (int s = 0; s < stages->GetStageCount(); ++s) {
        const Stage* stage = stages->GetStage(s);
        const PersRecord* pers = gPersCatalog.FindByName(stage->mPers);
        ASSERT_NE(pers, nullptr) << stage->mPers;
        Picture portrait;
        portrait.Load(pers->mPortrait);
        ASSERT_NE(portrait.GetImage(), nullptr) << pers->mPortrait;
        const Korvo::Rect friendAt(pers->mX, pers->mY, portrait.GetImage()->GetWidth(), portrait.GetImage()->GetHeight());
        for (const std::string& rel : stage->mDialogFiles) {
            ++told;
            IniFile_t file;
            file.LoadFromFile(std::string(KORVO_PROGRAM_DIR) + "/" + rel, true);
            const PagedFileSpec spec = ReadPagedFile(file, rel, nullptr);
            const Korvo::Rect meiAt(spec.x, spec.y, mei->GetWidth(), mei->GetHeight());
            EXPECT_TRUE(spec.showGirl) << rel;
            EXPECT_FALSE(Overlap(meiAt, friendAt)) << rel << ": Mei at " << Show(meiAt) << ", the friend at "
                                                   << Show(friendAt);
            for (const PagedFileSpec::Page& page : spec.pages)
                EXPECT_TRUE(page.images.empty()) << rel << ": the board shows the friend and Mei itself";
            for (const Korvo::Rect& bubble : Bubbles(rel)) {
                EXPECT_TRUE(bubble.mY >= 70 && bubble.mY + bubble.mHeight <= 676 && OnScreen(bubble))
                    << rel << ": " << Show(bubble);
                EXPECT_FALSE(Overlap(bubble, meiAt)) << rel << ": " << Show(bubble) << " covers Mei";
                EXPECT_FALSE(Overlap(bubble, friendAt)) << rel << ": " << Show(bubble) << " covers the friend";
            }
        }
    }
    EXPECT_EQ(told, stages->GetStageCount());
}

} // namespace
} // namespace storyonscreen
