// The developer's switch between the 3D and the 2D road (Shift+F8 with debug
// keys on): the display starts again on the other road, says so in a box,
// and frames keep coming out the same on both.

#include "tests/support/AppTestSupport.h"

#include "graphics/MemoryImage.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDInterface.h"
#include "platform/display/Direct3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace KorvoTest {
namespace {

namespace wm = platform::wm;
namespace vk = platform::vk;

// Plain fills, a translucent fill and a picture with soft alpha: the three
// kinds of drawing each road does its own way.
class SceneWidget : public Widget {
public:
    explicit SceneWidget(KorvoAppBase* app) : mPicture(std::make_unique<MemoryImage>(app))
    {
        std::vector<uint32_t> bits(64 * 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                bits[size_t(y) * 64 + size_t(x)] =
                    uint32_t(x * 4) << 24 | uint32_t(200) << 16 | uint32_t(y * 5) << 8 | uint32_t(255 - x * 3);
        mPicture->SetBits(bits.data(), 64, 48);
    }
    void Draw(Graphics* g) override
    {
        ++mDraws;
        g->SetColor(Color(24, 24, 32));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(Color(60, 160, 220));
        g->FillRect(220, 190, 200, 100);
        g->SetColor(Color(255, 40, 40, 128));
        g->FillRect(300, 240, 160, 120);
        g->DrawImage(mPicture.get(), 40, 50);
        g->DrawImage(mPicture.get(), 500, 380);
    }
    std::unique_ptr<MemoryImage> mPicture;
    int mDraws = 0;
};

struct SwitchFixture {
    SwitchFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        scene = std::make_unique<SceneWidget>(&app);
        scene->Resize(0, 0, app.mWidth, app.mHeight);
        app.mWidgetManager->AddWidget(scene.get());
        app.mLoaded = true;
        app.mRunning = true;
        app.RestartFrameTiming();
    }
    ~SwitchFixture()
    {
        app.mWidgetManager->RemoveWidget(scene.get());
        scene.reset();
    }

    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            env.mClock.AdvanceMs(5);
            app.UpdateAppStep();
        }
    }
    void Key(int key, bool down)
    {
        platform::PostAppMessage(app.mHWnd, down ? wm::kKeyDown : wm::kKeyUp, uintptr_t(key), 0);
        Step(4);
    }
    void ShiftF8()
    {
        Key(vk::kShift, true);
        Key(vk::kF8, true);
        Key(vk::kF8, false);
        Key(vk::kShift, false);
    }
    // The whole screen drawn anew and presented.
    platform::HeadlessFrame Frame()
    {
        const int draws = scene->mDraws;
        const size_t presents = env.mHost.PresentCount();
        app.mWidgetManager->MarkAllDirty();
        for (int i = 0; i < 400 && (scene->mDraws == draws || env.mHost.PresentCount() == presents); ++i)
            Step(1);
        EXPECT_GT(scene->mDraws, draws);
        return env.mHost.LastFrame();
    }
    bool Is3D() const { return app.mDDInterface != nullptr && app.mDDInterface->mIs3D; }

    AppEnvironment env;
    TestKorvoApp app;
    std::unique_ptr<SceneWidget> scene;
};

// Each channel within a rounding step of the colour.
bool Near(uint32_t pixel, uint32_t rgb)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

// The largest difference of one channel between two frames (256 when
// their sizes differ).
int Compare(const platform::HeadlessFrame& a, const platform::HeadlessFrame& b)
{
    if (a.width != b.width || a.height != b.height)
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(int((a.pixels[i] >> shift) & 0xFF) -
                                                 int((b.pixels[i] >> shift) & 0xFF)));
    return largest;
}

TEST(AppDebugKeys, ShiftF8SwitchesRoadsBackAndForthAndTheScreenLooksTheSame)
{
    SwitchFixture f;
    ASSERT_FALSE(f.Is3D());
    const platform::HeadlessFrame flat = f.Frame();
    ASSERT_EQ(flat.width, 640);
    EXPECT_TRUE(Near(flat.At(250, 200), 0x3CA0DC)) << std::hex << flat.At(250, 200);

    f.app.mDebugKeysEnabled = true;
    f.ShiftF8();
    ASSERT_TRUE(f.Is3D());
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].text, "3D-Mode: ON");
    EXPECT_EQ(f.env.mBoxes[0].caption, "Mode Switch");
    EXPECT_NE(f.app.mDDInterface->mD3DInterface->mDevice, nullptr);
    EXPECT_TRUE(f.app.mWidgetManager->mImage == f.app.mDDInterface->GetScreenImage());

    const platform::HeadlessFrame deep = f.Frame();
    // Blending rounds differently on the two roads, by a step at most.
    EXPECT_LE(Compare(flat, deep), 3);

    f.ShiftF8();
    EXPECT_FALSE(f.Is3D());
    ASSERT_EQ(f.env.mBoxes.size(), 2u);
    EXPECT_EQ(f.env.mBoxes[1].text, "3D-Mode: OFF");
    const platform::HeadlessFrame back = f.Frame();
    EXPECT_EQ(Compare(flat, back), 0) << "the 2D road draws as it did before the switch";
}

TEST(AppDebugKeys, ShiftF8DoesNothingWithoutDebugKeysAndF8AloneIsNotTheSwitch)
{
    SwitchFixture f;
    f.ShiftF8();
    EXPECT_FALSE(f.Is3D());
    EXPECT_TRUE(f.env.mBoxes.empty());
    // F8 alone is the video statistics box.
    f.app.mDebugKeysEnabled = true;
    f.Key(vk::kF8, true);
    f.Key(vk::kF8, false);
    EXPECT_FALSE(f.Is3D());
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].caption, "Video Stats");
}

TEST(AppDebugKeys, WhenTheThreeDRoadCannotStartTheSwitchEndsOnTwoD)
{
    SwitchFixture f;
    platform::Direct3DConfig config;
    config.failCreateDevice = true;
    platform::ScopedDirect3DConfig failing(config);
    f.app.mDebugKeysEnabled = true;
    f.ShiftF8();
    EXPECT_FALSE(f.Is3D());
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].text, "3D-Mode: OFF");
    const platform::HeadlessFrame frame = f.Frame();
    ASSERT_EQ(frame.width, 640);
    EXPECT_TRUE(Near(frame.At(250, 200), 0x3CA0DC)) << std::hex << frame.At(250, 200);
}

} // namespace
} // namespace KorvoTest
