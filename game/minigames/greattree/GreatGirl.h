// The winged girl that stands in for the pointer in the great-tree game: her
// picture over a shine that glows in the colour of a full load, and a puff
// of wing sparkles every half second.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/effects/ObjectsManager.h"

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class GreatGirl {
public:
    static constexpr const char* kWingsFile = "particles/girlgreatwings.ini";
    // Updates between two puffs of the wings.
    static constexpr int kWingPeriod = 50;

    GreatGirl();

    void MoveTo(int px, int py);
    // The shine's picture (blue or yellow); its alpha stays.
    void SetShineImage(Korvo::MemoryImage* image) { shine.SetImage(image); }
    // From nothing to full in 30 updates; only when the shine is dark.
    void FadeInShine();
    // From where it is to nothing in 30 updates.
    void FadeOutShine();
    void Update();
    void UpdateF(float step) { wings.UpdateF(step); }
    // The wing sparkles, the shine, then the girl.
    void Draw(Korvo::Graphics& g);

    int x = 0;
    int y = 0;
    int wingCounter = 0;
    AlphaStaticImage girl;
    AlphaStaticImage shine;
    ObjectsManager wings;

private:
    bool mWingsMissingTold = false;
};
