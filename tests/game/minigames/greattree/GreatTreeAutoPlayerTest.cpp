// A player that plays the great-tree game headless to its end: it flies to
// the nearest pollen it can use, carries a full load (or what it has, when
// no more of that colour flies) to the jar of its colour, and takes the
// insects as they come.
#include "game/minigames/greattree/GreatWidget.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/minigames/greattree/GreatTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace greattest;

struct GreatTreeAutoPlayer : ::testing::Test, GreatTreeFixture {};

bool JarWantsMore(const GreatWidget& game, int colour)
{
    const StuffValueBar& bar = colour == PollenChain::kBlue ? game.blueBar : game.yellowBar;
    return bar.target < bar.maximum;
}

// Where the player moves the pointer next.
Korvo::Point NextMove(const GreatWidget& game)
{
    const PollenChain& chain = game.chain;
    const GreatWidget::FlyingPollen* nearest = nullptr;
    float best = 0.0f;
    for (const auto& p : game.pollen) {
        const bool usable =
            chain.colour == PollenChain::kNoColour ? JarWantsMore(game, p.colour) : p.colour == chain.colour;
        const float d = std::hypot(p.anim->x - chain.headX, p.anim->y - chain.headY);
        if (usable && p.anim->x > 0 && p.anim->x < 1024 && (nearest == nullptr || d < best)) {
            nearest = &p;
            best = d;
        }
    }
    if (chain.amount > 0 && (chain.IsFull() || nearest == nullptr)) {
        const Korvo::Rect& spot = chain.colour == PollenChain::kBlue ? game.blueSpot : game.yellowSpot;
        return {spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2};
    }
    if (nearest != nullptr)
        return {static_cast<int>(nearest->anim->x), static_cast<int>(nearest->anim->y)};
    return {512, 400};
}

TEST_F(GreatTreeAutoPlayer, FillsBothJarsAndTheGameEnds)
{
    AddScreenPaths();
    random.script = {};
    auto game = MakeGame();
    Korvo::MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    Korvo::Graphics g(&screen);
    int updates = 0, hits = 0;
    for (; updates < 200000 && listener.finished == 0; ++updates) {
        const Korvo::Point to = NextMove(*game);
        game->MouseMove(to.mX, to.mY);
        const int cooldown = game->hitCooldown;
        game->Update();
        if (game->hitCooldown > cooldown)
            ++hits;
        if (updates % 97 == 0)
            game->Draw(&g);
    }
    EXPECT_EQ(listener.finished, 1) << "after " << updates << " updates";
    EXPECT_GE(game->blueBar.value, game->blueBar.maximum);
    EXPECT_GE(game->yellowBar.value, game->yellowBar.maximum);
    EXPECT_EQ(game->state, GreatWidget::kFinished);
    RecordProperty("updates", updates);
    RecordProperty("insectHits", hits);
}

} // namespace
