// Effects whose files or pictures a data set lacks: each draws nothing (no
// null image reaches the drawing), ends as if it had run, and says so with
// one line on the debug output. And the owners' way out: a manager whose
// listeners are detached before it is cleared calls nobody back.
#include "game/effects/EffectChange3One.h"
#include "game/effects/EffectGo.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

size_t Lines(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

struct MissingCase {
    const char* name;
    std::function<DrawObject*()> make;
    const char* named;   // what the debug line names
    int endTick;         // -1: never ends by itself
};

} // namespace

TEST(BoardEffectsMissingData, EachDrawsNothingEndsAsIfRunAndSaysSoOnce)
{
    // The test's folder holds no data and no resources are loaded.
    testsupport::TempDir dir;
    testsupport::ScopedChdir here(dir.Path());
    SpriteCache::DeleteAll();
    const MissingCase cases[] = {
        {"hint", [] { return new HintEffect(100.0f, 100.0f); }, "data/hint.anim", 502},
        {"mode", [] { return new EffectMode(100.0f, 100.0f, 0); }, "data/effectmode.anim", -1},
        {"ring", [] { return new EffectChange3One(100.0f, 100.0f, nullptr, true); }, "IMAGE_RING_", 0},
        {"score", [] { return new ScoreEffect2(ScoreEffectInfo{10, 50.0f, 50.0f}); }, "FONT_NUMBERS", 104},
        {"bonus", [] { return new BonusText(10, 50.0f, 50.0f); }, "FONT_DEFAULT", 114},
        // A burst's length is its scene's: without one it ends at once.
        {"particle", [] { return new EffectParticle(10.0f, 10.0f, "particles/flashfxred.ini"); },
         "particles/flashfxred.ini", 1},
        {"multiply", [] { return new EffectMultiply(10.0f, 10.0f, 1); }, "particles/doneitembilberry.ini", 1},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DebugOutputCapture capture;
        std::unique_ptr<DrawObject> effect(c.make());
        const std::string said = capture.Text();
        EXPECT_EQ(Lines(said), 1u) << said;
        EXPECT_NE(said.find(c.named), std::string::npos) << said;

        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        int ticks = 0;
        while (!effect->IsFinished() && ticks < 600) {
            effect->Update();
            effect->UpdateF(1.0f);
            effect->Draw(&g);
            effect->DrawTransformed(&g);
            if (auto* mode = dynamic_cast<EffectMode*>(effect.get()))
                mode->DrawWithAlpha(&g, 200);
            ++ticks;
        }
        EXPECT_TRUE(dest.Take().empty()) << "nothing is drawn";
        if (c.endTick > 0)
            EXPECT_EQ(ticks, c.endTick);
        else if (c.endTick < 0)
            EXPECT_FALSE(effect->IsFinished());
        else
            EXPECT_TRUE(effect->IsFinished()) << "the ring keeps its own timing";
        EXPECT_EQ(Lines(capture.Text()), 1u) << "said once, not every tick";
    }
}

TEST(BoardEffectsMissingData, TheModeMarkShowsItsAnimationWithTheGamesPicture)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir here(dir.Path());
    SpriteCache::DeleteAll();
    testsupport::WriteFile(dir / "data/effectmode.anim",
                           "[Main]\r\nSprite=S\r\nFrames=0,0\r\nFrameDelay=4\r\n[S]\r\nImageFile=images/none\r\n"
                           "Rects=0,0,16,16\r\n");
    static Korvo::MemoryImage* picture = nullptr;
    Korvo::MemoryImage image(nullptr);
    image.Create(16, 16);
    image.mFileName = "mark";
    picture = &image;
    effects::SetImageLookup([](const std::string& name, Korvo::MemoryImage*& out) {
        if (name != "IMAGE_EFFECTMODE")
            return false;
        out = picture;
        return true;
    });
    {
        platform::DebugOutputCapture capture;
        EffectMode mode(100.0f, 80.0f, 2);
        EXPECT_TRUE(mode.HasAnimation());
        EXPECT_EQ(capture.Text(), "");
        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        mode.Draw(&g);
        EXPECT_TRUE(dest.Take().empty()) << "its own Draw draws nothing";
        mode.DrawWithAlpha(&g, 128);
        const auto calls = dest.Take();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].find("mark"), std::string::npos) << calls[0];
        EXPECT_NE(calls[0].find("#80ffffff"), std::string::npos) << calls[0];
        EXPECT_EQ(mode.GetLayer(), 2);
        // The cached description keeps the file's own (missing) picture.
        SpriteDescr* cached = SpriteCache::Find("data/effectmode.anim");
        ASSERT_NE(cached, nullptr);
        EXPECT_NE(cached->image, &image);
    }
    effects::SetImageLookup(nullptr);
    SpriteCache::DeleteAll();
}

namespace {

struct Recorder : ObjectsManagerListener, EffectGoListener, EffectChange3Listener {
    int calls = 0;
    void OnObjectAdded(DrawObject*) override {}
    void OnObjectFinished(DrawObject*) override { ++calls; }
    void OnAllFinished() override { ++calls; }
    void OnEffectGoDone(EffectGo*) override { ++calls; }
    void OnEffectGoCount(EffectGo*) override { ++calls; }
    void OnChange3Done() override { ++calls; }
};

} // namespace

TEST(BoardEffectsListeners, ADetachedManagerCallsNobodyWhileItsEffectsRunOut)
{
    platform::DebugOutputCapture quiet;
    auto owner = std::make_unique<Recorder>();
    ObjectsManager manager;
    manager.mOwning = true;
    manager.mListener = owner.get();
    manager.Add(new EffectGo(nullptr, 0.0f, 0.0f, 1, owner.get(), 1));
    manager.Add(new EffectChange3One(0.0f, 0.0f, owner.get(), false));
    // The owner goes (a level ends, the game exits): it detaches first.
    manager.DetachListeners();
    owner.reset();
    // Whatever still runs finishes without calling the owner that is gone
    // (the sanitizers catch a call into it).
    for (int k = 0; k < 200 && !manager.IsEmpty(); ++k)
        manager.Update();
    EXPECT_TRUE(manager.IsEmpty());
    manager.Clear();
}

TEST(BoardEffectsListeners, WithoutDetachingTheSameEffectsCallTheirListeners)
{
    platform::DebugOutputCapture quiet;
    Recorder owner;
    ObjectsManager manager;
    manager.mOwning = true;
    manager.mListener = &owner;
    manager.Add(new EffectGo(nullptr, 0.0f, 0.0f, 1, &owner, 1));
    manager.Add(new EffectChange3One(0.0f, 0.0f, &owner, false));
    for (int k = 0; k < 200 && !manager.IsEmpty(); ++k)
        manager.Update();
    // Each effect's own call, the manager's two finishes and its last.
    EXPECT_EQ(owner.calls, 5);
}
