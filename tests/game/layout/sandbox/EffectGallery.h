// The board sandbox's effect gallery: the gallery key shows the board's
// effects one after another on the real board, each started the way the
// board starts it (on its tiles, at the screen's centre, over the whole
// board) and left to run to its end.
//
// The gallery is a table (GalleryEntries): to show another effect, add one
// entry, a name and a function that starts the effect on the board and
// answers the show that runs it. Most effects go into a ManagerShow (an
// owning ObjectsManager, done when it has run empty); an effect that never
// ends by itself gets a life in ticks there, as its owner would end it; an
// effect that is not a DrawObject gets a small GalleryShow of its own.
#pragma once

#include "game/base/ResourceIds.h"
#include "game/layout/BoardAppearEffect2.h"
#include "game/layout/EffectBonusChange.h"
#include "game/layout/Layout.h"
#include "game/effects/DrawObject.h"
#include "game/effects/EffectChange3One.h"
#include "game/effects/EffectGo.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/EffectSinus.h"
#include "game/effects/EffectWings.h"
#include "game/effects/EffectWingsMainMenu.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Particle.h"
#include "game/effects/Picture.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/Shadow.h"
#include "game/effects/SimpleEffect2.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace boardsandbox {

// One effect running in the gallery.
class GalleryShow {
public:
    virtual ~GalleryShow() = default;
    virtual void Update() = 0;
    virtual void UpdateF(float) {}
    virtual void Draw(Korvo::Graphics* g) = 0;
    virtual bool Done() const = 0;
};

// Effects in an owning manager, as the board keeps them; done once the
// manager has run empty, or after lifeTicks (when above 0) for effects their
// owner ends. drawEach, when set, draws each object in place of the
// manager's own draw (effects their owner draws with an alpha or a factor).
class ManagerShow : public GalleryShow {
public:
    ManagerShow() { manager.mOwning = true; }
    ~ManagerShow() override
    {
        manager.DetachListeners();
        manager.Clear();
    }

    void Update() override
    {
        manager.Update();
        if (lifeTicks > 0 && ++ticks >= lifeTicks)
            manager.Clear();
    }
    void UpdateF(float step) override { manager.UpdateF(step); }
    void Draw(Korvo::Graphics* g) override
    {
        if (!drawEach) {
            manager.Draw(g);
            return;
        }
        for (const auto& entry : manager.mEntries)
            if (entry->active)
                drawEach(g, entry->object);
    }
    bool Done() const override { return manager.IsEmpty(); }

    ObjectsManager manager;
    int lifeTicks = 0;
    int ticks = 0;
    std::function<void(Korvo::Graphics*, DrawObject*)> drawEach;
};

// The screen darkened and cleared again, as behind a dialog.
class ShadowShow : public GalleryShow {
public:
    static constexpr int kHoldTicks = 80;
    explicit ShadowShow(int target) { shadow.target = target; }
    void Update() override
    {
        if (++ticks == kHoldTicks)
            shadow.FadeOut();
        shadow.Update();
    }
    void Draw(Korvo::Graphics* g) override { shadow.Draw(g); }
    bool Done() const override { return shadow.IsDone(); }

    Shadow shadow;
    int ticks = 0;
};

// The board appearing tile by tile: the layout's own tiles are hidden (its
// fade at 0) until every tile has come.
class AppearShow : public GalleryShow, public BoardAppearEffect2Listener {
public:
    explicit AppearShow(Layout_t& board) : layout(board), appear(&board, this) { layout.mFadeAlpha = 0.0f; }
    ~AppearShow() override { layout.mFadeAlpha = 255.0f; }
    void Update() override { appear.Update(); }
    void Draw(Korvo::Graphics* g) override { appear.Draw(g); }
    bool Done() const override { return shown; }
    void OnAllShown() override
    {
        shown = true;
        layout.mFadeAlpha = 255.0f;
    }

    Layout_t& layout;
    BoardAppearEffect2 appear;
    bool shown = false;
};

// What an entry starts its effect on.
struct GalleryBoard {
    Layout_t& layout;

    static constexpr float kCentreX = 512.0f;
    static constexpr float kCentreY = 384.0f;

    // Up to n tiles on the board, the highest layers first (the ones seen
    // whole).
    std::vector<LayoutItem*> Tiles(int n) const
    {
        std::vector<LayoutItem*> tiles;
        for (int layer = Layout_t::kLayers - 1; layer >= 0 && static_cast<int>(tiles.size()) < n; --layer)
            for (int i = 0; i < layout.GetItemCount() && static_cast<int>(tiles.size()) < n; ++i) {
                LayoutItem* item = layout.Item(i);
                if (item->IsActive() && item->q[0].layer == layer)
                    tiles.push_back(item);
            }
        return tiles;
    }
};

struct GalleryEntry {
    const char* name;
    std::function<std::unique_ptr<GalleryShow>(GalleryBoard&)> start;
};

// A sprite particle thrown at a random angle, as the flights drop them.
inline void ThrowSpark(Particle& p, float x, float y)
{
    const float angle = static_cast<float>(platform::CRand() % 360) * 3.14159265f / 180.0f;
    const float speed = 0.6f + static_cast<float>(platform::CRand() % 100) / 100.0f;
    p.vx = std::cos(angle) * speed;
    p.vy = -std::sin(angle) * speed - 0.8f;
    p.ay = static_cast<float>(platform::CRand() % 100) / 2500.0f;
    p.x = x;
    p.y = y;
}

inline std::vector<GalleryEntry> GalleryEntries()
{
    using Show = std::unique_ptr<GalleryShow>;
    return {
        {"EffectGo",
         [](GalleryBoard&) -> Show {
             auto show = std::make_unique<ManagerShow>();
             show->manager.Add(new EffectGo(GetImageById(IMAGE_LEVEL_COMPLETE), GalleryBoard::kCentreX,
                                            GalleryBoard::kCentreY, 100, nullptr, 100));
             return show;
         }},
        {"SimpleEffect2",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             int delay = 0;
             for (LayoutItem* tile : b.Tiles(6)) {
                 const LayoutCell& c = tile->q[0];
                 if (c.picture != nullptr)
                     show->manager.Add(new SimpleEffect2(c.x, c.y - 40.0f, c.picture->GetImage(), tile, delay, 60));
                 delay += 10;
             }
             return show;
         }},
        {"ScoreEffect2",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             int value = 10;
             for (LayoutItem* tile : b.Tiles(4)) {
                 show->manager.Add(new ScoreEffect2(ScoreEffectInfo{value, tile->q[0].x, tile->q[0].y}), value / 2);
                 value *= 2;
             }
             return show;
         }},
        {"BonusText",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             for (LayoutItem* tile : b.Tiles(2))
                 show->manager.Add(new BonusText(500, tile->q[0].x, tile->q[0].y));
             return show;
         }},
        {"HintEffect",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             for (LayoutItem* tile : b.Tiles(2))
                 show->manager.Add(new HintEffect(tile->q[0].x, tile->q[0].y));
             Layout_t* layout = &b.layout;
             show->drawEach = [layout](Korvo::Graphics* g, DrawObject* object) {
                 static_cast<HintEffect*>(object)->mAlpha = static_cast<int>(layout->mFadeAlpha);
                 object->DrawTransformed(g);
             };
             return show;
         }},
        {"EffectMode",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             for (LayoutItem* tile : b.Tiles(1))
                 show->manager.Add(new EffectMode(tile->q[0].x, tile->q[0].y, tile->q[0].layer));
             // The board ends the mark when its mode ends.
             show->lifeTicks = 300;
             show->drawEach = [](Korvo::Graphics* g, DrawObject* object) {
                 static_cast<EffectMode*>(object)->DrawWithAlpha(g, 255);
             };
             return show;
         }},
        {"EffectChange3One",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             int delay = 0;
             for (LayoutItem* tile : b.Tiles(5)) {
                 show->manager.Add(new EffectChange3One(tile->q[0].x, tile->q[0].y, nullptr, true), delay);
                 delay += 8;
             }
             return show;
         }},
        {"EffectBonusChange",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             show->manager.Add(new EffectBonusChange(b.Tiles(3), nullptr));
             return show;
         }},
        {"EffectParticle",
         [](GalleryBoard&) -> Show {
             auto show = std::make_unique<ManagerShow>();
             show->manager.Add(
                 new EffectParticle(GalleryBoard::kCentreX, GalleryBoard::kCentreY, "particles/flashfxblue.ini"));
             return show;
         }},
        {"EffectMultiply",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             int kind = 0;
             for (LayoutItem* tile : b.Tiles(4)) {
                 show->manager.Add(new EffectMultiply(tile->q[0].x, tile->q[0].y, kind), kind * 15);
                 ++kind;
             }
             return show;
         }},
        {"Particle",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             static const int kColours[][3] = {{255, 255, 255}, {255, 80, 80}, {120, 255, 120}, {120, 160, 255}};
             for (LayoutItem* tile : b.Tiles(2))
                 for (int k = 0; k < 30; ++k) {
                     auto* p = new Particle(0.0f, 0.0f, 0.0f, GetImageById(IMAGE_SPARKLE));
                     ThrowSpark(*p, tile->q[0].x, tile->q[0].y);
                     for (int c = 0; c < 3; ++c)
                         p->colour[c] = kColours[k % 4][c];
                     show->manager.Add(p, k);
                 }
             return show;
         }},
        {"Particle2",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             Korvo::MemoryImage* image = GetImageById(IMAGE_PARTICLES);
             const Korvo::Rect part = image != nullptr ? image->GetCelRect(0) : Korvo::Rect();
             for (LayoutItem* tile : b.Tiles(1))
                 for (int k = 0; k < 40; ++k) {
                     auto* p = new Particle2(0.0f, 0.0f, 0.0f, image, part);
                     ThrowSpark(*p, tile->q[0].x, tile->q[0].y);
                     p->fade = 2.0f;
                     show->manager.Add(p, k / 2);
                 }
             show->drawEach = [](Korvo::Graphics* g, DrawObject* object) {
                 static_cast<Particle2*>(object)->DrawFaded(g, 255.0f);
             };
             return show;
         }},
        {"Shadow", [](GalleryBoard&) -> Show { return std::make_unique<ShadowShow>(140); }},
        {"BoardAppearEffect2", [](GalleryBoard& b) -> Show { return std::make_unique<AppearShow>(b.layout); }},
        {"EffectRemover",
         [](GalleryBoard& b) -> Show {
             auto show = std::make_unique<ManagerShow>();
             std::vector<Korvo::Point> targets;
             for (LayoutItem* tile : b.Tiles(4))
                 targets.push_back({static_cast<int>(tile->q[0].x), static_cast<int>(tile->q[0].y)});
             show->manager.Add(new EffectRemover(512, 60, targets, nullptr));
             return show;
         }},
        {"EffectSinus",
         [](GalleryBoard& b) -> Show {
             // Sparkles only: the swap's flight picture comes with the board.
             auto show = std::make_unique<ManagerShow>();
             const auto tiles = b.Tiles(2);
             if (tiles.size() == 2) {
                 const LayoutCell& a = tiles[0]->q[0];
                 const LayoutCell& c = tiles[1]->q[0];
                 const int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
                 const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
                 show->manager.Add(new EffectSinus(ax, ay, cx, cy, nullptr));
                 show->manager.Add(new EffectSinus(cx, cy, ax, ay, nullptr));
             }
             return show;
         }},
        {"EffectWings",
         [](GalleryBoard&) -> Show {
             auto show = std::make_unique<ManagerShow>();
             show->manager.Add(new EffectWings(512, 384, GetImageById(IMAGE_WINGS)));
             show->lifeTicks = 600; // long enough for two bursts
             return show;
         }},
        {"EffectWingsMainMenu",
         [](GalleryBoard&) -> Show {
             auto show = std::make_unique<ManagerShow>();
             auto* girl = new EffectWingsMainMenu();
             girl->x = 392;
             girl->y = 174;
             show->manager.Add(girl);
             show->lifeTicks = 600;
             return show;
         }},
    };
}

// Runs the entries in turn, one at each Next.
class EffectGallery {
public:
    EffectGallery() : mEntries(GalleryEntries()) {}

    // Ends the effect that runs (if any) and starts the next entry, from the
    // first again after the last.
    void Next(Layout_t& layout)
    {
        mShow.reset();
        mIndex = (mIndex + 1) % static_cast<int>(mEntries.size());
        GalleryBoard board{layout};
        mShow = mEntries[static_cast<size_t>(mIndex)].start(board);
        mDrawn = false;
        Tell("start");
    }

    bool Running() const { return mShow != nullptr; }
    const char* Current() const { return mIndex >= 0 ? mEntries[static_cast<size_t>(mIndex)].name : ""; }
    int Count() const { return static_cast<int>(mEntries.size()); }

    void Update()
    {
        if (mShow == nullptr)
            return;
        mShow->Update();
        mShow->UpdateF(1.0f);
        if (mShow->Done()) {
            mShow.reset();
            Tell("ended");
        }
    }

    void Draw(Korvo::Graphics* g)
    {
        if (mShow == nullptr)
            return;
        mShow->Draw(g);
        if (mTell && !mDrawn && DrawsAnything())
            mDrawn = true, Tell("drew");
    }

    // Told "gallery NAME start", "... drew" (the first time the effect put
    // a pixel down) and "... ended".
    std::function<void(const std::string&)> mTell;

private:
    void Tell(const char* what)
    {
        if (mTell)
            mTell(std::string("gallery ") + Current() + " " + what);
    }

    // The effect drawn once more, alone on a plain grey picture: whether it
    // changed any pixel (grey, so that a darkening, an additive glow and a
    // blend all show).
    bool DrawsAnything()
    {
        constexpr uint32_t kGrey = 0xFF808080u;
        if (mProbe == nullptr) {
            mProbe = std::make_unique<Korvo::MemoryImage>(nullptr);
            mProbe->Create(1024, 768);
        }
        uint32_t* bits = mProbe->GetBits();
        const size_t count = static_cast<size_t>(mProbe->GetWidth()) * static_cast<size_t>(mProbe->GetHeight());
        std::fill(bits, bits + count, kGrey);
        mProbe->BitsChanged();
        {
            Korvo::Graphics probe(mProbe.get());
            mShow->Draw(&probe);
        }
        bits = mProbe->GetBits();
        return std::any_of(bits, bits + count, [](uint32_t pixel) { return pixel != kGrey; });
    }

    std::vector<GalleryEntry> mEntries;
    std::unique_ptr<GalleryShow> mShow;
    std::unique_ptr<Korvo::MemoryImage> mProbe;
    int mIndex = -1;
    bool mDrawn = false;
};

} // namespace boardsandbox
