/*
 * Each UpdateF aims afresh at the end point, steps towards it, and on reaching or passing it snaps
 * there, sets both flags and tells the listener. Arrival is judged by the distance covered from
 * the start, not by the distance left.
 */
#include "game/effects/LineMoveObj.h"

#include <cmath>

LineMoveObj::LineMoveObj(int x1, int y1, int x2, int y2, float moveSpeed, LineMoveObjListener* arrivalListener)
    : listener(arrivalListener), speed(moveSpeed), startX(static_cast<float>(x1)), startY(static_cast<float>(y1)),
      endX(static_cast<float>(x2)), endY(static_cast<float>(y2)), currentX(startX), currentY(startY)
{
}

void LineMoveObj::UpdateF(float step)
{
    if (mFinished)
        return;
    float dx = endX - currentX;
    float dy = endY - currentY;
    const float len = std::sqrt(dx * dx + dy * dy);
    // On the target the length is 0, and dividing by it would give NaN.
    if (len > 0.0f) {
        dx /= len;
        dy /= len;
    }
    currentX += dx * step * speed;
    currentY += dy * step * speed;
    const float fullX = endX - startX, fullY = endY - startY;
    const float doneX = currentX - startX, doneY = currentY - startY;
    // Squares compare like lengths. From (0, 0) to (30, 40) at speed 12 and step 1, four steps
    // give about 2304 of 2500; the fifth gives 3600 and is pulled back to the end.
    if (fullX * fullX + fullY * fullY <= doneX * doneX + doneY * doneY) {
        currentX = endX;
        currentY = endY;
        arrived = true;
        mFinished = true;
        SetPositionF(currentX, currentY);
        // Last: the listener may delete the mover.
        if (listener != nullptr)
            listener->OnArrived(this);
        return;
    }
    SetPositionF(currentX, currentY);
}

void LineMoveObj::Restart()
{
    AnimObject2::Restart();
    arrived = false;
}
