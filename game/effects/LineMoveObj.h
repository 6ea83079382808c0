// A frame animation that flies in a straight line to a target at a fixed
// speed (pixels per frame step) and tells its listener once when it
// arrives; it finishes then, so an owning manager deletes it right after.
#pragma once

#include "game/effects/AnimObject2.h"

class LineMoveObj;

class LineMoveObjListener {
public:
    virtual ~LineMoveObjListener() = default;
    virtual void OnArrived(LineMoveObj* mover) = 0;
};

class LineMoveObj : public AnimObject2 {
public:
    // Starts at (x1, y1); the listener may be null. Like every animation it
    // moves only once restarted.
    LineMoveObj(int x1, int y1, int x2, int y2, float speed, LineMoveObjListener* listener);

    void UpdateF(float step) override;
    // Restarts the frames; the flight goes on from where it is.
    void Restart() override;
    virtual bool IsArrived() { return arrived; }
    virtual bool IsMoving() { return !arrived; }

    LineMoveObjListener* listener = nullptr;
    bool arrived = false;
    float speed = 0.0f;
    float startX = 0.0f, startY = 0.0f;
    float endX = 0.0f, endY = 0.0f;
    float currentX = 0.0f, currentY = 0.0f;
};
