// Every word of a screen reads at a glance: nothing of the art lies behind a
// label's letters that it does not stand out from. Read from the frames the
// real game presents, run headless on the program folder from a first start:
// each label's letters against what the frame shows behind them.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/TextLooks.h"

#include "game/minigames/greattree/GreatWidget.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "graphics/ImageLib.h"
#include "game/ui/ButtonHint.h"
#include "game/profile/ProfileManager.h"
#include "game/base/TextTable.h"
#include "game/screens/MainScreen.h"
#include "game/screens/MapWidget.h"
#include "game/screens/SimpleWidget.h"
#include "game/ui/dialogs/HighScoresDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace screenwords {

using textlooks::Legibility;

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

constexpr int kAwayX = 1000, kAwayY = 300;

class ScreenWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramFolderBuilt())
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    }
    void ToMenu()
    {
        ASSERT_NO_FATAL_FAILURE(c.Start());
        ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
        Park();
    }
    void ToBoard()
    {
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        ASSERT_NO_FATAL_FAILURE(player.PlayTheFirstLevel());
        Park();
    }
    void Park()
    {
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(1000);
    }
    // The labels of a UI description by name.
    static std::vector<Korvo::HyperlinkWidget*> Labels(const UIDescription& ui, const std::vector<std::string>& names)
    {
        std::vector<Korvo::HyperlinkWidget*> labels;
        for (const std::string& name : names) {
            auto* label = dynamic_cast<Korvo::HyperlinkWidget*>(ui.GetWidget(name));
            EXPECT_NE(label, nullptr) << "no label " << name;
            labels.push_back(label);
        }
        return labels;
    }
    static void ExpectLegible(const std::vector<Legibility>& found, size_t atLeast)
    {
        EXPECT_GE(found.size(), atLeast) << "fewer labels show than expected";
        for (const Legibility& one : found)
            EXPECT_GE(one.contrast, one.needed)
                << "\"" << one.words << "\" at (" << one.box.x << ", " << one.box.y << ", " << one.box.width << " x "
                << one.box.height << ") stands out only " << one.contrast << ":1 from what lies behind it";
    }

    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

// ------------------------------------------------------------------- the frames

TEST_F(ScreenWords, TheBoardsFrameLeavesItsWordsClear)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const std::vector<std::string> names = {"LevelNameLbl", "GameTypeLbl", "TimeLblCap", "TimeLbl",
                                            "ShowFree1Lbl", "ShowFree2Lbl", "MatchesLbl", "TilesRemainingLbl"};
    ExpectLegible(textlooks::Legible(c, Labels(c.Board().UI(), names)), names.size());
}

TEST_F(ScreenWords, TheMenusBandsLeaveThePlayersNameClear)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    MainScreen& menu = *c.mApp->Screen<ScreenRole::MainMenu>();
    ExpectLegible(textlooks::Legible(c, Labels(menu.GetUIDescription(), {"WelcomeLbl", "NameLbl", "Sponsor"})), 2);
}

// ------------------------------------------------------------------- the titles

TEST_F(ScreenWords, TheMapsStageTitleReadsOverTheSky)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    Park();
    ExpectLegible(textlooks::Legible(c, Labels(c.mApp->Screen<ScreenRole::Map>()->mUI, {"Stage", "StageName"})), 2);
}

TEST_F(ScreenWords, TheHighScoresCaptionStandsClearOfThePlatesScrolls)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    player.ClickOnScreen("menu", MainScreen::kScores, "Scores");
    ASSERT_TRUE(player.WaitForScreen("scores"));
    Park();
    ExpectLegible(textlooks::Legible(c, Labels(c.mApp->Screen<ScreenRole::HighScores>()->mUI, {"CaptionText"})), 1);
}

TEST_F(ScreenWords, TheNameDialogsHeaderCarriesItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(GameServices::kUserNameDialogId) != nullptr; }, 10000));
    Park();
    FlyWidget_t* dialog = c.ShownPopup(GameServices::kUserNameDialogId);
    const std::vector<Legibility> found = textlooks::Legible(c, Labels(dialog->GetUIDescription(), {"Title"}));
    ExpectLegible(found, 1);
    ASSERT_EQ(found.size(), 1u);
    // On the red header, the top 50 pixels of the pop-up, centred across it.
    const Korvo::Point at = dialog->GetAbsPos();
    const testsupport::Box& box = found[0].box;
    EXPECT_GE(box.y, at.mY + 14);
    EXPECT_LE(box.y + box.height, at.mY + 54) << "the title runs off the header";
    EXPECT_NEAR(box.x + box.width / 2, at.mX + dialog->mWidth / 2, 2) << "the title is not centred";
}

TEST_F(ScreenWords, TheOptionsTitleIsCentredInTheTitleLetters)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    player.ClickOnScreen("menu", MainScreen::kOptions, "Options");
    constexpr int kOptionsDialogId = 302;
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(kOptionsDialogId) != nullptr; }, 10000));
    Park();
    FlyWidget_t* dialog = c.ShownPopup(kOptionsDialogId);
    const std::vector<Korvo::HyperlinkWidget*> labels = Labels(dialog->GetUIDescription(), {"Title", "MusicLabel"});
    const std::vector<Legibility> found = textlooks::Legible(c, labels);
    ExpectLegible(found, 2);
    ASSERT_EQ(found.size(), 2u);
    const Korvo::Point at = dialog->GetAbsPos();
    const testsupport::Box& title = found[0].box;
    EXPECT_NEAR(title.x + title.width / 2, at.mX + dialog->mWidth / 2, 2) << "the title is not centred";
    EXPECT_GE(labels[0]->mFont->GetHeight(), labels[1]->mFont->GetHeight() * 3 / 2)
        << "the title's letters are no larger than the words under it";
}

// --------------------------------------------------------------------- the map

// What of the screen shows the part asked for: the pixels that change when
// it is hidden.
std::vector<bool> PixelsOf(campaign::Campaign& c, const std::function<void(bool)>& show)
{
    // What moves by itself (Mei's wings, her glitter) between two frames
    // does not count.
    const testsupport::Shot with = boardlooks::Frame(c);
    const testsupport::Shot again = boardlooks::Frame(c);
    // What the test hides or shows is set behind the game's back: the whole
    // screen is drawn again, or a screen drawn only where it moves (the 2D
    // road keeps the screen between frames) would go on showing it as it was.
    show(false);
    c.mApp->mWidgetManager->MarkAllDirty();
    const testsupport::Shot without = boardlooks::Frame(c);
    show(true);
    c.mApp->mWidgetManager->MarkAllDirty();
    std::vector<bool> mask(size_t(with.width) * size_t(with.height));
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            mask[size_t(y) * size_t(with.width) + size_t(x)] = boardlooks::Differs(with.At(x, y), without.At(x, y), 24) &&
                                                             !boardlooks::Differs(with.At(x, y), again.At(x, y), 8);
    return mask;
}

// On every stage, at its first and its last level: Mei, standing where the
// friend before met her, hides nothing of the friends' badges; the scroll
// arrows hide neither the badges nor Mei.
TEST_F(ScreenWords, TheMapsBadgesShowWhereMeiAndTheArrowsStand)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    MapWidget_t& map = *c.mApp->Screen<ScreenRole::Map>();
    ProgressRecord* progress = ProfileManager::Instance().GetProgress();
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(gStagesAdventure, nullptr);
    std::vector<Korvo::Widget*> arrows = {map.mUI.GetWidget("ScrollLeft"), map.mUI.GetWidget("ScrollRight")};
    for (int stage = 0; stage < gStagesAdventure->GetStageCount(); ++stage) {
        const int levels = gStagesAdventure->GetStage(stage)->GetLevelCount(progress->gameType);
        for (const int position : {0, std::max(levels - 1, 0)}) {
            progress->stageIndex = stage;
            progress->levelPosition = position;
            map.Activate();
            Park();
            // The drifting clouds would change the frames by themselves.
            map.mClouds.clear();
            // Each badge on the screen (its picture, the map scrolled), Mei's
            // pixels about where she stands, the arrows' rectangles.
            const float scroll = map.mScroller.Position() * 1024.0f;
            std::vector<testsupport::Box> badges;
            for (Picture& badge : map.mPortraits)
                if (badge.visible && badge.GetImage() != nullptr)
                    badges.push_back(testsupport::Box{static_cast<int>(badge.x - scroll), static_cast<int>(badge.y),
                                                      badge.GetImage()->GetWidth(), badge.GetImage()->GetHeight()});
            const bool onRoad = map.mHeroineOnRoad;
            const std::vector<bool> mei = PixelsOf(c, [&](bool shown) { map.mHeroineOnRoad = shown && onRoad; });
            const int meiX = static_cast<int>(map.mHeroine->x - scroll), meiY = static_cast<int>(map.mHeroine->y);
            const std::string where = "stage " + std::to_string(stage + 1) + ", level " + std::to_string(position + 1);
            for (Korvo::Widget* arrow : arrows) {
                long hidden = 0;
                for (int y = arrow->mY; y < arrow->mY + arrow->mHeight; ++y)
                    for (int x = arrow->mX; x < arrow->mX + arrow->mWidth; ++x)
                        hidden += mei[size_t(y) * 1024 + size_t(x)];
                EXPECT_EQ(hidden, 0) << "an arrow covers Mei on " << where;
            }
            for (const testsupport::Box& badge : badges) {
                long hidden = 0;
                for (int y = std::max(badge.y, meiY - 150); y < std::min(badge.y + badge.height, meiY + 150); ++y)
                    for (int x = std::max(badge.x, meiX - 150); x < std::min(badge.x + badge.width, meiX + 150); ++x)
                        if (x >= 0 && x < 1024 && y >= 0 && y < 768)
                            hidden += mei[size_t(y) * 1024 + size_t(x)];
                EXPECT_EQ(hidden, 0) << "Mei stands over the badge at (" << badge.x << ", " << badge.y << ") on "
                                     << where;
                for (Korvo::Widget* arrow : arrows) {
                    const bool apart = arrow->mX >= badge.x + badge.width || badge.x >= arrow->mX + arrow->mWidth ||
                                       arrow->mY >= badge.y + badge.height || badge.y >= arrow->mY + arrow->mHeight;
                    EXPECT_TRUE(apart) << "an arrow covers the badge at (" << badge.x << ", " << badge.y << ") on "
                                       << where;
                }
            }
        }
    }
}

// ------------------------------------------------------------ the great tree

bool Apart(const testsupport::Box& a, const testsupport::Box& b)
{
    return a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height || b.y >= a.y + a.height;
}
testsupport::Box BoxOf(const AlphaStaticImage& picture)
{
    const Korvo::MemoryImage* image = picture.image.Get();
    return image == nullptr ? testsupport::Box{}
                            : testsupport::Box{static_cast<int>(picture.x), static_cast<int>(picture.y), image->GetWidth(),
                                               image->GetHeight()};
}
testsupport::Box BoxOf(const Korvo::Widget& widget) { return {widget.mX, widget.mY, widget.mWidth, widget.mHeight}; }

// The Great Tree is fed on the last stage's board: behind it the board
// shows the Great Tree itself, and its jars stand clear of the friend's
// portrait and of the board's buttons.
TEST_F(ScreenWords, TheGreatTreesJarsStandClearOnTheGreatTreesOwnBackground)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = c.Board();
    ProgressRecord* progress = ProfileManager::Instance().GetProgress();
    ASSERT_NE(progress, nullptr);
    // The tree's level: the last stage's fifth.
    progress->stageIndex = gStagesAdventure->GetStageCount() - 1;
    progress->levelPosition = 4;
    ASSERT_TRUE(board.StartLevel(true));
    ASSERT_EQ(board.HostedGame().Id(), 4) << "the Great Tree is not the game before the last stage's fifth level";
    board.StartMiniGame();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Game() != nullptr; }, 30000));
    auto* tree = dynamic_cast<GreatWidget*>(board.HostedGame().Game());
    ASSERT_NE(tree, nullptr);
    c.RunFor(3000);
    Park();

    // The sky above the tree's crown shows the Great Tree's own picture.
    std::unique_ptr<Korvo::ImageLib::Image> own =
        Korvo::ImageLib::GetPNGImage(std::string(KORVO_PROGRAM_DIR) + "/images/backs/greattree.png");
    ASSERT_TRUE(own) << "no picture of the Great Tree";
    const testsupport::Shot frame = boardlooks::Frame(c);
    long alike = 0, probed = 0;
    for (int y = 120; y < 300; y += 4)
        for (int x = 300; x < 724; x += 4) {
            ++probed;
            alike += !boardlooks::Differs(frame.At(x, y), own->mBits[size_t(y) * size_t(own->mWidth) + size_t(x)] & 0xFFFFFF, 24);
        }
    EXPECT_GT(alike * 10, probed * 8) << "the tree's game shows another background";

    const std::vector<testsupport::Box> jars = {BoxOf(tree->blueJar), BoxOf(tree->yellowJar)};
    std::vector<testsupport::Box> others = {BoxOf(board.Pictures().PersPicture())};
    for (const char* name : {"SkipGame", "Menu"})
        if (Korvo::Widget* button = board.UI().GetWidget(name); button != nullptr && button->mVisible)
            others.push_back(BoxOf(*button));
    if (board.Buttons().Hint()->mVisible)
        others.push_back(BoxOf(*board.Buttons().Hint()));
    for (const testsupport::Box& jar : jars) {
        ASSERT_GT(jar.width, 0);
        for (const testsupport::Box& other : others)
            EXPECT_TRUE(Apart(jar, other)) << "the jar at (" << jar.x << ", " << jar.y << ") meets (" << other.x << ", "
                                           << other.y << ", " << other.width << " x " << other.height << ")";
    }
}

// ---------------------------------------------------------------- the amulet

// The amulet lies on the board solid: its empty sockets show their own dark
// recess, not the stage's background through them.
TEST_F(ScreenWords, TheAmuletsSocketsShowNoBackgroundThroughThem)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = c.Board();
    board.HostedGame().SetId(9);
    board.StartMiniGame();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Game() != nullptr; }, 30000));
    auto* game = dynamic_cast<JewelsWidget*>(board.HostedGame().Game());
    ASSERT_NE(game, nullptr);
    c.RunFor(3000);
    Park();
    const TreeJewel* amulet = nullptr;
    for (const TreeJewel* jewel : game->board.jewels)
        if (jewel->imageName.find("amulet") != std::string::npos)
            amulet = jewel;
    ASSERT_NE(amulet, nullptr);
    std::unique_ptr<Korvo::ImageLib::Image> own =
        Korvo::ImageLib::GetPNGImage(std::string(KORVO_PROGRAM_DIR) + "/images/minigames/tree/amulet_frame.png");
    ASSERT_TRUE(own);
    const testsupport::Shot frame = boardlooks::Frame(c);
    // Each empty socket's middle, as the picture paints it.
    const int left = amulet->centreX - amulet->width / 2, top = amulet->centreY - amulet->height / 2;
    for (const TreePlace& place : amulet->places) {
        const int x = place.x + 14, y = place.y + 14;
        const uint32_t painted = own->mBits[size_t(y - top) * size_t(own->mWidth) + size_t(x - left)];
        ASSERT_EQ(painted >> 24, 0xFFu) << "the socket at (" << x << ", " << y << ") is not painted solid";
        EXPECT_FALSE(boardlooks::Differs(frame.At(x, y), painted & 0xFFFFFF, 12))
            << "the socket at (" << x << ", " << y << ") shows the background through it";
    }
}

// ------------------------------------------------------------- the level list

// The chosen level's lines stand centred under one another, "Not played
// yet" too; the tileset arrows show the chosen set by its name and one of
// its tiles.
TEST_F(ScreenWords, TheLevelListShowsItsLinesCentredAndTheChosenTileset)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    player.ClickOnScreen("menu", MainScreen::kSimple, "Levels");
    ASSERT_TRUE(player.WaitForScreen("list"));
    Park();
    SimpleWidget_t& list = *c.mApp->Screen<ScreenRole::SimpleList>();
    const std::vector<Korvo::HyperlinkWidget*> labels =
        Labels(list.mUI, {"LevelNameLbl", "LevelLbl", "ScoreLbl", "Tileset"});
    const std::vector<Legibility> found = textlooks::Legible(c, labels);
    ExpectLegible(found, 4);
    // The level's lines (not the tileset's name, between its arrows).
    for (size_t i = 0; i + 1 < found.size(); ++i) {
        EXPECT_NEAR(found[i].box.x + found[i].box.width / 2, 512, 2) << "\"" << found[i].words << "\" is not centred";
    }
    EXPECT_EQ(std::u16string(labels[2]->mLabel), GetText("NotPlayed"));

    const Korvo::Point* tileAt = list.mUI.GetPoint("TilesetTile");
    ASSERT_NE(tileAt, nullptr);
    const testsupport::Box tile{tileAt->mX, tileAt->mY, 58, 69};
    const std::u16string firstName = labels[3]->mLabel;
    const testsupport::Shot first = boardlooks::Frame(c);
    EXPECT_LT(boardlooks::Brightness(first, tile), 250.0);
    c.ClickButton([&]() -> Korvo::WidgetContainer* { return &list; }, SimpleWidget_t::kNextTileset, "next tileset");
    Park();
    const testsupport::Shot second = boardlooks::Frame(c);
    EXPECT_NE(labels[3]->mLabel, firstName) << "the tileset's label did not change";
    EXPECT_GT(boardlooks::ChangesIn(first, second, tile).changed, tile.width * tile.height / 4)
        << "the tile beside the arrows did not change";
    ExpectLegible(textlooks::Legible(c, {labels[3]}), 1);
}

// What of the screen shows the part asked for (defined with the map's tests).
std::vector<bool> PixelsOf(campaign::Campaign& c, const std::function<void(bool)>& show);

// ----------------------------------------------------------------- the buttons

// A button's words stand inside its picture, clear of its rounded ends.
void ExpectWordsInside(campaign::Campaign& c, Korvo::ButtonWidget* button)
{
    ASSERT_NE(button, nullptr);
    const std::string words(button->mLabel.begin(), button->mLabel.end());
    const testsupport::Box ink = textlooks::LabelInk(c, *button);
    const Korvo::Point at = button->GetAbsPos();
    constexpr int kEnds = 10;
    ASSERT_GT(ink.width, 0) << "\"" << words << "\" does not show";
    EXPECT_GE(ink.x, at.mX + kEnds) << "\"" << words << "\" runs over the left end of its button";
    EXPECT_LE(ink.x + ink.width, at.mX + button->mWidth - kEnds)
        << "\"" << words << "\" runs over the right end of its button";
}

// A pop-up's title reads in the title's serif, centred across the pop-up,
// larger than the words under it.
void ExpectTitle(campaign::Campaign& c, FlyWidget_t& dialog, const char* name)
{
    auto* title = dynamic_cast<Korvo::HyperlinkWidget*>(dialog.GetUIDescription().GetWidget(name));
    ASSERT_NE(title, nullptr);
    const std::vector<Legibility> found = textlooks::Legible(c, {title});
    ASSERT_EQ(found.size(), 1u) << "the title does not show";
    EXPECT_GE(found[0].contrast, found[0].needed) << "\"" << found[0].words << "\" stands out only " << found[0].contrast;
    const Korvo::Point at = dialog.GetAbsPos();
    EXPECT_NEAR(found[0].box.x + found[0].box.width / 2, at.mX + dialog.mWidth / 2, 2)
        << "\"" << found[0].words << "\" is not centred";
    EXPECT_GT(title->mFont->GetHeight(), 24) << "\"" << found[0].words << "\" is written small";
    EXPECT_LE(found[0].box.width, title->mWidth - 16) << "\"" << found[0].words << "\" fills its pop-up to the edges";
}

TEST_F(ScreenWords, TheLostLevelsButtonsHoldTheirWordsUnderItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    c.Board().LevelClock().Set(1);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kLoseDialog) != nullptr; }, 30000));
    Park();
    FlyWidget_t* lost = c.ShownPopup(BoardConstants::kLoseDialog);
    for (const char* name : {"Replay", "ReplayNewBoard", "ToMenu"})
        ExpectWordsInside(c, dynamic_cast<Korvo::ButtonWidget*>(lost->GetUIDescription().GetWidget(name)));
    ExpectTitle(c, *lost, "Caption");
}

TEST_F(ScreenWords, TheInGameMenusButtonsHoldTheirWordsUnderItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    constexpr int kMenuDialogId = 55;
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(kMenuDialogId) != nullptr; }, 30000));
    Park();
    FlyWidget_t* menu = c.ShownPopup(kMenuDialogId);
    for (const char* name : {"Help", "Options", "Quit", "Continue", "Replay"})
        ExpectWordsInside(c, dynamic_cast<Korvo::ButtonWidget*>(menu->GetUIDescription().GetWidget(name)));
    ExpectTitle(c, *menu, "Title");
}

// ------------------------------------------------------ the hidden-object list

// The stroke over a name: what changed from a cell's width to each side of
// it, in its own row, lies in its cell, covers the name from end to end and
// runs through the middle of its letters.
void ExpectStrokeThrough(const ItemNameList::Cell& cell, const testsupport::Shot& before,
                         const testsupport::Shot& after)
{
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = std::max(cell.cellY - 10, 0); y < std::min(cell.cellY + cell.cellH + 10, after.height); ++y)
        for (int x = std::max(cell.cellX - cell.cellW, 0); x < std::min(cell.cellX + 2 * cell.cellW, after.width); ++x)
            if (boardlooks::Differs(before.At(x, y), after.At(x, y), 24)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const std::string name(cell.text.begin(), cell.text.end());
    ASSERT_GE(right, 0) << "no stroke over \"" << name << "\"";
    EXPECT_GE(left, cell.cellX + 2) << "the stroke over \"" << name << "\" runs into the cell on its left";
    EXPECT_LT(right, cell.cellX + cell.cellW - 2) << "the stroke over \"" << name
                                                  << "\" runs into the cell on its right";
    const int textWidth = cell.font->StringWidth(cell.text);
    EXPECT_LE(left, cell.textX) << "the stroke leaves the start of \"" << name << "\" clear";
    EXPECT_GE(right, cell.textX + textWidth - 1) << "the stroke leaves the end of \"" << name << "\" clear";
    // The letters stand from the baseline up to the capitals' height; the
    // stroke's middle lies in the middle third of that.
    const int capitals = cell.font->GetAscent() - cell.font->GetAscentPadding();
    const int middle = (top + bottom) / 2;
    EXPECT_GT(middle, cell.textY - capitals * 2 / 3) << "the stroke runs over the tops of \"" << name << "\"";
    EXPECT_LT(middle, cell.textY - capitals / 3) << "the stroke runs under \"" << name << "\"";
}

// Every name struck through: each stroke stays in its own name's cell, so
// that a row of strokes never runs together, and it runs through the
// middle of the name's letters, not across their tops.
TEST_F(ScreenWords, TheRoomsStrokesCrossEachNameInItsOwnCell)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = c.Board();
    ProfileManager::Instance().MarkTipSeen(ISpyWidget::kTipISpy);
    board.HostedGame().SetId(11);
    board.StartMiniGame();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Cover() == nullptr; },
                           30000));
    auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game());
    ASSERT_NE(room, nullptr);
    // The board's buttons are hidden, so that only the list is looked at.
    for (Korvo::Widget* button : {static_cast<Korvo::Widget*>(board.Buttons().Hint()), board.UI().GetWidget("Menu"),
                                  board.UI().GetWidget("SkipGame")})
        if (button != nullptr)
            button->SetVisible(false);
    Park();
    // The names of every other column first, then the rest, so that each
    // stroke is seen apart from its neighbours'.
    for (int pass = 0; pass < 2; ++pass) {
        const testsupport::Shot before = boardlooks::Frame(c);
        std::vector<const ItemNameList::Cell*> struck;
        for (const ItemNameList::Cell& cell : room->names.cells)
            if (!cell.key.empty() && ((cell.cellX - room->names.originX) / cell.cellW) % 2 == pass) {
                room->names.SetFound(cell.key);
                struck.push_back(&cell);
            }
        ASSERT_TRUE(c.RunUntil(
            [&] {
                return std::all_of(struck.begin(), struck.end(), [](const ItemNameList::Cell* cell) {
                    return cell->strikeState == ItemNameList::kStruck;
                });
            },
            10000));
        const testsupport::Shot after = boardlooks::Frame(c);
        for (const ItemNameList::Cell* cell : struck)
            ExpectStrokeThrough(*cell, before, after);
    }
}

// While a room shows, the board's Hint, Skip and Menu stand clear of its
// names; once it is over they are back in their places on the board.
TEST_F(ScreenWords, TheRoomsButtonsLeaveItsNamesClear)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = c.Board();
    std::vector<Korvo::Widget*> buttons = {board.Buttons().Hint(), board.UI().GetWidget("SkipGame"), board.UI().GetWidget("Menu")};
    std::vector<Korvo::Point> homes;
    for (Korvo::Widget* button : buttons) {
        ASSERT_NE(button, nullptr);
        homes.emplace_back(button->mX, button->mY);
    }
    ProfileManager::Instance().MarkTipSeen(ISpyWidget::kTipISpy);
    board.HostedGame().SetId(11);
    board.StartMiniGame();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Cover() == nullptr; },
                           30000));
    auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game());
    ASSERT_NE(room, nullptr);
    Park();
    // The names' pixels with the buttons out of the way, then the buttons'.
    for (Korvo::Widget* button : buttons)
        button->SetVisible(false);
    const std::vector<bool> names = PixelsOf(c, [&](bool shown) {
        static std::vector<std::u16string> kept;
        if (!shown)
            kept.clear();
        for (size_t i = 0; i < room->names.cells.size(); ++i) {
            ItemNameList::Cell& cell = room->names.cells[i];
            if (!shown) {
                kept.push_back(cell.text);
                cell.text.clear();
            } else if (i < kept.size()) {
                cell.text = kept[i];
            }
        }
    });
    for (Korvo::Widget* button : buttons)
        button->SetVisible(true);
    const std::vector<bool> shownButtons = PixelsOf(c, [&](bool shown) {
        for (Korvo::Widget* button : buttons)
            button->SetVisible(shown);
    });
    long namePixels = 0, covered = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        namePixels += names[i];
        covered += names[i] && shownButtons[i];
    }
    EXPECT_GT(namePixels, 1000) << "the names do not show";
    EXPECT_EQ(covered, 0) << "the buttons cover " << covered << " pixels of the room's names";

    c.ClickButton([&]() -> Korvo::WidgetContainer* { return &board; }, BoardConstants::kSkipGame, "Skip");
    ASSERT_TRUE(c.RunUntil([&] { return !board.HostingMiniGame(); }, 30000));
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->mX, homes[i].mX) << "a button stays where the room put it";
        EXPECT_EQ(buttons[i]->mY, homes[i].mY) << "a button stays where the room put it";
    }
}

} // namespace screenwords
