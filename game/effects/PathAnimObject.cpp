/*
 * Moves a frame animation along a spline path and reports its arrival. The constructor builds the
 * splines, shifted for a relative path, and puts the object at the trajectory's first point.
 * Advance then adds speed to travelled, turns that into a distance and takes the position from the
 * splines and the scale from the two points around it. The update methods set or reuse the shared
 * speed, and Restart rewinds the trip but keeps the splines.
 */
#include "game/effects/PathAnimObject.h"

#include <cstdint>

PathAnimObject::PathAnimObject(int px, int py, float factor, Trajectory* path, bool relative, bool reverse)
    : trajectory(path), lengthFactor(factor)
{
    BuildPath(px, py, relative, reverse);
}

void PathAnimObject::BuildPath(int px, int py, bool relative, bool reverse)
{
    splines = TrajectorySplines();
    if (trajectory == nullptr || trajectory->points.empty())
        return;
    int64_t dx = 0, dy = 0;
    if (relative) {
        const TrajectoryPoint& anchor = reverse ? trajectory->points.back() : trajectory->points.front();
        dx = int64_t(px) - anchor.x;
        dy = int64_t(py) - anchor.y;
    }
    splines.Build(*trajectory, dx, dy);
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
    // With a lengthFactor of 200, ten steps of 0.01 give travelled 0.1 and a distance of 20.
    float distance = travelled * lengthFactor;
    if (trajectory == nullptr)
        return;
    // A path of no length (a flight to the point it starts from) is over on
    // its first step: the distance would never pass its end.
    if (distance > trajectory->totalLength || trajectory->totalLength <= 0.0f) {
        distance = trajectory->totalLength;
        arrived = true;
    }
    int i = 0;
    float u = 0.0f;
    // arrived is already set by now, so a path that cannot be placed still ends.
    if (splines.pointCount < 2 || !splines.Place(*trajectory, distance, i, u, x, y))
        return;
    const TrajectoryPoint& from = trajectory->points[static_cast<size_t>(i)];
    const TrajectoryPoint& to = trajectory->points[static_cast<size_t>(i) + 1];
    scale = from.scale + (to.scale - from.scale) * from.scaleRate * u;
    // Named by class: an unqualified call would reach this class's override and recurse into
    // Advance.
    AnimObject2::UpdateTransform();
}

void PathAnimObject::Restart()
{
    travelled = 0.0f;
    arrived = false;
    AnimObject2::Restart();
    PlaceAtStart();
}
