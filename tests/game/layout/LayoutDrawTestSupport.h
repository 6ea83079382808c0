// Shared pieces of the layout drawing tests: face images for the fake
// tileset, highlight animations with a sprite of their own, a listener that
// writes its drawing hooks into the same log as the drawing calls, and
// effects that log what is done to them.
#pragma once

#include "tests/game/layout/LayoutTestSupport.h"

#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/TileEffect.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace layouttest {

constexpr int kFaceWidth = Layout_t::kTileWidth;
constexpr int kFaceHeight = Layout_t::kTileHeight;

// The top-left screen point of a tile at (layer, row, col); a face image of
// the tile's size, centred on the tile, is drawn right there.
inline Layout_t::Position CornerOf(int layer, int row, int col)
{
    return {51 + 24 * col + 6 * layer, 85 + 31 * row - 5 * layer};
}

// Every face record of the current tileset gets an image of the tile's size
// named "r<record>", filled with colour(record); the records own them.
inline void GiveFaceImages(FakeTileset& tileset, uint32_t (*colour)(int) = nullptr)
{
    Tileset& current = tileset.Current();
    for (int k = 0; k < current.GetFaceCount(); ++k) {
        auto* image = new Korvo::MemoryImage(nullptr);
        std::vector<uint32_t> bits(static_cast<size_t>(kFaceWidth * kFaceHeight), colour != nullptr ? colour(k) : 0u);
        image->SetBits(bits.data(), kFaceWidth, kFaceHeight, true);
        image->mFileName = "r";
        image->mFileName += std::to_string(k);
        TileFace* face = current.mFaces[static_cast<size_t>(k)];
        delete face->mImage;
        face->mImage = image;
    }
}

// Tile i shows face record i (face i + 1).
inline void FaceByIndex(Layout_t& layout)
{
    for (int i = 0; i < layout.GetItemCount(); ++i)
        layout.SetItemFace(i, i + 1);
}

// A one-frame animation over a 10 x 10 image of the given name; restarted.
class HighlightSprite {
public:
    explicit HighlightSprite(const std::string& name)
    {
        mImage.Create(10, 10);
        mImage.mFileName = name;
        mDescr.image = &mImage;
        mDescr.cells.push_back(Korvo::Rect(0, 0, 10, 10));
        mDescr.activeRect = mDescr.cells[0];
    }

    void Use(AnimObject2& anim)
    {
        anim.SetSprite(&mDescr);
        anim.frames = {0};
        anim.delays = {4};
        anim.frameCount = 1;
        anim.loop = true;
        anim.Restart();
    }

    Korvo::MemoryImage mImage{nullptr};
    SpriteDescr mDescr;
};

// Writes the two drawing hooks into the destination's log, between the
// drawing calls they come with.
class DrawHookListener : public RecordingListener {
public:
    explicit DrawHookListener(gfxtest::RecordingImage& dest) : mDest(dest) {}

    void OnDrawLayer(int layer, Korvo::Graphics*) override
    {
        std::string s = "DrawLayer ";
        s += std::to_string(layer);
        mDest.mCalls.push_back(s);
    }
    void OnDrawItemOverlay(Korvo::Graphics*, LayoutItem* t) override
    {
        std::string s = "Overlay ";
        s += Index(t);
        mDest.mCalls.push_back(s);
    }

    gfxtest::RecordingImage& mDest;
};

// An effect on a tile that logs its draws (with the fade it was handed) and
// its updates, finishes after a number of updates and says when it goes.
class LoggingTileEffect : public TileEffect {
public:
    LoggingTileEffect(std::vector<std::string>& log, std::string name, int life, bool* deleted = nullptr)
        : mLog(log), mName(std::move(name)), mLife(life), mDeleted(deleted)
    {
    }
    ~LoggingTileEffect() override
    {
        if (mDeleted != nullptr)
            *mDeleted = true;
    }

    void Draw(Korvo::Graphics*) override
    {
        std::string s = mName;
        s += " draw fade=";
        s += std::to_string(static_cast<int>(mFade));
        mLog.push_back(s);
    }
    void DrawTransformed(Korvo::Graphics*) override
    {
        std::string s = mName;
        s += " drawTransformed";
        mLog.push_back(s);
    }
    void Update() override
    {
        ++mUpdates;
        if (mUpdates >= mLife)
            mFinished = true;
    }

    std::vector<std::string>& mLog;
    std::string mName;
    int mLife;
    bool* mDeleted;
    int mUpdates = 0;
};

} // namespace layouttest
