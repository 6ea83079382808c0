// What the player sees on the board, read from the frames the real game
// presents, run headless on the program folder from a first start: the
// hint's glow on the pair it points to, on the board and in a hidden-object
// room; the veil over the tiles that cannot be taken while "Shade the
// blocked tiles" is ticked; the shadow that darkens the board behind the
// pause, the in-game menu and the tally; the room's hint tip pointing at
// the Hint button, and its first tip hiding no name and no button; the game
// type's medallion whole below the top band, and gone from the frame of a
// hosted game. All on the 3D road, as a first
// start on a machine with 3D hardware draws them: the campaign and the
// other screens' looks are read on the 2D road.
#include "tests/e2e/BoardLooks.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "framework/widgets/Checkbox.h"
#include "game/effects/Shadow.h"
#include "game/profile/ProfileManager.h"
#include "game/minigames/ISpy/EffectHint.h"
#include "game/minigames/ISpy/ItemNameList.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Font.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using boardlooks::Box;
using boardlooks::Shot;

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

// Where the pointer rests while frames are compared: over nothing that
// lights up under it.
constexpr int kAwayX = 1000, kAwayY = 20;

class BoardLooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramFolderBuilt())
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    }

    // A first start, a new adventure, the first level in play with the
    // pointer parked.
    void ToBoard()
    {
        ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());
        Park();
    }
    // The pointer parked, and a second for what it left to settle (a
    // button's hover look fading).
    void Park()
    {
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(1000);
    }
    // Clicks the widget as a player does, and parks the pointer again.
    void ClickAndPark(Korvo::Widget* widget)
    {
        c.Click(widget);
        c.MoveTo(kAwayX, kAwayY);
    }
    BoardWidjet_t& Board() { return c.Board(); }
    Shot Frame() { return boardlooks::Frame(c); }

    // The shadow has come to its full darkness.
    bool ShadowAt(int alpha)
    {
        return c.RunUntil([&] { return Board().Dialogs().DialogShadow() != nullptr && Board().Dialogs().DialogShadow()->alpha >= alpha; }, 30000);
    }

    // The test's working folder, found before the game moves to its own.
    const std::filesystem::path mWorkingFolder = std::filesystem::current_path();
    campaign::Campaign c{"Ann", 0, campaign::Road::ThreeD};
    campaign::CampaignPlayer player{c};
};

// Parts of the board behind every pop-up, static while the frames are taken:
// the lake and the boat right of the tiles and of every dialog, and the
// bottom frame under the buttons.
const Box kBesideDialogs{860, 300, 150, 360};
const Box kUnderButtons{600, 742, 260, 24};

// ------------------------------------------------------------------------ the hint

TEST_F(BoardLooks, HintGlowsOnBothTilesOfThePairItPointsTo)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    Layout_t* layout = Board().CurrentLayout();
    ASSERT_FALSE(layout->mPairs.empty());
    const Shot before = Frame();

    ClickAndPark(Board().Buttons().Hint());
    EXPECT_TRUE(Board().Buttons().Hint()->mDisabled) << "the button refills after a hint";
    const LayoutItem* first = layout->HintPairItem(0);
    const LayoutItem* second = layout->HintPairItem(1);
    ASSERT_NE(first, nullptr) << "the board gave no hint";
    ASSERT_NE(second, nullptr);
    const std::vector<Box> glows = {boardlooks::HintGlowBox(*first), boardlooks::HintGlowBox(*second)};

    // Over three seconds and a half of the glow: on both tiles, and only
    // there.
    for (int sample = 0; sample < 7; ++sample) {
        c.RunFor(500);
        const Shot now = Frame();
        for (const Box& glow : glows)
            EXPECT_GT(boardlooks::ChangesIn(before, now, glow).changed, glow.width * glow.height / 50)
                << "no glow about (" << glow.x << ", " << glow.y << ") after " << (sample + 1) * 500 << " ms";
        EXPECT_EQ(boardlooks::ChangesIn(before, now, boardlooks::kPlayArea, glows).elsewhere, 0)
            << "the board changed away from the pair";
    }
}

TEST_F(BoardLooks, AHiddenObjectRoomsHintGlowsOnAnItemStillToBeFound)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = Board();
    // The room of mini-game 11, started as the developer's keys start it;
    // its first tip counts as read.
    ProfileManager::Instance().MarkTipSeen(ISpyWidget::kTipISpy);
    board.HostedGame().SetId(11);
    board.StartMiniGame();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Cover() == nullptr; },
                           30000));
    auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game());
    ASSERT_NE(room, nullptr);
    Park();
    const Shot before = Frame();

    ClickAndPark(board.Buttons().Hint());
    ASSERT_NE(room->hint, nullptr) << "the room took no hint";
    // The ring turns and breathes about the item, 128 pixels wide at most
    // 1.1 times.
    const Box ring{room->hint->posX - 75, room->hint->posY - 75, 150, 150};
    for (int sample = 0; sample < 4; ++sample) {
        c.RunFor(500);
        const boardlooks::Changes changes =
            boardlooks::ChangesIn(before, Frame(), Box{0, 0, 1024, 640}, std::vector<Box>{ring});
        EXPECT_GT(changes.changed, ring.width * ring.height / 20) << "no ring after " << (sample + 1) * 500 << " ms";
        EXPECT_LT(changes.elsewhere * 10, changes.changed) << "most of the change lies away from the item";
    }
}

TEST_F(BoardLooks, TheRoomsHintTipPointsAtTheHintButton)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = Board();
    ProfileManager::Instance().MarkTipSeen(ISpyWidget::kTipISpy);
    board.HostedGame().SetId(11);
    board.StartMiniGame();
    ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Cover() == nullptr; },
                           30000));
    auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game());
    ASSERT_NE(room, nullptr);
    // Items in the arrow's way to the button would move the tip aside, off
    // its arrow, to leave them in sight: those near the button are found.
    ASSERT_NE(room->room, nullptr);
    const ButtonHint& hint = *board.Buttons().Hint();
    for (const auto& item : room->room->items)
        if (item->hitRect.mX < hint.mX + hint.mWidth + 400)
            item->found = true;
    Park();
    const Shot before = Frame();

    // The tip comes once the player has been in the room a while.
    room->hintTipTicks = ISpyWidget::kHintTipTicks;
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(GameServices::kTipDialogId) != nullptr; }, 10000));
    c.RunFor(500);
    const Shot tip = Frame();

    // The arrow is the tip's lowest part: its point lies over the button.
    int lowest = -1;
    long sumX = 0, count = 0;
    for (int y = 767; y >= 0 && lowest < 0; --y) {
        for (int x = 0; x < 1024; ++x)
            if (boardlooks::Differs(before.At(x, y), tip.At(x, y), 24)) {
                lowest = y;
                sumX += x;
                ++count;
            }
    }
    ASSERT_GE(lowest, 0) << "no tip shows";
    const long pointX = sumX / count;
    EXPECT_GE(pointX, hint.mX) << "the tip points left of the Hint button";
    EXPECT_LT(pointX, hint.mX + hint.mWidth) << "the tip points right of the Hint button";
    EXPECT_GE(lowest, hint.mY - 30) << "the tip's point stops short of the button";
    EXPECT_LE(lowest, hint.mY + hint.mHeight / 2) << "the tip's point runs into the button";
}

// A hidden-object room's first tip, in each room: it tells the player to
// look for the listed things, and it lies where it hides none of their
// names and none of the room's buttons (Hint, Skip, Menu). Read from the
// frames: nothing under a name or a button differs once the tip shows.
TEST_F(BoardLooks, ARoomsFirstTipHidesNoNameAndNoButton)
{
    const std::string pictures = (mWorkingFolder / "room_tip_pictures").string();
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = Board();
    for (const int id : {10, 11}) {
        SCOPED_TRACE("mini-game " + std::to_string(id));
        // The tip shows once a player: each room shows it to a player who
        // has not read it yet.
        ProfileManager::Instance().GetProgress()->tipSeen[ISpyWidget::kTipISpy] = false;
        board.HostedGame().SetId(id);
        board.StartMiniGame();
        ASSERT_TRUE(c.RunUntil(
            [&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Cover() == nullptr; }, 30000));
        auto* room = dynamic_cast<ISpyWidget*>(board.HostedGame().Game());
        ASSERT_NE(room, nullptr);
        Park();
        const Shot before = Frame();

        // The tip comes once the player has been in the room a while.
        room->ticks = ISpyWidget::kFirstTipTicks - 1;
        TipWidget* tip = nullptr;
        ASSERT_TRUE(c.RunUntil(
            [&] { return (tip = dynamic_cast<TipWidget*>(c.Dialog(GameServices::kTipDialogId))) != nullptr; },
            10000));
        EXPECT_EQ(tip->GetTipId(), ISpyWidget::kTipISpy);
        c.RunFor(500);
        const Shot shown = Frame();
        testsupport::KeepShot(pictures, "room-" + std::to_string(id) + "-first-tip.ppm", shown);
        EXPECT_GT(boardlooks::ChangesIn(before, shown, Box{0, 0, 1024, 768}).changed, 20000) << "no tip shows";

        // The names' letters with a pixel about them, and the buttons.
        std::vector<std::pair<std::string, Box>> kept;
        for (const ItemNameList::Cell& cell : room->names.cells) {
            if (cell.text.empty() || cell.font == nullptr)
                continue;
            const int width = cell.font->StringWidth(cell.text);
            const Box letters{cell.textX - 1, cell.textY - cell.font->GetAscent() - 1, width + 2,
                              cell.font->GetHeight() + 2};
            kept.push_back({"the name \"" + cell.key + "\"", letters});
        }
        ASSERT_FALSE(kept.empty()) << "the room lists no names";
        for (Korvo::Widget* button : std::vector<Korvo::Widget*>{board.Buttons().Hint(), board.UIWidget<Korvo::ButtonWidget>("SkipGame"), board.UIWidget<Korvo::ButtonWidget>("Menu")})
            if (button != nullptr && button->mVisible)
                kept.push_back({"the button at (" + std::to_string(button->mX) + ", " + std::to_string(button->mY) +
                                    ")",
                                Box{button->mX, button->mY, button->mWidth, button->mHeight}});
        for (const auto& [what, box] : kept)
            EXPECT_EQ(boardlooks::ChangesIn(before, shown, box).changed, 0)
                << "the first tip (" << tip->mX << ", " << tip->mY << " " << tip->mWidth << "x" << tip->mHeight
                << ") lies over " << what;

        c.Click(tip->mOkButton);
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(GameServices::kTipDialogId) == nullptr; }, 5000));
        ASSERT_NE(board.UIWidget<Korvo::ButtonWidget>("SkipGame"), nullptr);
        ClickAndPark(board.UIWidget<Korvo::ButtonWidget>("SkipGame"));
        ASSERT_TRUE(c.RunUntil([&] { return board.GetBoardState() == BoardWidjet_t::kPlay; }, 30000))
            << "the room did not end with Skip";
    }
}

// The game type's medallion at the right hangs whole below the top band:
// with the medallion taken away, the frame changes over nearly every
// opaque pixel of its picture (the band drawn over it would hide some).
TEST_F(BoardLooks, TheGameTypeMedallionShowsWhole)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    AlphaStaticImage& medallion = Board().Pictures().GameTypePicture();
    Korvo::MemoryImage* image = medallion.image.Get();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(medallion.alpha, 255.0f) << "the medallion has not come in";
    const Korvo::Rect cel = medallion.srcRect.mWidth > 0 ? medallion.srcRect
                                                          : Korvo::Rect(0, 0, image->GetWidth(), image->GetHeight());
    const int left = static_cast<int>(medallion.x), top = static_cast<int>(medallion.y);
    const Shot shown = Frame();
    // Taken away, and the board drawn again.
    medallion.alpha = medallion.target = 0.0f;
    Board().MarkDirty();
    const Shot gone = Frame();

    const uint32_t* bits = image->GetBits();
    long opaque = 0, changed = 0;
    for (int y = 0; y < cel.mHeight; ++y)
        for (int x = 0; x < cel.mWidth; ++x) {
            if ((bits[size_t(cel.mY + y) * size_t(image->GetWidth()) + size_t(cel.mX + x)] >> 24) < 128)
                continue;
            ++opaque;
            const int sx = left + x, sy = top + y;
            if (sx >= 0 && sx < shown.width && sy >= 0 && sy < shown.height &&
                boardlooks::Differs(shown.At(sx, sy), gone.At(sx, sy), 8))
                ++changed;
        }
    ASSERT_GT(opaque, 0);
    EXPECT_GE(changed * 100, opaque * 95) << "only " << changed << " of the medallion's " << opaque
                                          << " pixels show at (" << left << ", " << top << ")";
}

// The medallion belongs to the board's frame: a game hosted over a level in
// play (the developer's keys host one there) finds it shown, and it goes
// with the bands and their labels for as long as the game is hosted, over
// every kind of game; it comes back as play opens again. What of the frame
// is the medallion's: the pixels of its box that change when it shows
// another game type's cel.
TEST_F(BoardLooks, TheMedallionLeavesTheFrameOfAHostedGame)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = Board();
    AlphaStaticImage& medallion = board.Pictures().GameTypePicture();
    Korvo::MemoryImage* image = medallion.image.Get();
    ASSERT_NE(image, nullptr);
    const Korvo::Rect first = image->GetCelRect(0, 0), second = image->GetCelRect(1, 0);
    const Box box{static_cast<int>(medallion.x), static_cast<int>(medallion.y), first.mWidth, first.mHeight};
    auto medallionPixels = [&] {
        const Korvo::Rect kept = medallion.srcRect;
        medallion.srcRect = first;
        board.MarkDirty();
        const Shot one = Frame();
        medallion.srcRect = second;
        board.MarkDirty();
        const Shot other = Frame();
        medallion.srcRect = kept;
        board.MarkDirty();
        return boardlooks::ChangesIn(one, other, box, {}, 8).changed;
    };
    ASSERT_EQ(medallion.alpha, 255.0f) << "the medallion has not come in";
    EXPECT_GT(medallionPixels(), box.width * box.height / 10) << "the medallion does not show on the board in play";

    const struct {
        int id;
        const char* kind;
    } games[] = {{0, "the swap puzzle"}, {2, "the sliding puzzle"}, {5, "the free-swap puzzle"}, {12, "the memory game"},
                 {9, "the jewel game"},  {4, "the great tree"},     {10, "a hidden-object room"}};
    for (const auto& game : games) {
        SCOPED_TRACE(game.kind);
        ASSERT_NO_FATAL_FAILURE(player.HostMiniGameSettled(game.id, game.kind));
        Park();
        testsupport::KeepShot((mWorkingFolder / "medallion_pictures").string(),
                              "under-game-" + std::to_string(game.id) + ".ppm", Frame());
        EXPECT_EQ(medallionPixels(), 0) << "the medallion shows over " << game.kind;
    }

    // The last game skipped, the level's play opens again with it.
    ClickAndPark(board.UIWidget<Korvo::ButtonWidget>("SkipGame"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    ASSERT_TRUE(c.RunUntil([&] { return !board.Pictures().Moving(); }, 30000));
    Park();
    EXPECT_GT(medallionPixels(), box.width * box.height / 10) << "the medallion did not come back with play";
}

// ------------------------------------------------------------------ the shading

TEST_F(BoardLooks, TheShadingBoxVeilsTheBlockedTilesAndNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    BoardWidjet_t& board = Board();
    Layout_t* layout = board.CurrentLayout();
    ASSERT_NE(board.UIWidget<Korvo::Checkbox>("FreeTiles"), nullptr);
    const bool wasOn = layout->mShowBlocked;
    const Shot first = Frame();
    ClickAndPark(board.UIWidget<Korvo::Checkbox>("FreeTiles"));
    c.RunFor(500);
    ASSERT_NE(layout->mShowBlocked, wasOn) << "the box did not change the layout's shading";
    const Shot second = Frame();
    const Shot& on = wasOn ? first : second;
    const Shot& off = wasOn ? second : first;

    std::vector<Box> blocked, free;
    for (const boardlooks::TileShade& tile : boardlooks::TilesOnBoard(*layout))
        (tile.blocked ? blocked : free).push_back(tile.box);
    ASSERT_FALSE(blocked.empty());
    ASSERT_FALSE(free.empty());

    // Every changed pixel lies on a blocked tile, and the blocked tiles
    // change over a good part of what shows of them.
    const boardlooks::Changes changes = boardlooks::ChangesIn(on, off, boardlooks::kPlayArea, blocked, 8);
    EXPECT_EQ(changes.elsewhere, 0) << "the shading changed pixels off the blocked tiles";
    EXPECT_GT(changes.changed, static_cast<long>(blocked.size()) * Layout_t::kTileWidth * Layout_t::kTileHeight / 8)
        << "the blocked tiles hardly change";
    // A tile that can be taken keeps its look where no blocked tile lies on
    // it.
    for (const Box& tile : free) {
        long changed = 0;
        for (int y = tile.y; y < tile.y + tile.height; ++y)
            for (int x = tile.x; x < tile.x + tile.width; ++x)
                if (boardlooks::Differs(on.At(x, y), off.At(x, y), 8) &&
                    std::none_of(blocked.begin(), blocked.end(), [&](const Box& b) { return b.Holds(x, y); }))
                    ++changed;
        EXPECT_EQ(changed, 0) << "a free tile at (" << tile.x << ", " << tile.y << ") changed";
    }
    // The veil darkens: the blocked tiles lose a good share of their light,
    // and keep enough for their faces to be read.
    double onLight = 0.0, offLight = 0.0;
    for (const Box& tile : blocked) {
        onLight += boardlooks::Brightness(on, tile);
        offLight += boardlooks::Brightness(off, tile);
    }
    EXPECT_LT(onLight, offLight * 0.85) << "the veil hardly darkens the blocked tiles";
    EXPECT_GT(onLight, offLight * 0.4) << "the veil hides the blocked tiles";
}

// ------------------------------------------------------------------- the shadows

// The share of the light a shadow of that alpha leaves.
double LeftOf(int alpha) { return 1.0 - alpha / 255.0; }

TEST_F(BoardLooks, ThePauseDarkensTheBoardAndTheButtonsBehindItAndLightsThemAgain)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const Shot before = Frame();
    c.PressKey(SDLK_SPACE);
    ASSERT_NE(c.Dialog(BoardConstants::kPauseDialog), nullptr);
    ASSERT_TRUE(ShadowAt(BoardConstants::kDialogShadowAlpha));
    c.RunFor(1000);
    const Shot paused = Frame();
    for (const Box& part : {kBesideDialogs, kUnderButtons})
        EXPECT_NEAR(boardlooks::Brightness(paused, part) / boardlooks::Brightness(before, part),
                    LeftOf(BoardConstants::kDialogShadowAlpha), 0.04)
            << "at (" << part.x << ", " << part.y << ")";

    c.PressKey(SDLK_SPACE);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().DialogShadow() == nullptr && Board().Dialogs().PauseCount() == 0; }, 30000));
    c.RunFor(500);
    const Shot again = Frame();
    for (const Box& part : {kBesideDialogs, kUnderButtons})
        EXPECT_NEAR(boardlooks::Brightness(again, part), boardlooks::Brightness(before, part), 1.0);
}

TEST_F(BoardLooks, TheInGameMenuDarkensTheBoardBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const Shot before = Frame();
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kMenuDialog) != nullptr; }, 30000));
    ASSERT_TRUE(ShadowAt(BoardConstants::kDialogShadowAlpha));
    c.RunFor(500);
    const Shot menu = Frame();
    for (const Box& part : {kBesideDialogs, kUnderButtons})
        EXPECT_NEAR(boardlooks::Brightness(menu, part) / boardlooks::Brightness(before, part),
                    LeftOf(BoardConstants::kDialogShadowAlpha), 0.04)
            << "at (" << part.x << ", " << part.y << ")";
}

TEST_F(BoardLooks, TheTallyDarkensTheBoardBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const Shot before = Frame();
    // The developer's keys complete the level.
    c.PressKey(SDLK_BACKQUOTE);
    c.PressKey(SDLK_DELETE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog) != nullptr; }, 60000));
    ASSERT_TRUE(ShadowAt(BoardConstants::kTallyShadowAlpha));
    c.RunFor(500);
    const Shot tally = Frame();
    for (const Box& part : {kBesideDialogs, kUnderButtons})
        EXPECT_NEAR(boardlooks::Brightness(tally, part) / boardlooks::Brightness(before, part),
                    LeftOf(BoardConstants::kTallyShadowAlpha), 0.04)
            << "at (" << part.x << ", " << part.y << ")";
}

} // namespace
