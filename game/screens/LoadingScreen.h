// The screen shown while the game loads: the title picture, the word
// "Loading" and the progress bar cut to the share loaded. It stands in for
// the title screen until that exists.
#pragma once

#include "framework/Widget.h"
#include "graphics/Rect.h"

#include <atomic>

class LoadingScreen : public Korvo::Widget {
public:
    void Update() override;
    void Draw(Korvo::Graphics* g) override;

    // From any thread: the progress changed; the next update redraws.
    void MarkProgressDirty() { mProgressDirty = true; }
    void LoadingDone();

    bool mLoadingDone = false;
    // The width of the progress picture drawn at the last draw, the place of
    // the whole picture and of the word "Loading".
    int mLastBarWidth = -1;
    Korvo::Rect mLastBarRect;
    Korvo::Rect mLastTextRect;

private:
    std::atomic<bool> mProgressDirty{false};
};
