// A row of five places that ask for a hint when clicked: each enabled place
// lights under the pointer and a click on one asks the listener for a hint.
// Without a picture the places have no size, so the strip is neither drawn
// nor hit; the hidden-object game leaves it so and takes its hints from the
// board's Hint button.
#pragma once

#include "game/effects/Picture.h"

namespace Korvo {
class Graphics;
}

class HintPlaceListener {
public:
    virtual ~HintPlaceListener() = default;
    virtual void OnHintRequested() {}
};

class HintStrip {
public:
    static constexpr int kPlaces = 5;
    static constexpr int kSpacing = 10;

    struct Place {
        int x = 0, y = 0;
        bool hover = false;
        bool enabled = false;
    };

    void Build(HintPlaceListener* owner, int x, int y);
    // Hover off everywhere; place i is enabled while i < allowance and items
    // are left.
    void Reset(int allowance, bool itemsLeft);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    void Draw(Korvo::Graphics& g);

    HintPlaceListener* listener = nullptr;
    Place places[kPlaces];
    Picture picture;
    int placeW = 0, placeH = 0;
    int originX = 0, originY = 0;
    int totalW = 0, totalH = 0;

private:
    bool InStrip(int x, int y) const;
    bool InPlace(const Place& place, int x, int y) const;
};
