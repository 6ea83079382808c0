// A frame animation that travels along a trajectory. Each frame step s adds
// s x 0.01 to the travelled fraction; the place on the curve is travelled x
// lengthFactor measured along the trajectory's length, so a lengthFactor of
// k x length makes the trip take about 1 / (0.01 k) steps whatever the
// distance. The scale follows the points' scales; the frames loop until the
// owner sees IsArrived (the animation itself never finishes: Update restarts
// finished frames).
//
// A relative path is moved so that its first point (its last, when reversed)
// lands on the given place; a path that is not relative runs where its
// points are, and reverse then changes nothing.
#pragma once

#include "game/effects/AnimObject2.h"
#include "game/effects/Trajectory.h"

class PathAnimObject : public AnimObject2 {
public:
    // The trajectory is not owned and must outlive the animation. The
    // animation file is loaded and the animation restarted by the caller.
    PathAnimObject(int px, int py, float lengthFactor, Trajectory* trajectory, bool relative, bool reverse);

    void Update() override;
    void UpdateF(float step) override;
    // Moving is done here: every call advances the path by the current
    // speed (as SetPositionF and Load call it, so do they).
    void UpdateTransform() override;
    void Restart() override;
    virtual bool IsArrived() { return arrived; }
    virtual bool IsMoving() { return !arrived; }

    // One step along the path by speed.
    void Advance();

    Trajectory* trajectory = nullptr;
    float travelled = 0.0f;
    float lengthFactor = 0.0f;
    float speed = 0.01f;
    TrajectorySplines splines; // moved where a relative path asks
    bool arrived = false;

private:
    void BuildPath(int px, int py, bool relative, bool reverse);
    void PlaceAtStart();
};
