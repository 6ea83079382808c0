// What the memory game's tests share: a listener that counts what the game
// reports, and a player that turns tiles through the game's pointer and
// remembers only the faces it has seen turned up.
#pragma once

#include "game/layout/LayoutMemory.h"
#include "game/minigames/memory/MemoryWidget2.h"
#include "game/minigames/MiniGame.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace memorytest {

struct CountingListener : MiniGameListener {
    void OnMiniGameFinished() override { ++finished; }
    void OnMiniGameWon() override { ++won; }
    int finished = 0;
    int won = 0;
};

// Plays a memory board to its end as a player with a perfect memory would:
// it turns up tiles it has not seen, remembers each face it saw, and turns a
// couple only when it knows they match. Every move goes through the game's
// MouseMove and MouseUp.
class MemoryPlayer {
public:
    MemoryPlayer(MiniGame& game, LayoutMemory_t& layout) : mGame(game), mLayout(layout) {}

    // Turns the tile up by pointing at it and clicking.
    void Turn(int tile)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(layouttest::PointOn(mLayout, tile, x, y)) << "tile " << tile;
        mGame.MouseMove(x, y);
        mGame.MouseUp(x, y, 1);
        ++mClicks;
        Learn();
    }
    // The faces of the tiles up are there for the player to see.
    void Learn()
    {
        for (int tile : {mLayout.mSelected, mLayout.mSecond})
            if (tile >= 0)
                mSeen[tile] = mLayout.Item(tile)->q[0].face;
    }
    void Tick(int n)
    {
        for (int k = 0; k < n; ++k)
            mGame.Update();
    }
    bool Active(int tile) const { return mLayout.Item(tile)->q[0].active; }
    // A seen tile still on the board whose face matches the tile's, or -1.
    int KnownPartner(int tile)
    {
        for (const auto& [other, face] : mSeen)
            if (other != tile && Active(other) && mLayout.FacesMatch(face, mSeen[tile], true))
                return other;
        return -1;
    }
    int Unseen(int except)
    {
        for (int i = 0; i < mLayout.GetItemCount(); ++i)
            if (i != except && Active(i) && mSeen.count(i) == 0)
                return i;
        return -1;
    }
    // One turn of two tiles, then the wait until the couple is judged.
    void PlayTurn()
    {
        int first = -1, second = -1;
        for (const auto& [tile, face] : mSeen)
            if (Active(tile) && (second = KnownPartner(tile)) >= 0) {
                first = tile;
                break;
            }
        if (first < 0) {
            first = Unseen(-1);
            ASSERT_GE(first, 0) << "tiles left but none to turn";
            Turn(first);
            second = KnownPartner(first);
            if (second < 0)
                second = Unseen(first);
            ASSERT_GE(second, 0) << "no second tile";
        } else {
            Turn(first);
        }
        Turn(second);
        ASSERT_EQ(mLayout.mTurnBackTicks, LayoutMemory_t::kTurnBackTicks);
        Tick(LayoutMemory_t::kTurnBackTicks);
    }
    // Plays until the board is clear; false when it does not get there.
    bool PlayToClear()
    {
        const int limit = 4 * mLayout.GetItemCount() + 4;
        for (int turns = 0; mLayout.CountActive() > 0; ++turns) {
            if (turns > limit || ::testing::Test::HasFatalFailure())
                return false;
            PlayTurn();
        }
        return true;
    }

    MiniGame& mGame;
    LayoutMemory_t& mLayout;
    std::map<int, int> mSeen;
    int mClicks = 0;
};

} // namespace memorytest
