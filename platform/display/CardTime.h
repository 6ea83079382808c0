// What the 3D device's stand-in spends on a graphics card's work: SDL's
// renderer filling triangles, copying pictures, taking texture uploads and
// handing the target back. On a real card that work runs beside the game;
// here it runs on the game's thread, and a benchmark that measures the game's
// own processing takes it apart. Off until asked for: each measured piece
// reads the clock twice.
#pragma once

namespace platform {

void MeasureCardTime(bool on);
// The time, in milliseconds, the calling thread spent in the card's work
// since measuring was turned on (0 while it is off).
double CardTimeMs();

// Counts the time from its making to its end as the card's work.
class CardWork {
public:
    CardWork();
    ~CardWork();
    CardWork(const CardWork&) = delete;
    CardWork& operator=(const CardWork&) = delete;

private:
    long long mStartNs = -1;
};

} // namespace platform
