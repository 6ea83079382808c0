// The jewels of the adventure as a player meets them in the real game: the
// program folder the build assembles, started as the program starts (logos,
// title, the loading thread, the menu), a first player named, the first
// level of the first stage on the board. Everything is checked in the frame
// the player gets: a jewel shows on the board once its long wait is over and
// the jewel tip points at it; a click collects it; a score jewel pays its
// points, a clothes jewel flies to the clothes bar and fills it from the
// bottom; the jewel that completes a piece buys it and the board switches to
// the clothes screen, where the piece fades in on the winged heroine; the
// tally counts the jewels found beside her wings; the bar goes with the
// board's frames while a hosted mini-game runs; the bar's tip stays with the
// board, and no tip of the board outlives it.
//
// The frames looked at are kept in "jewels_pictures/" of the test's working
// folder.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/JewelsInPlay.h"

#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/screens/ClothesWidget.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace jewelsinplaytest {

namespace {

using campaign::Campaign;
using campaign::CampaignPlayer;

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

// The test's working folder, taken before the game moves to its program
// folder.
const std::filesystem::path kPictures = std::filesystem::absolute("jewels_pictures");

// The frame the player gets now: one drawn at once.
platform::HeadlessFrame Frame(Campaign& c) { return c.DrawnFrame(); }

void Keep(const platform::HeadlessFrame& frame, const std::string& name)
{
    Campaign::WritePicture(kPictures / name, frame);
}

// Of the picture's opaque pixels, the share (per mille) the frame shows in
// their own colour (within a few levels) with the picture's top-left at
// (x, y).
int ShownPerMille(const platform::HeadlessFrame& frame, Korvo::MemoryImage& picture, int x, int y)
{
    const uint32_t* bits = picture.GetBits();
    int opaque = 0, shown = 0;
    for (int py = 0; py < picture.GetHeight(); ++py)
        for (int px = 0; px < picture.GetWidth(); ++px) {
            const uint32_t p = bits[py * picture.GetWidth() + px];
            const int fx = x + px, fy = y + py;
            if ((p >> 24) != 0xFF || fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height)
                continue;
            ++opaque;
            const uint32_t f = frame.At(fx, fy);
            bool close = true;
            for (int shift : {0, 8, 16})
                close = close && std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((f >> shift) & 0xFF)) <= 6;
            shown += close ? 1 : 0;
        }
    return opaque == 0 ? 0 : shown * 1000 / opaque;
}

// Pixels of the box that differ (by more than a few levels) between two
// frames.
int Changed(const platform::HeadlessFrame& a, const platform::HeadlessFrame& b, int x, int y, int w, int h)
{
    int changed = 0;
    for (int fy = std::max(y, 0); fy < std::min(y + h, a.height); ++fy)
        for (int fx = std::max(x, 0); fx < std::min(x + w, a.width); ++fx) {
            const uint32_t p = a.At(fx, fy), q = b.At(fx, fy);
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 12) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// A first player on the board of the first level, in play. `before` runs on
// the map, before Play is pressed.
void StartFirstLevel(Campaign& c, CampaignPlayer& player, const std::function<void()>& before = {})
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    if (before)
        before();
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
}

TEST(JewelsInPlay, AJewelShowsOnTheBoardTheTipPointsAtItAndAClickCollectsIt)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Jade");
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player));
    BoardWidjet_t& board = c.Board();
    ASSERT_GT(board.Jewels().OnBoard().jewels.size(), 0u) << "the first level places jewels";
    const platform::HeadlessFrame atStart = Frame(c);

    // The jewels' long wait, then the first one fades in, and the tip of the
    // first stage points at one in sight.
    ASSERT_TRUE(c.RunUntil([&] { return c.mApp->GetOpenTipId() == 19; }, 200000))
        << "the jewel tip never showed: no jewel came into sight";
    auto* tip = dynamic_cast<TipWidget*>(c.Dialog(GameServices::kTipDialogId));
    ASSERT_NE(tip, nullptr);
    const JewelOnBoard* pointed = board.Jewels().JewelInSight();
    ASSERT_NE(pointed, nullptr);
    // Beside it: the arrow ends just off the jewel's box, above or below
    // its middle, and neither the arrow nor the window lies over it.
    const Korvo::Rect jewelBox = BoardJewels::JewelBox(*pointed);
    const Korvo::Rect arrow = tip->ArrowBox(), window = tip->WindowBox();
    const bool arrowAbove = arrow.mY + arrow.mHeight <= jewelBox.mY;
    const int gap = arrowAbove ? jewelBox.mY - (arrow.mY + arrow.mHeight) : arrow.mY - (jewelBox.mY + jewelBox.mHeight);
    EXPECT_GE(gap, 0) << "the arrow lies over the jewel";
    EXPECT_LE(gap, 8) << "the arrow stops short of the jewel";
    EXPECT_LE(arrow.mX, jewelBox.mX + jewelBox.mWidth);
    EXPECT_GE(arrow.mX + arrow.mWidth, jewelBox.mX) << "the arrow is not above or below the jewel";
    EXPECT_EQ(window.Intersection(jewelBox).mWidth * window.Intersection(jewelBox).mHeight, 0)
        << "the tip lies over the jewel it points at";
    Keep(Frame(c), "jewel_tip.png");
    c.Click(campaign::ButtonById(tip, 1));
    ASSERT_TRUE(c.RunUntil([&] { return c.mApp->GetOpenTipId() != 19; }, 5000));

    // A jewel in full sight: the frame shows its picture where it lies.
    JewelOnBoard* jewel = campaign::WaitForJewel(c, player, -1);
    ASSERT_NE(jewel, nullptr) << "no jewel came into sight where a click reaches it";
    Korvo::MemoryImage* picture = jewel->image.image.Get();
    ASSERT_NE(picture, nullptr);
    const platform::HeadlessFrame shown = Frame(c);
    Keep(shown, "jewel_on_board.png");
    EXPECT_GE(ShownPerMille(shown, *picture, jewel->x, jewel->y), 950)
        << "the jewel's picture at " << jewel->x << "," << jewel->y << " is not in the frame";
    EXPECT_LT(ShownPerMille(atStart, *picture, jewel->x, jewel->y), 500) << "it showed before its wait was over";

    // A click on it collects it: it counts, pays or moves the clothes bar,
    // and fades away from the frame.
    const int kind = board.Jewels().JewelKind(*jewel);
    const ProgressRecord before = c.SavedProgress(UserProfile::kAdventure);
    ASSERT_TRUE(campaign::CollectJewel(c, *jewel)) << "the click did not collect the jewel";
    EXPECT_EQ(board.Jewels().Found(), 1);
    const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
    if (kind == campaign::kScoreJewel) {
        EXPECT_EQ(saved.levelScore, before.levelScore + board.Level().CurrentStage()->mScoresForJewel);
        EXPECT_EQ(saved.bonusJewelsFound, before.bonusJewelsFound + 1);
    } else {
        EXPECT_EQ(saved.clothesValue, before.clothesValue + 1);
        EXPECT_EQ(saved.clothesJewelsFound, before.clothesJewelsFound + 1);
    }
    c.RunFor(400);
    const platform::HeadlessFrame gone = Frame(c);
    EXPECT_LT(ShownPerMille(gone, *picture, jewel->x, jewel->y), 500) << "the collected jewel still shows";
    // The jewels' pictures came with the start: no frame of play read one.
    c.ExpectNoFileReadInPlay();
}

TEST(JewelsInPlay, AScoreJewelPaysAClothesJewelFliesToTheBarAndTheTallyCountsThem)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Amber");
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player));
    BoardWidjet_t& board = c.Board();
    const int scoreForJewel = board.Level().CurrentStage()->mScoresForJewel;

    // A score jewel: its points on the level's score, on the disk.
    JewelOnBoard* score = campaign::WaitForJewel(c, player, campaign::kScoreJewel);
    ASSERT_NE(score, nullptr) << "no score jewel came into sight";
    int levelScore = c.SavedProgress(UserProfile::kAdventure).levelScore;
    ASSERT_TRUE(campaign::CollectJewel(c, *score));
    EXPECT_EQ(c.SavedProgress(UserProfile::kAdventure).levelScore, levelScore + scoreForJewel);
    EXPECT_EQ(board.Jewels().Score(), scoreForJewel);

    // A clothes jewel: a flight from the jewel to the bar, which then fills
    // from its bottom by one jewel of the piece's price.
    JewelOnBoard* clothes = campaign::WaitForJewel(c, player, campaign::kClothesJewel);
    ASSERT_NE(clothes, nullptr) << "no clothes jewel came into sight";
    const Korvo::Point from = BoardJewels::JewelCentre(*clothes);
    StuffValueBar& bar = board.Jewels().Bar();
    ASSERT_TRUE(bar.vertical) << "the clothes bar fills upward";
    const int barX = static_cast<int>(bar.x), barY = static_cast<int>(bar.y);
    const int barW = bar.source.mWidth, barH = bar.source.mHeight;
    const platform::HeadlessFrame empty = Frame(c);
    ASSERT_TRUE(campaign::CollectJewel(c, *clothes));
    EXPECT_EQ(c.SavedProgress(UserProfile::kAdventure).clothesValue, 1);
    ASSERT_FALSE(board.Jewels().Flights().IsEmpty()) << "no flight to the clothes bar";
    c.RunFor(300);
    const platform::HeadlessFrame flying = Frame(c);
    Keep(flying, "clothes_jewel_flight.png");
    // Its sparks are on the way, between the jewel and the bar.
    const int left = std::min(from.mX, barX), top = std::min(from.mY, barY);
    EXPECT_GT(Changed(empty, flying, left, top, std::abs(from.mX - barX) + 1, std::abs(from.mY - barY) + 1), 20)
        << "nothing flies from the jewel to the bar";
    // The bar moves once the flight is there, and stands at the new share
    // (the tip on it comes a moment later).
    const float share = 1.0f / static_cast<float>(board.Jewels().ClothesCost());
    ASSERT_TRUE(c.RunUntil([&] { return bar.value >= share; }, 20000)) << "the bar never moved";
    EXPECT_FLOAT_EQ(bar.value, share);
    EXPECT_EQ(c.mApp->GetOpenTipId(), GameServices::kNoTip);
    // Once it stands, the tip on the clothes bar points at it.
    ASSERT_TRUE(c.RunUntil([&] { return c.mApp->GetOpenTipId() == 20; }, 5000)) << "no tip on the clothes bar";
    auto* tip = dynamic_cast<TipWidget*>(c.Dialog(GameServices::kTipDialogId));
    ASSERT_NE(tip, nullptr);
    // Beside it: the arrow ends just under the bar, and neither it nor the
    // window lies over the bar.
    const Korvo::Rect barBox = board.Jewels().BarBox(), arrow = tip->ArrowBox();
    EXPECT_GE(arrow.mY, barBox.mY + barBox.mHeight) << "the arrow lies over the bar";
    EXPECT_LE(arrow.mY, barBox.mY + barBox.mHeight + 8) << "the arrow stops short of the bar";
    EXPECT_LE(arrow.mX, barBox.mX + barBox.mWidth);
    EXPECT_GE(arrow.mX + arrow.mWidth, barBox.mX) << "the arrow does not point at the bar";
    EXPECT_EQ(tip->WindowBox().Intersection(barBox).mWidth * tip->WindowBox().Intersection(barBox).mHeight, 0);
    Keep(Frame(c), "clothes_bar_tip.png");
    // Read and closed; the sparks of the flight and the burst at the bar
    // gone, the bar shows its share filled from the bottom.
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.DismissTip();
            return c.mApp->GetOpenTipId() == GameServices::kNoTip && board.Jewels().Flights().IsEmpty() &&
                   board.Effects().Overlay().IsEmpty();
        },
        20000));
    const platform::HeadlessFrame filled = Frame(c);
    Keep(filled, "clothes_bar_filling.png");
    const int rows = static_cast<int>(share * static_cast<float>(barH));
    ASSERT_GT(rows, 1);
    // (Its glass's rim and rounded corners take a part of those rows.)
    EXPECT_GT(Changed(empty, filled, barX, barY + barH - rows, barW, rows), barW * 3 / 2)
        << "the bar's bottom " << rows << " rows did not fill";
    EXPECT_EQ(Changed(empty, filled, barX, barY, barW, barH - rows - 1), 0) << "the bar filled above its share";

    // The level played out: the tally counts the two jewels of all placed,
    // beside the heroine, whose wings beat.
    Layout_t* layout = board.CurrentLayout();
    for (int moves = 0; !layout->IsCleared(); ++moves) {
        ASSERT_LT(moves, layout->GetItemCount() * 8 + 80) << "the first level does not clear";
        ASSERT_NO_FATAL_FAILURE(player.TakeOnePair());
    }
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.DismissTip();
            return c.ShownPopup(BoardConstants::kLevelCompleteDialog) != nullptr;
        },
        120000))
        << "no tally";
    const std::string total = std::to_string(board.Jewels().Total());
    EXPECT_EQ(campaign::TallyJewelsText(c), u"2/" + std::u16string(total.begin(), total.end()));
    c.RunFor(6000); // the tally's lines are out
    c.MoveTo(1000, 20);
    const platform::HeadlessFrame tally = Frame(c);
    Keep(tally, "tally_winged_heroine.png");
    auto* dialog = dynamic_cast<LevelCompleteWidget_t*>(c.Dialog(BoardConstants::kLevelCompleteDialog));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->mDoll.Wings(), nullptr) << "the heroine on the tally has no wings";
    // The wings reach out on both sides of her: something there moves as
    // they beat.
    const Korvo::Rect girl = dialog->mDoll.DrawnRect();
    const Korvo::Point at = dialog->GetAbsPos();
    const Korvo::Rect wings = dialog->mDoll.WingsRect();
    int moved = 0;
    for (int i = 0; i < 30 && moved == 0; ++i) {
        c.RunFor(100);
        moved = Changed(tally, Frame(c), at.mX + wings.mX, at.mY + wings.mY, wings.mWidth, wings.mHeight);
    }
    EXPECT_GT(moved, 50) << "the wings about the heroine at " << girl.mX << "," << girl.mY << " never beat";
    // The flight, the bar's burst and the wings' bursts read nothing in play.
    c.ExpectNoFileReadInPlay();
}

TEST(JewelsInPlay, TheJewelThatCompletesAPieceBuysItAndTheClothesScreenShowsItOnHer)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Pearl");
    CampaignPlayer player(c);
    // A player one jewel short of the stage's first piece.
    const ClothesItem* piece = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player, [&] {
        const Stage* stage = gStagesAdventure->GetStage(0);
        ASSERT_FALSE(stage->mClothes.empty());
        piece = gClothesCatalog.FindItem(stage->mClothes.front());
        ASSERT_NE(piece, nullptr);
        ProfileManager::Instance().GetProgress()->clothesValue = piece->mCost - 1;
    }));
    BoardWidjet_t& board = c.Board();
    const campaign::TilesLeft tiles = campaign::TilesOf(*board.CurrentLayout());

    JewelOnBoard* clothes = campaign::WaitForJewel(c, player, campaign::kClothesJewel);
    ASSERT_NE(clothes, nullptr) << "no clothes jewel came into sight";
    ASSERT_TRUE(campaign::CollectJewel(c, *clothes));
    // Bought at once, and on the disk.
    const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
    EXPECT_EQ(campaign::OwnedClothesNames(saved), std::vector<std::string>{piece->mName});
    EXPECT_EQ(saved.clothesValue, 0);

    // The bar fills to the top, and the board leaves for the clothes.
    ASSERT_TRUE(c.RunUntil([&] { return board.Jewels().Bar().value >= 1.0f; }, 20000)) << "the bar never filled";
    Keep(Frame(c), "clothes_bar_full.png");
    ASSERT_TRUE(player.WaitForScreen("clothes"));
    ClothesWidget_t& screen = *c.mApp->Screen<ScreenRole::Clothes>();
    // The piece fades in over her after a moment.
    c.MoveTo(1000, 20);
    ASSERT_TRUE(c.RunUntil([&] { return screen.Doll().IsWorn(piece) && screen.Effects().IsEmpty(); }, 20000))
        << "the new piece never came on";
    const platform::HeadlessFrame dressed = Frame(c);
    Keep(dressed, "clothes_screen_new_piece.png");
    Korvo::MemoryImage* picture = piece->GetImage();
    ASSERT_NE(picture, nullptr);
    const ClothesDrawInfo& place = piece->mDrawInfo.front();
    EXPECT_GE(ShownPerMille(dressed, *picture, screen.Doll().x + static_cast<int>(place.x),
                            screen.Doll().y + static_cast<int>(place.y)),
              900)
        << "the new piece is not on her in the frame";
    // Her wings beat behind her.
    ASSERT_NE(screen.Doll().Wings(), nullptr) << "the heroine on the clothes screen has no wings";
    const Korvo::Rect wings = screen.Doll().WingsRect();
    int moved = 0;
    for (int i = 0; i < 30 && moved == 0; ++i) {
        c.RunFor(100);
        moved = Changed(dressed, Frame(c), wings.mX, wings.mY, wings.mWidth, wings.mHeight);
    }
    EXPECT_GT(moved, 50) << "the wings never beat";

    // Back: the same level goes on where it was.
    player.ClickOnScreen("clothes", 1, "Back");
    ASSERT_TRUE(player.WaitForScreen("board"));
    EXPECT_EQ(board.GetBoardState(), BoardWidjet_t::kPlay);
    EXPECT_EQ(campaign::TilesOf(*board.CurrentLayout()), tiles);
    EXPECT_EQ(board.Jewels().Found(), 1);
    c.ExpectNoFileReadInPlay();
}

// A tip belongs to the board that opened it. The jewel that completes a
// piece brings the bar to the top and the board leaves for the clothes at
// once: the bar's tip is not opened over a board that is going (it would
// stand over the heroine on the clothes screen, unread), and it comes when
// the board is back and the bar has emptied, unread until its OK.
TEST(JewelsInPlay, TheBarsTipWaitsForTheBoardsReturnRatherThanFollowItToTheClothes)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Jade");
    CampaignPlayer player(c);
    const ClothesItem* piece = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player, [&] {
        piece = gClothesCatalog.FindItem(gStagesAdventure->GetStage(0)->mClothes.front());
        ASSERT_NE(piece, nullptr);
        ProfileManager::Instance().GetProgress()->clothesValue = piece->mCost - 1;
    }));
    ASSERT_FALSE(ProfileManager::Instance().IsTipSeen(20));
    JewelOnBoard* clothes = campaign::WaitForJewel(c, player, campaign::kClothesJewel);
    ASSERT_NE(clothes, nullptr) << "no clothes jewel came into sight";
    ASSERT_TRUE(campaign::CollectJewel(c, *clothes));

    // From here on no tip is read.
    ASSERT_TRUE(c.RunUntil([&] { return c.Screen() == "clothes"; }, 30000)) << "still on " << c.Screen();
    ClothesWidget_t& screen = *c.mApp->Screen<ScreenRole::Clothes>();
    c.MoveTo(1000, 20);
    // The new piece on her: what the player looks at.
    ASSERT_TRUE(c.RunUntil([&] { return screen.Doll().IsWorn(piece) && screen.Effects().IsEmpty(); }, 20000));
    const platform::HeadlessFrame shown = Frame(c);
    Keep(shown, "clothes_screen_no_tip.png");
    if (auto* tip = dynamic_cast<TipWidget*>(c.Dialog(GameServices::kTipDialogId))) {
        // (Joined before her screen, it lies under it until some redraw
        // of its area puts it over her; a click where its OK is answers
        // nothing.)
        const Korvo::Point ok = tip->mOkButton->GetAbsPos();
        const int id = tip->GetTipId();
        c.ClickAt(ok.mX + tip->mOkButton->mWidth / 2, ok.mY + tip->mOkButton->mHeight / 2);
        Keep(Frame(c), "clothes_screen_tip.png");
        ADD_FAILURE() << "tip " << id << " stays open on the clothes screen";
    }
    EXPECT_FALSE(ProfileManager::Instance().IsTipSeen(20)) << "the bar's tip counts as read on the clothes screen";

    // Back on the board, the bar empties and its tip comes, till its OK.
    player.ClickOnScreen("clothes", ClothesWidget_t::kBack, "Back");
    ASSERT_TRUE(c.RunUntil([&] { return c.Screen() == "board" && c.mApp->GetOpenTipId() == 20; }, 30000))
        << "the bar's tip never came on the board (" << c.Screen() << ", tip " << c.mApp->GetOpenTipId() << ")";
    Keep(Frame(c), "clothes_bar_tip_on_return.png");
    EXPECT_FALSE(ProfileManager::Instance().IsTipSeen(20));
    player.DismissTip();
    EXPECT_TRUE(ProfileManager::Instance().IsTipSeen(20));
}

// A tip the board shows does not outlive the board: left through the
// in-game menu with the bar's tip open, the main menu shows no tip, and the
// tip that stood on the board is read (as any closed tip).
TEST(JewelsInPlay, ABoardsTipGoesWithTheBoardWhenTheLevelIsLeft)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Onyx");
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player));
    BoardWidjet_t& board = c.Board();
    ASSERT_GT(board.Jewels().ClothesCost(), 1);
    JewelOnBoard* clothes = campaign::WaitForJewel(c, player, campaign::kClothesJewel);
    ASSERT_NE(clothes, nullptr) << "no clothes jewel came into sight";
    ASSERT_TRUE(campaign::CollectJewel(c, *clothes));
    ASSERT_TRUE(c.RunUntil([&] { return c.mApp->GetOpenTipId() == 20; }, 20000)) << "no tip on the clothes bar";

    // The board's Menu (Escape would first close the tip).
    c.Click(board.UIWidget<Korvo::ButtonWidget>("Menu"));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kQuit, "Quit");
    c.ClickButton([&] { return c.ShownPopup(GameMenuWidjet_t::kQuitDialogId); }, GameMenuWidjet_t::kQuitToMainMenu,
                  "the quit question's main menu");
    ASSERT_TRUE(c.RunUntil([&] { return c.Screen() == "menu"; }, 30000)) << "still on " << c.Screen();
    Keep(Frame(c), "menu_after_board_tip.png");
    EXPECT_EQ(c.mApp->GetOpenTipId(), GameServices::kNoTip) << "the board's tip stays over the main menu";
    EXPECT_TRUE(ProfileManager::Instance().IsTipSeen(20));
}

// The jewel that completes a piece buys it at once; the board leaves for the
// clothes screen a moment later, once the flight has reached the bar and
// the bar has filled. A player who leaves the level in that moment (the
// window closed, the in-game menu's quit to the main menu, its Replay) has
// the piece all the same, and is owed its screen: when the level is back in
// play the bar fills and the board shows the piece on her, once. The player
// is at the fourth stage's first level, owning every piece of the stages
// before but their last, one jewel short of the stage's first piece.
enum class LeaveLevel { CloseWindow, MenuToMainMenu, MenuReplay };

class PieceBoughtAsTheLevelIsLeft : public ::testing::TestWithParam<LeaveLevel> {};

TEST_P(PieceBoughtAsTheLevelIsLeft, ShowsOnTheClothesScreenOnceTheLevelIsBackInPlay)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    const LeaveLevel leave = GetParam();
    Campaign c("Iris");
    CampaignPlayer player(c);
    constexpr int kStage = 3;
    // The piece by its name: the catalog goes with the program.
    std::string pieceName;
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player, [&] {
        ASSERT_GT(gStagesAdventure->GetStageCount(), kStage);
        ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
        progress.stageIndex = kStage;
        progress.levelPosition = 0;
        ProfileManager::Instance().RebuildLevelOrder(progress);
        progress.ownedClothes.clear();
        std::vector<std::string> before;
        for (int stage = 0; stage < kStage; ++stage)
            for (const std::string& name : gStagesAdventure->GetStage(stage)->mClothes)
                before.push_back(name);
        ASSERT_FALSE(before.empty());
        before.pop_back();
        for (const std::string& name : before)
            if (const ClothesItem* item = gClothesCatalog.FindItem(name))
                progress.ownedClothes.push_back(item->mId);
        const Stage* stage = gStagesAdventure->GetStage(kStage);
        ASSERT_FALSE(stage->mClothes.empty());
        const ClothesItem* piece = gClothesCatalog.FindItem(stage->mClothes.front());
        ASSERT_NE(piece, nullptr);
        pieceName = piece->mName;
        progress.clothesValue = piece->mCost - 1;
    }));
    const size_t owned = ProfileManager::Instance().GetProgress()->ownedClothes.size();
    for (int pairs = 0; pairs < 3; ++pairs)
        ASSERT_NO_FATAL_FAILURE(player.TakeOnePair());

    // The jewel buys the piece, and the level is left at once, while the
    // flight is on its way to the bar.
    JewelOnBoard* clothes = campaign::WaitForJewel(c, player, campaign::kClothesJewel);
    ASSERT_NE(clothes, nullptr) << "no clothes jewel came into sight";
    ASSERT_TRUE(campaign::CollectJewel(c, *clothes));
    ASSERT_EQ(c.SavedProgress(UserProfile::kAdventure).ownedClothes.size(), owned + 1) << "the jewel bought nothing";
    ASSERT_FALSE(c.Board().Jewels().Flights().IsEmpty());
    const campaign::TilesLeft tiles = campaign::TilesOf(*c.Board().CurrentLayout());
    auto continueLevel = [&] {
        player.ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
        c.ClickButton([&] { return c.ShownPopup(MainScreen::kSelectGameDialogId); }, MainScreen::kContinueButton,
                      "Continue");
    };
    switch (leave) {
    case LeaveLevel::CloseWindow:
        c.Quit();
        ASSERT_TRUE(c.SavedProgress(UserProfile::kAdventure).levelSaved);
        ASSERT_NO_FATAL_FAILURE(c.Start());
        continueLevel();
        break;
    case LeaveLevel::MenuToMainMenu:
    case LeaveLevel::MenuReplay:
        c.PressKey(SDLK_ESCAPE);
        if (leave == LeaveLevel::MenuReplay) {
            c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kReplay,
                          "Replay");
            break;
        }
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kQuit, "Quit");
        c.ClickButton([&] { return c.ShownPopup(GameMenuWidjet_t::kQuitDialogId); },
                      GameMenuWidjet_t::kQuitToMainMenu, "Quit to the main menu");
        continueLevel();
        break;
    }

    // Back in play (the same tiles, unless played again), the bar fills to
    // the top and the board leaves for the clothes, where the piece fades
    // in on her.
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.DismissTip();
            return c.Screen() == "board" && c.Board().GetBoardState() == BoardWidjet_t::kPlay &&
                   c.Board().Jewels().Bar().value >= c.Board().Jewels().Bar().maximum;
        },
        120000))
        << "the bar never filled for the piece bought";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Keep(Frame(c), "owed_piece_bar_full_" + name.substr(name.find('/') + 1) + ".png");
    ASSERT_TRUE(player.WaitForScreen("clothes")) << "the piece was bought, and the clothes screen never showed";
    if (leave != LeaveLevel::MenuReplay) {
        EXPECT_EQ(campaign::TilesOf(*c.Board().CurrentLayout()), tiles) << "the level did not resume";
    }
    const ClothesItem* piece = gClothesCatalog.FindItem(pieceName);
    ASSERT_NE(piece, nullptr);
    ClothesWidget_t& screen = *c.mApp->Screen<ScreenRole::Clothes>();
    c.MoveTo(1000, 20);
    ASSERT_TRUE(c.RunUntil([&] { return screen.Doll().IsWorn(piece) && screen.Effects().IsEmpty(); }, 20000))
        << "the new piece never came on";
    const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
    EXPECT_EQ(saved.ownedClothes.size(), owned + 1) << "bought once";
    EXPECT_EQ(saved.ownedClothes.back(), piece->mId);

    // Shown once: back on the board, and on the board resumed after a new
    // start, play goes on without the clothes.
    player.ClickOnScreen("clothes", 1, "Back");
    ASSERT_TRUE(player.WaitForScreen("board"));
    c.Quit();
    ASSERT_NO_FATAL_FAILURE(c.Start());
    continueLevel();
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    bool clothesAgain = false;
    c.RunUntil(
        [&] {
            player.DismissTip();
            clothesAgain = clothesAgain || c.Screen() == "clothes" || c.Screen() == "switching";
            return false;
        },
        5000);
    EXPECT_FALSE(clothesAgain) << "the piece's screen came a second time";
}

INSTANTIATE_TEST_SUITE_P(JewelsInPlay, PieceBoughtAsTheLevelIsLeft,
                         ::testing::Values(LeaveLevel::CloseWindow, LeaveLevel::MenuToMainMenu,
                                           LeaveLevel::MenuReplay),
                         [](const ::testing::TestParamInfo<LeaveLevel>& info) {
                             switch (info.param) {
                             case LeaveLevel::CloseWindow:
                                 return std::string("WindowClosed");
                             case LeaveLevel::MenuToMainMenu:
                                 return std::string("MenuQuitToMainMenu");
                             default:
                                 return std::string("MenuReplay");
                             }
                         });

// The clothes bar stands in the board's top frame. While the board hosts a
// mini-game the frames fade away, and the bar with them: however full it
// is, the frame of the game shows none of it. (On the board in play the
// same look finds the bar.)
TEST(JewelsInPlay, TheClothesBarLeavesTheFrameOfAHostedGame)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Opal");
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(StartFirstLevel(c, player));
    BoardWidjet_t& board = c.Board();
    StuffValueBar& bar = board.Jewels().Bar();
    // Where the bar shows when full: the whole of its picture.
    const int x = static_cast<int>(bar.x), y = static_cast<int>(bar.y);
    const int w = bar.source.mWidth, h = bar.source.mHeight;
    ASSERT_GT(w * h, 0);
    // The pixels of that box the bar changes: a frame with the bar nine
    // tenths full against the next with it empty.
    auto barPixels = [&](const std::string& name) {
        bar.SetValue(0.9f, true);
        const platform::HeadlessFrame full = Frame(c);
        Keep(full, name);
        bar.SetValue(0.0f, true);
        return Changed(full, Frame(c), x, y, w, h);
    };
    c.MoveTo(1000, 300);
    EXPECT_GT(barPixels("clothes_bar_in_play.png"), w * h / 4) << "the bar does not show on the board in play";

    const struct {
        int id;
        const char* kind;
    } games[] = {{0, "the swap puzzle"}, {2, "the sliding puzzle"}, {5, "the free-swap puzzle"}, {12, "the memory game"},
                 {9, "the jewel game"}, {4, "the great tree"}};
    for (const auto& game : games) {
        SCOPED_TRACE(game.kind);
        ASSERT_NO_FATAL_FAILURE(player.HostMiniGameSettled(game.id, game.kind));
        c.MoveTo(1000, 300);
        EXPECT_EQ(barPixels("clothes_bar_under_game_" + std::to_string(game.id) + ".png"), 0)
            << "the clothes bar shows over " << game.kind;
    }
}

} // namespace

} // namespace jewelsinplaytest
