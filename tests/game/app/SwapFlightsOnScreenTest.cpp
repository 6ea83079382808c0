// Tiles that change places fly across the board with their own pictures: the
// exchange of the collection-swap game and the swap bonus, seen in the frames
// the real game presents (the shipped program folder, headless, on the
// virtual clock, played by its own input). Halfway along its arc each flying
// tile's picture shows between the two places it leaves and takes, and a
// whole collection-swap level says nowhere that a flight flies unseen.
//
// The frames of the halfway moments are kept in swap_flight_pictures/ of the
// test's working folder, to look at.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "game/effects/EffectSinus.h"
#include "game/effects/PathAnimObject.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/PictureRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using campaign::Campaign;
using campaign::CampaignPlayer;

// Under the test's working folder, found before the game moves to its own.
std::string PicturesFolder() { return (std::filesystem::current_path() / "swap_flight_pictures").string(); }

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

// A first start, the adventure begun (its comic skipped), the player's
// progress put on the level as the developer's keys put it, and Play on the
// map: the level in play.
void OpenAdventureLevel(Campaign& c, CampaignPlayer& player, int stage, int position)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
    progress.stageIndex = stage;
    progress.levelPosition = position;
    ProfileManager::Instance().RebuildLevelOrder(progress);
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
}

// The swap's two flights, in the order the board sent them.
std::vector<EffectSinus*> SwapFlights(BoardWidjet_t& board)
{
    std::vector<EffectSinus*> flights;
    for (const auto& entry : board.Effects().Tiles().mEntries)
        if (auto* sinus = dynamic_cast<EffectSinus*>(entry->object); sinus != nullptr && sinus->GetFlight() != nullptr)
            flights.push_back(sinus);
    return flights;
}

struct Place {
    float x = 0.0f, y = 0.0f;
};

// A frame drawn with a flight in the air, and where each flight was then.
struct FlightFrame {
    platform::HeadlessFrame frame;
    std::vector<Place> flights;
};

// Runs the game until the first flight has gone half its way (it arrives at
// a travelled fraction of one half), then takes the next frame drawn, with
// the flights' places at the moment it was drawn.
FlightFrame FrameAtHalfway(Campaign& c, const std::vector<EffectSinus*>& flights)
{
    FlightFrame shot;
    EXPECT_TRUE(c.RunUntil([&] { return flights[0]->GetFlight()->travelled >= 0.25f; }, 5000))
        << "the flight never got halfway";
    auto counted = c.mApp->mOnFrame;
    c.mApp->mOnFrame = [&](double update, double draw, bool loading) {
        shot.flights.clear();
        for (EffectSinus* sinus : flights)
            shot.flights.push_back({sinus->GetFlight()->x, sinus->GetFlight()->y});
        if (counted)
            counted(update, draw, loading);
    };
    const int drawEvery = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;
    c.NextFrame();
    c.mApp->mDrawEvery = drawEvery;
    c.mApp->mOnFrame = counted;
    shot.frame = c.mEnv.mHost.LastFrame();
    return shot;
}

// The share (per mille) of the picture's opaque pixels that the frame shows
// as they are, with the picture centred on (x, y); the best of the places a
// pixel about it (the draw rounds the centre).
int PictureShownPerMille(const platform::HeadlessFrame& frame, Korvo::MemoryImage* picture, float x, float y)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    const uint32_t* bits = picture->GetBits();
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int left = static_cast<int>(x) - w / 2 + dx;
            const int top = static_cast<int>(y) - h / 2 + dy;
            int opaque = 0, shown = 0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const uint32_t p = bits[j * w + i];
                    if ((p >> 24) != 0xFF || left + i < 0 || top + j < 0 || left + i >= frame.width ||
                        top + j >= frame.height)
                        continue;
                    ++opaque;
                    const uint32_t f = frame.At(left + i, top + j);
                    bool same = true;
                    for (int shift : {0, 8, 16})
                        same = same && std::abs(int((p >> shift) & 0xFF) - int((f >> shift) & 0xFF)) <= 12;
                    shown += same ? 1 : 0;
                }
            if (opaque > 0)
                best = std::max(best, shown * 1000 / opaque);
        }
    return best;
}

void Keep(const platform::HeadlessFrame& frame, const std::string& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    testsupport::WritePpm(folder + "/" + name + ".ppm", testsupport::ShotOfFrame(frame));
}

float Distance(Place a, Korvo::Point b)
{
    return std::hypot(a.x - static_cast<float>(b.mX), a.y - static_cast<float>(b.mY));
}

// Both flights halfway: each shows its own tile's picture (the swapped
// tiles' faces differ, so each is told apart), away from the two places,
// where the layout hides the tiles until the exchange is made.
void ExpectBothPicturesHalfway(const FlightFrame& shot, LayoutItem* a, LayoutItem* b, const std::string& what)
{
    ASSERT_EQ(shot.flights.size(), 2u) << what;
    ASSERT_GT(shot.frame.width, 0) << what;
    const Korvo::Point pa = TileCentre(a), pb = TileCentre(b);
    const float apart = std::hypot(static_cast<float>(pa.mX - pb.mX), static_cast<float>(pa.mY - pb.mY));
    const LayoutItem* tiles[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        const Place at = shot.flights[static_cast<size_t>(k)];
        EXPECT_GT(Distance(at, pa), apart / 4) << what << ": flight " << k << " is not under way";
        EXPECT_GT(Distance(at, pb), apart / 4) << what << ": flight " << k << " is not under way";
        Korvo::MemoryImage* picture = tiles[k]->First().picture->GetImage();
        ASSERT_NE(picture, nullptr);
        // The flight's sparks cover a part of it.
        EXPECT_GE(PictureShownPerMille(shot.frame, picture, at.x, at.y), 350)
            << what << ": the tile of flight " << k << " is not seen at (" << at.x << ", " << at.y << ")";
    }
}

// Clicks the tile where the board hears it.
void ClickTile(Campaign& c, Layout_t& layout, int tile)
{
    int x = 0, y = 0;
    ASSERT_TRUE(layouttest::PointOn(layout, tile, x, y)) << "tile " << tile << " shows no point";
    c.ClickAt(x, y);
}

// The collection-swap level of the second stage ("LevelLanternRow"): its
// first exchange caught halfway, then the level played to its tally.
TEST(SwapFlightsOnScreen, ExchangedTilesFlyWithTheirPicturesThroughAWholeCollectionSwapLevel)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    const std::string pictures = PicturesFolder();
    platform::DebugOutputCapture output;
    Campaign c("Ann");
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(OpenAdventureLevel(c, player, 1, 1));
    BoardWidjet_t& board = player.Board();
    ASSERT_EQ(board.Level().GameType(), 1) << "not the collection-swap game";
    Layout_t* layout = board.CurrentLayout();

    // The exchange whose tiles stand farthest apart, for a long flight.
    ASSERT_FALSE(layout->mPairs.empty());
    LayoutPair move = layout->mPairs.front();
    auto apart = [&](const LayoutPair& p) {
        const Korvo::Point a = TileCentre(layout->Item(p.first)), b = TileCentre(layout->Item(p.second));
        return std::hypot(static_cast<float>(a.mX - b.mX), static_cast<float>(a.mY - b.mY));
    };
    for (const LayoutPair& p : layout->mPairs)
        if (layout->Item(p.first)->First().face != layout->Item(p.second)->First().face && apart(p) > apart(move))
            move = p;
    ClickTile(c, *layout, move.first);
    ClickTile(c, *layout, move.second);
    std::vector<EffectSinus*> flights;
    ASSERT_TRUE(c.RunUntil([&] { return (flights = SwapFlights(board)).size() == 2; }, 2000)) << "no swap flights";
    // The developer's output says where the two fly.
    const Korvo::Point from = TileCentre(layout->Item(move.first)), to = TileCentre(layout->Item(move.second));
    EXPECT_NE(output.Text().find("Board: swap flight " + std::to_string(from.mX) + "," + std::to_string(from.mY) + " " +
                                 std::to_string(to.mX) + "," + std::to_string(to.mY) + "\n"),
              std::string::npos);
    // The layout hands the selected tile first: it flies to the clicked one.
    const FlightFrame shot = FrameAtHalfway(c, flights);
    Keep(shot.frame, pictures, "exchange-halfway");
    ASSERT_NO_FATAL_FAILURE(
        ExpectBothPicturesHalfway(shot, layout->Item(move.first), layout->Item(move.second), "the exchange"));

    // The rest of the level, every exchange flying.
    for (int moves = 0; !layout->IsCleared(); ++moves) {
        ASSERT_LT(moves, layout->GetItemCount() * 8 + 80) << "the level does not clear";
        ASSERT_NO_FATAL_FAILURE(player.TakeOnePair());
        ASSERT_FALSE(board.LevelEnd().DeadEnd());
    }
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.DismissTip();
            return c.ShownPopup(BoardConstants::kLevelCompleteDialog) != nullptr;
        },
        120000))
        << "no tally";
    EXPECT_EQ(output.Text().find("flies unseen"), std::string::npos) << "a flight flew without a picture";
    c.ExpectNoFileReadInPlay();
}

// The swap bonus of the first stage's fifth level ("LevelCarpPond", whose
// fortress holds one of each bonus tile): two plain tiles picked after it
// fly to each other's places.
TEST(SwapFlightsOnScreen, TheSwapBonusFliesBothTilesWithTheirPictures)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    const std::string pictures = PicturesFolder();
    platform::DebugOutputCapture output;
    Campaign c("Ann");
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(OpenAdventureLevel(c, player, 0, 4));
    BoardWidjet_t& board = player.Board();
    Layout_t* layout = board.CurrentLayout();
    int bonus = -1;
    for (int i = 0; i < layout->GetItemCount(); ++i)
        if (layout->Item(i)->IsActive() && layout->Item(i)->First().kind == 1)
            bonus = i;
    ASSERT_NE(bonus, -1) << "no swap tile on " << layout->mLayoutName;
    // Pairs go until the swap tile is free.
    for (int moves = 0; !layout->IsSelectable(bonus); ++moves) {
        ASSERT_LT(moves, 80) << "the swap tile never comes free";
        ASSERT_NO_FATAL_FAILURE(player.TakeOnePair());
    }
    ASSERT_TRUE(c.RunUntil([&] { return board.Effects().Tiles().IsEmpty(); }, 5000));
    ClickTile(c, *layout, bonus);
    ASSERT_TRUE(c.RunUntil([&] { return layout->mBonusMode == 1; }, 2000)) << "the swap tile did not start its mode";

    // Two plain tiles far apart, with different faces, that the pointer can reach.
    std::vector<int> plain;
    int x = 0, y = 0;
    for (int i = 0; i < layout->GetItemCount(); ++i)
        if (layout->Item(i)->IsActive() && layout->Item(i)->First().kind == 0 && layouttest::PointOn(*layout, i, x, y))
            plain.push_back(i);
    ASSERT_GE(plain.size(), 2u);
    int first = plain.front(), second = -1;
    float farthest = 0.0f;
    for (int i : plain)
        for (int j : plain) {
            const Korvo::Point a = TileCentre(layout->Item(i)), b = TileCentre(layout->Item(j));
            const float d = std::hypot(static_cast<float>(a.mX - b.mX), static_cast<float>(a.mY - b.mY));
            if (layout->Item(i)->First().face != layout->Item(j)->First().face && d > farthest) {
                farthest = d;
                first = i;
                second = j;
            }
        }
    ASSERT_NE(second, -1);
    ClickTile(c, *layout, first);
    ClickTile(c, *layout, second);
    std::vector<EffectSinus*> flights;
    ASSERT_TRUE(c.RunUntil([&] { return (flights = SwapFlights(board)).size() == 2; }, 2000)) << "no swap flights";
    const FlightFrame shot = FrameAtHalfway(c, flights);
    Keep(shot.frame, pictures, "swap-bonus-halfway");
    ASSERT_NO_FATAL_FAILURE(
        ExpectBothPicturesHalfway(shot, layout->Item(first), layout->Item(second), "the swap bonus"));
    ASSERT_TRUE(c.RunUntil([&] { return layout->mBonusMode == 0; }, 5000)) << "the swap was never made";
    EXPECT_EQ(output.Text().find("flies unseen"), std::string::npos) << "a flight flew without a picture";
    c.ExpectNoFileReadInPlay();
}

} // namespace
