#include "game/effects/PathAnimObject.h"

#include "game/effects/CubicSpline.h"
#include "game/effects/Trajectory.h"

#include <algorithm>
#include <climits>
#include <cstdint>

PathAnimObject::PathAnimObject(int px, int py, float factor, Trajectory* path, bool relative, bool reverse)
    : trajectory(path), lengthFactor(factor)
{
    BuildPath(px, py, relative, reverse);
}

void PathAnimObject::BuildPath(int px, int py, bool relative, bool reverse)
{
    xCoefs.clear();
    yCoefs.clear();
    pointCount = trajectory != nullptr ? trajectory->PointCount() : 0;
    if (pointCount == 0)
        return;
    const std::vector<TrajectoryPoint>& points = trajectory->points;
    int dx = 0, dy = 0;
    if (relative) {
        const TrajectoryPoint& anchor = reverse ? points.back() : points.front();
        dx = px - anchor.x;
        dy = py - anchor.y;
    }
    std::vector<int> xs, ys;
    for (const TrajectoryPoint& p : points) {
        // Shifted in 64 bits and kept in the int range.
        xs.push_back(static_cast<int>(std::clamp<int64_t>(int64_t(p.x) + dx, INT32_MIN, INT32_MAX)));
        ys.push_back(static_cast<int>(std::clamp<int64_t>(int64_t(p.y) + dy, INT32_MIN, INT32_MAX)));
    }
    xCoefs = CubicSplineCoefficients(pointCount - 1, xs.data());
    yCoefs = CubicSplineCoefficients(pointCount - 1, ys.data());
    PlaceAtStart();
}

void PathAnimObject::PlaceAtStart()
{
    if (trajectory == nullptr || trajectory->points.empty())
        return;
    x = static_cast<float>(trajectory->points.front().x);
    y = static_cast<float>(trajectory->points.front().y);
}

void PathAnimObject::Update()
{
    if (IsFinished() || IsIdle())
        AnimObject2::Restart();
    speed = 0.01f;
    AnimObject2::Update();
}

void PathAnimObject::UpdateF(float step)
{
    speed = step * 0.01f;
    Advance();
}

void PathAnimObject::UpdateTransform() { Advance(); }

void PathAnimObject::Advance()
{
    travelled += speed;
    float distance = travelled * lengthFactor;
    if (trajectory == nullptr)
        return;
    if (distance > trajectory->totalLength) {
        distance = trajectory->totalLength;
        arrived = true;
    }
    if (pointCount < 2)
        return;
    int i = 0;
    float u = 0.0f;
    // The splines were built for pointCount points; a trajectory that has
    // grown since is walked only that far.
    if (!trajectory->FindSegment(distance, i, u) || i + 1 >= pointCount)
        return;
    x = effects::SplineValue(xCoefs, i, u);
    y = effects::SplineValue(yCoefs, i, u);
    const TrajectoryPoint& from = trajectory->points[static_cast<size_t>(i)];
    const TrajectoryPoint& to = trajectory->points[static_cast<size_t>(i) + 1];
    scale = from.scale + (to.scale - from.scale) * from.scaleRate * u;
    AnimObject2::UpdateTransform();
}

void PathAnimObject::Restart()
{
    travelled = 0.0f;
    arrived = false;
    AnimObject2::Restart();
    PlaceAtStart();
}
