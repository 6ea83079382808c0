// Plays the great tree hosted on the board as a player with a steady hand:
// the pointer goes to the nearest pollen it can use (the chain's colour, or
// any colour whose jar still wants some while the chain is empty), carries
// a full load (or what it has, when no such pollen flies) to the jar of its
// colour, and keeps off the insects. The game is played through the
// window's input alone: pointer moves, queued as the host's messages, at
// places the game shows (the pollen and insects where they fly, the jars'
// spots), and only where the board hears the pointer (not over its Skip
// button or a tip).
#pragma once

#include "game/minigames/greattree/GreatWidget.h"
#include "game/effects/PathAnimObject.h"
#include "tests/e2e/CampaignDriver.h"

#include <cmath>
#include <functional>
#include <string>

namespace campaign {

class TreeAutoPlayer {
public:
    // The game's ticks one play may take: ten minutes of play, several
    // times what a play takes.
    static constexpr int kMostTicks = 60000;
    // How near an insect the pointer does not go.
    static constexpr int kInsectMargin = 24;

    TreeAutoPlayer(GreatWidget& game, Campaign& campaign) : mGame(game), c(campaign) {}

    // Plays until the game says it is over (both jars full) or is skipped;
    // false with the reason when it does not end within kMostTicks.
    // step() runs the program one step, tips closed.
    bool Play(const std::function<void()>& step, std::string& why)
    {
        if (!SpotPoint(mGame.blueSpot, mBlueX, mBlueY) || !SpotPoint(mGame.yellowSpot, mYellowX, mYellowY)) {
            why = "no point of a jar's spot where the board hears the pointer";
            return false;
        }
        int lastTick = -1;
        // Both jars full, the game ends at its next tick.
        while (mGame.state != GreatWidget::kFinished && !mGame.skipped) {
            if (mGame.spawnClock - mStartClock > kMostTicks || ::testing::Test::HasFatalFailure()) {
                why = "the jars were not full after " + std::to_string(kMostTicks) + " ticks (blue " +
                      std::to_string(mGame.blueBar.value) + ", yellow " + std::to_string(mGame.yellowBar.value) +
                      ", " + std::to_string(mHits) + " insect hits)";
                return false;
            }
            // A new tick: the pollen and insects have moved.
            if (mGame.spawnClock != lastTick) {
                if (lastTick >= 0 && mGame.hitCooldown == GreatWidget::kHitCooldown)
                    ++mHits;
                lastTick = mGame.spawnClock;
                // From where the girl is (a tip's button clicked meanwhile
                // may have taken the pointer elsewhere).
                int x = static_cast<int>(mGame.chain.headX), y = static_cast<int>(mGame.chain.headY);
                const int atX = x, atY = y;
                NextMove(x, y);
                if (x != atX || y != atY)
                    c.PointAt(x, y);
            }
            step();
        }
        return mGame.state == GreatWidget::kFinished && !mGame.skipped;
    }

    int mHits = 0;

private:
    bool HeardAt(int x, int y) const { return c.WidgetAt(x, y) == &c.Board(); }

    // A point of the spot where the board hears the pointer, the middle
    // first.
    bool SpotPoint(const Korvo::Rect& spot, int& x, int& y) const
    {
        const int cx = spot.mX + spot.mWidth / 2, cy = spot.mY + spot.mHeight / 2;
        for (int ring = 0; ring < spot.mWidth + spot.mHeight; ring += 4)
            for (int dy = -ring; dy <= ring; dy += 4)
                for (int dx = -ring; dx <= ring; dx += 4) {
                    const int px = cx + dx, py = cy + dy;
                    if (px >= spot.mX && py >= spot.mY && px < spot.mX + spot.mWidth &&
                        py < spot.mY + spot.mHeight && HeardAt(px, py)) {
                        x = px;
                        y = py;
                        return true;
                    }
                }
        return false;
    }

    bool JarWantsMore(int colour) const
    {
        const StuffValueBar& bar = colour == PollenChain::kBlue ? mGame.blueBar : mGame.yellowBar;
        return std::max(bar.value, bar.target) < bar.maximum;
    }

    // No insect flies within the margin of the point.
    bool SafeFromInsects(int x, int y) const
    {
        for (const auto& insect : mGame.insects) {
            const Korvo::Rect box = GreatWidget::BoxOf(*insect);
            if (x >= box.mX - kInsectMargin && x < box.mX + box.mWidth + kInsectMargin &&
                y >= box.mY - kInsectMargin && y < box.mY + box.mHeight + kInsectMargin)
                return false;
        }
        return true;
    }

    // Where the pointer goes next (it stays at x, y when nothing is to be
    // done).
    void NextMove(int& x, int& y) const
    {
        const PollenChain& chain = mGame.chain;
        bool found = false;
        float best = 0.0f;
        int px = x, py = y;
        for (const auto& p : mGame.pollen) {
            const bool usable =
                chain.colour == PollenChain::kNoColour ? JarWantsMore(p.colour) : p.colour == chain.colour;
            if (!usable)
                continue;
            const int ax = static_cast<int>(p.anim->x), ay = static_cast<int>(p.anim->y);
            if (ax <= 0 || ay <= 0 || ax >= GameApp::kScreenWidth || ay >= GameApp::kScreenHeight ||
                !SafeFromInsects(ax, ay) || !HeardAt(ax, ay))
                continue;
            const float d = std::hypot(p.anim->x - chain.headX, p.anim->y - chain.headY);
            if (!found || d < best) {
                found = true;
                best = d;
                px = ax;
                py = ay;
            }
        }
        if (chain.amount > 0 && (chain.IsFull() || !found)) {
            const bool blue = chain.colour == PollenChain::kBlue;
            const int jx = blue ? mBlueX : mYellowX, jy = blue ? mBlueY : mYellowY;
            if (SafeFromInsects(jx, jy)) {
                x = jx;
                y = jy;
                return;
            }
            found = false;
        }
        if (found) {
            x = px;
            y = py;
            return;
        }
        // Nothing to fetch: out of the insects' way.
        if (!SafeFromInsects(x, y))
            for (int k = 0; k < 16; ++k) {
                const int qx = 64 + (k % 4) * 288, qy = 64 + (k / 4) * 150;
                if (SafeFromInsects(qx, qy) && HeardAt(qx, qy)) {
                    x = qx;
                    y = qy;
                    return;
                }
            }
    }

    GreatWidget& mGame;
    Campaign& c;
    const int mStartClock = mGame.spawnClock;
    int mBlueX = 0, mBlueY = 0, mYellowX = 0, mYellowY = 0;
};

} // namespace campaign
