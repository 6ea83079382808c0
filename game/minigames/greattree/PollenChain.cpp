/*
 * Hangs ten balls below a moving point: Follow shifts them at once with the pointer, Ease then
 * closes the gap left over, and AddOne and Reset change the load and which balls show.
 */
#include "game/minigames/greattree/PollenChain.h"

void PollenChain::Follow(float x, float y)
{
    if (headX == kNoHead) {
        headX = x;
        headY = y;
        for (int i = 0; i < kBalls; ++i) {
            PollenBall& ball = balls[static_cast<size_t>(i)];
            ball.x = ball.targetX = x;
            ball.y = ball.targetY = y + kSpacing * static_cast<float>(i);
        }
        return;
    }
    dx = x - headX;
    dy = y - headY;
    headX = x;
    headY = y;
    for (int i = 0; i < kBalls; ++i) {
        PollenBall& ball = balls[static_cast<size_t>(i)];
        // Ball 0 takes the whole move and ball 9 a tenth: after 20 pixels, ball 9 has moved 2 and
        // Ease must make up the other 18.
        const float drag = 1.0f - static_cast<float>(i) / static_cast<float>(kBalls);
        ball.x += dx * drag;
        ball.y += dy * drag;
        ball.targetX = x;
        ball.targetY = y + kSpacing * static_cast<float>(i);
    }
}

void PollenChain::Ease()
{
    for (PollenBall& ball : balls) {
        ball.x += (ball.targetX - ball.x) * 0.05f;
        ball.y += (ball.targetY - ball.y) * 0.05f;
    }
}

bool PollenChain::AddOne()
{
    amount += 1.0f;
    if (amount > capacity)
        amount = capacity;
    // Shows balls from the top down; hiding is left to Reset.
    for (int i = 0; i < kBalls; ++i)
        if (static_cast<float>(i) < amount)
            balls[static_cast<size_t>(i)].visible = true;
    return IsFull();
}

void PollenChain::Reset()
{
    amount = 0.0f;
    colour = kNoColour;
    for (PollenBall& ball : balls)
        ball.visible = false;
}
