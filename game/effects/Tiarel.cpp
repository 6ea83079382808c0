#include "game/effects/Tiarel.h"

#include "game/effects/CubicSpline.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/Trajectory.h"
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
    xCoefs.clear();
    yCoefs.clear();
    pointCount = road != nullptr ? road->PointCount() : 0;
    if (pointCount == 0)
        return;
    std::vector<int> xs, ys;
    for (const TrajectoryPoint& p : road->points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    xCoefs = CubicSplineCoefficients(pointCount - 1, xs.data());
    yCoefs = CubicSplineCoefficients(pointCount - 1, ys.data());
}

void Tiarel::SetProgress(float where)
{
    fraction = where;
    if (trajectory == nullptr)
        return;
    distance = where * trajectory->totalLength;
    if (pointCount < 2)
        return;
    int i = 0;
    float u = 0.0f;
    if (!trajectory->FindSegment(distance, i, u) || i + 1 >= pointCount)
        return;
    const int cellHeight = sprite != nullptr ? sprite->activeRect.mHeight : 0;
    x = effects::SplineValue(xCoefs, i, u);
    y = effects::SplineValue(yCoefs, i, u) - static_cast<float>(cellHeight / 2) + 4.0f;
    blink.SetPositionF(x - 20.0f, y);
    const float ahead = u + 0.01f;
    angle = std::atan2(effects::SplineValue(xCoefs, i, ahead) - effects::SplineValue(xCoefs, i, u),
                       effects::SplineValue(yCoefs, i, ahead) - effects::SplineValue(yCoefs, i, u)) +
            std::numbers::pi_v<float>;
    if (sprite != nullptr && !sprite->cells.empty())
        sprite->activeRect = sprite->cells.front();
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
