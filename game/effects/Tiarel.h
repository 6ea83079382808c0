// The heroine on the stage map: a frame animation placed at a fraction of
// the current stage's road (a trajectory of "data/road.tr"), with a blinking
// companion animation ("data/tiarelblink.anim") 20 pixels to her left. She
// stands with her feet on the road, and is drawn shifted by the map's
// horizontal scroll (a fraction of the two-screen map).
#pragma once

#include "game/effects/AnimObject2.h"
#include "game/effects/Trajectory.h"

class Tiarel : public AnimObject2 {
public:
    // Loads and restarts the blink animation; the map loads the heroine's
    // own animation file and restarts her.
    Tiarel();

    void Draw(Korvo::Graphics* g) override;
    void Update() override;
    void UpdateF(float step) override;
    // Counts progress by the speed (the place is set by SetProgress).
    void UpdateTransform() override;
    void Restart() override;
    virtual bool IsArrived() { return arrived; }
    virtual bool IsMoving() { return !arrived; }

    // The road (not owned; it must outlive her, or be replaced first).
    void SetTrajectory(Trajectory* road);
    // Places her at the fraction of the road's length.
    void SetProgress(float fraction);
    // The map's scroll position, 0 to 1.
    void SetScrollOffset(float scroll) { scrollFraction = scroll; }
    void Advance();

    Trajectory* trajectory = nullptr;
    float fraction = 0.0f;
    float progress = 0.0f;
    float distance = 0.0f;
    float speed = 0.01f;
    TrajectorySplines splines;
    AnimObject2 blink;
    float scrollFraction = 0.0f;
    bool arrived = false;
};
