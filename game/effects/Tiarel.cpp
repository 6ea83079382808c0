/*
 * Places an animated figure on a spline road and draws it with its blinking companion.
 * SetTrajectory must come first, because it builds the splines from which SetProgress takes the
 * position and angle. It must be called again if the road's points change.
 */
#include "game/effects/Tiarel.h"

#include "game/effects/CubicSpline.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"

#include <cmath>
#include <numbers>

Tiarel::Tiarel()
{
    blink.LoadFromFile("data/tiarelblink.anim");
    blink.Restart();
}

void Tiarel::SetTrajectory(Trajectory* road)
{
    trajectory = road;
    splines = TrajectorySplines();
    if (road != nullptr)
        splines.Build(*road, 0, 0);
}

void Tiarel::SetProgress(float where)
{
    fraction = where;
    if (trajectory == nullptr)
        return;
    distance = where * trajectory->totalLength;
    int i = 0;
    float u = 0.0f, onX = 0.0f, onY = 0.0f;
    if (splines.pointCount < 2 || !splines.Place(*trajectory, distance, i, u, onX, onY))
        return;
    const int cellHeight = sprite != nullptr ? sprite->activeRect.mHeight : 0;
    x = onX;
    y = onY - static_cast<float>(cellHeight / 2) + 4.0f;
    blink.SetPositionF(x - 20.0f, y);
    // The heading comes from a point slightly further along the same segment's cubic, which can be
    // evaluated past u = 1, so the road's end needs no special case. Heading straight right gives
    // pi/2 + pi.
    const float ahead = u + 0.01f;
    angle = std::atan2(effects::SplineValue(splines.xCoefs, i, ahead) - onX,
                       effects::SplineValue(splines.yCoefs, i, ahead) - onY) +
            std::numbers::pi_v<float>;
    if (sprite != nullptr && !sprite->cells.empty())
        sprite->activeRect = sprite->cells.front();
    // Qualified to run the base version; a plain call would reach the override here, which
    // advances progress instead.
    AnimObject2::UpdateTransform();
}

void Tiarel::Update()
{
    if (IsFinished() || IsIdle())
        AnimObject2::Restart();
    speed = 0.01f;
    AnimObject2::Update();
    blink.Update();
}

void Tiarel::UpdateF(float step)
{
    speed = step * 0.01f;
    Advance();
}

void Tiarel::UpdateTransform() { Advance(); }

void Tiarel::Advance()
{
    if (trajectory == nullptr)
        return;
    progress += speed;
    if (distance > trajectory->totalLength) {
        distance = trajectory->totalLength;
        arrived = true;
    }
}

void Tiarel::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    g->PushState();
    g->TranslateF(-1024.0f * scrollFraction, 0.0f);
    blink.Draw(g);
    AnimObject2::Draw(g);
    g->PopState();
}

void Tiarel::Restart()
{
    progress = 0.0f;
    arrived = false;
    AnimObject2::Restart();
}
