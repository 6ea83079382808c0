// A small fill indicator: a picture of which only the part up to the current
// value is drawn, bottom-up (vertical) or left to right. The value moves by a
// fixed step per update toward its target; some updates after it arrives the
// listener hears of it, so that whoever filled the bar can react once the
// player has seen it full. The board's clothes bar and the great tree's jars
// are bars; their owners set the public fields.
#pragma once

#include "game/effects/Picture.h"
#include "graphics/Rect.h"

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class StuffValueBar;

class StuffValueListener {
public:
    virtual ~StuffValueListener() = default;
    // The bar has shown its target for `delay` updates.
    virtual void OnStuffValueReached(StuffValueBar* bar) = 0;
};

class StuffValueBar {
public:
    static constexpr int kDefaultDelay = 50;

    StuffValueBar() = default;

    // The bar's picture; a rectangle of width 0 means the whole image.
    void SetImage(Korvo::MemoryImage* image, const Korvo::Rect& rect);
    // immediate: the bar shows the value at once and nobody is told.
    // Otherwise the bar moves toward it by the size of step (a value equal to
    // the current one stops the bar: step 0).
    void SetValue(float newValue, bool immediate);
    void Update();
    void Draw(Korvo::Graphics& g);

    // What Draw shows: the length of the filled part (0 = nothing), the part
    // of the picture and where it goes.
    struct Shown {
        int length = 0;
        Korvo::Rect source;
        float x = 0.0f;
        float y = 0.0f;
    };
    Shown ComputeShown() const;

    bool vertical = true;
    float x = 0.0f;
    float y = 0.0f;
    float yOffset = 0.0f;
    float step = 0.0f;
    float maximum = 0.0f;
    float value = 0.0f;
    float target = 0.0f;
    Picture picture;
    Korvo::Rect source;
    int delay = kDefaultDelay;
    int countdown = 0;
    StuffValueListener* listener = nullptr;
    int shownLength = 0;
    Korvo::Rect shownSource;
};
