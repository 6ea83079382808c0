// The tiles of a new board appearing one by one: every plain tile's picture
// fades in from nothing at its own moment within the first two seconds, with
// the appear sound as tiles start to show, and the listener hears once when
// the last one is fully there. Not a DrawObject: the board updates and draws
// it itself.
#pragma once

#include "game/effects/AlphaStaticImage.h"

#include <cstdint>
#include <vector>

namespace Korvo {
class Graphics;
}

class Layout_t;

class BoardAppearEffect2Listener {
public:
    virtual ~BoardAppearEffect2Listener() = default;
    // Every tile is fully shown.
    virtual void OnAllShown() = 0;
};

class BoardAppearEffect2 : public AlphaStaticImageListener {
public:
    static constexpr float kStep = 10.2f;  // 255 in 25 ticks
    static constexpr int kMaxDelay = 200;  // ticks
    static constexpr const char* kSound = "collappear";

    // One picture per active tile of kind 0 that has a picture with an image,
    // layer by layer in the layout's draw order (the draw lists are built
    // here); the start delays come from the layout's generator.
    BoardAppearEffect2(Layout_t* layout, BoardAppearEffect2Listener* listener);

    // Every picture steps; once all are fully shown, the listener hears
    // OnAllShown (once).
    void Update();
    void Draw(Korvo::Graphics* g);
    void DetachListener() { mListener = nullptr; }

    // The appear sound, unless it still plays from an earlier tile.
    void OnDelayElapsed() override;

    bool IsAllShown() const { return mAllShown; }
    // The tile index of each picture, in the order they are drawn.
    const std::vector<int>& TileIndices() const { return mIndices; }
    const std::vector<AlphaStaticImage>& Pictures() const { return mPictures; }

private:
    std::vector<AlphaStaticImage> mPictures;
    std::vector<int> mIndices;
    BoardAppearEffect2Listener* mListener;
    bool mAllShown = false;
    uint32_t mSound = 0;
};
