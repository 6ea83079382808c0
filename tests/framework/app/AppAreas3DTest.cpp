// A screen that marks only the areas that move, on the 3D road: the frame
// the player gets is the one a whole redraw of the same screen gives, pixel
// for pixel, and only the marked areas were drawn.

#include "tests/support/AppTestSupport.h"

#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace KorvoTest {
namespace {

std::unique_ptr<MemoryImage> Picture(KorvoAppBase* app, int width, int height, uint32_t (*pixel)(int, int))
{
    auto image = std::make_unique<MemoryImage>(app);
    std::vector<uint32_t> bits(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
    image->SetBits(bits.data(), width, height);
    image->mTextureFlags = 8; // every channel kept
    return image;
}

// A backdrop stretched over the screen, a see-through band, a sprite that
// drifts at float positions, one that turns, and a panel in a clip: each
// step it moves marks where its moving pictures were and where they are.
class DriftingScreen : public Widget {
public:
    explicit DriftingScreen(KorvoAppBase* app)
        : mBackdrop(Picture(app, 100, 75,
                            [](int x, int y) -> uint32_t {
                                return 0xFF000000u | uint32_t(x * 2 & 0xFF) << 16 | uint32_t(y * 3 & 0xFF) << 8 |
                                       uint32_t((x + y) & 0xFF);
                            })),
          mSprite(Picture(app, 40, 30, [](int x, int y) -> uint32_t {
              const uint32_t a = x < 4 || y < 4 ? 90u : 255u;
              return a << 24 | uint32_t(x * 6) << 16 | uint32_t(y * 8) << 8 | 0x30u;
          }))
    {
    }
    void Draw(Graphics* g) override
    {
        mDraws.push_back(g->mLimit);
        g->SetFastStretch(false);
        g->DrawImage(mBackdrop.get(), 0, 0, mWidth, mHeight);
        g->SetColor(Color(20, 200, 90, 110));
        g->FillRect(0, 140, mWidth, 60);
        g->DrawImageF(mSprite.get(), mX0, 150.5f);
        g->DrawImageRotatedF(mSprite.get(), 300.0f, 250.0f, mTurn, 20.0f, 15.0f);
        Graphics clipped(*g);
        clipped.ClipRect(400, 300, 150, 120);
        clipped.DrawImage(mBackdrop.get(), 380, 290, 220, 160);
    }
    void Step()
    {
        MarkDirtyArea(SpriteBox());
        MarkDirtyArea(TurnBox());
        mX0 += 3.25f;
        mTurn += 0.2;
        MarkDirtyArea(SpriteBox());
        MarkDirtyArea(TurnBox());
    }

    std::vector<Rect> mDraws; // the limit of each draw

private:
    Rect SpriteBox() const { return Rect(int(mX0) - 1, 149, 43, 33); }
    Rect TurnBox() const { return Rect(300 - 20, 250 - 20, 70, 70); }

    std::unique_ptr<MemoryImage> mBackdrop;
    std::unique_ptr<MemoryImage> mSprite;
    float mX0 = 60.25f;
    double mTurn = 0.3;
};

struct Areas3DFixture {
    Areas3DFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.mLoaded = true;
        app.mRunning = true;
        app.Set3DAcceleration(true);
        screen = std::make_unique<DriftingScreen>(&app);
        screen->Resize(0, 0, app.mWidth, app.mHeight);
        app.mWidgetManager->AddWidget(screen.get());
        app.RestartFrameTiming();
    }
    ~Areas3DFixture()
    {
        app.mWidgetManager->RemoveWidget(screen.get());
        screen.reset();
        app.Set3DAcceleration(false);
    }
    // Steps until the next frame is presented; that frame.
    platform::HeadlessFrame Presented()
    {
        const size_t presents = env.mHost.PresentCount();
        for (int i = 0; i < 400 && env.mHost.PresentCount() == presents; ++i)
            Step();
        EXPECT_NE(env.mHost.PresentCount(), presents);
        return env.mHost.LastFrame();
    }
    // The frame on the screen after the whole screen was drawn again (the
    // window shows a frame only where it differs from the one it shows).
    platform::HeadlessFrame RedrawnWhole()
    {
        app.mWidgetManager->MarkAllDirty();
        app.mWidgetManager->mDrewWhole = false;
        bool drewWhole = false;
        for (int i = 0; i < 400 && !drewWhole; ++i) {
            Step();
            drewWhole = app.mWidgetManager->mDrewWhole;
        }
        EXPECT_TRUE(drewWhole);
        for (int i = 0; i < 20; ++i)
            Step();
        return env.mHost.LastFrame();
    }
    void Step()
    {
        env.mClock.AdvanceMs(5);
        app.UpdateAppStep();
    }

    AppEnvironment env;
    TestKorvoApp app;
    std::unique_ptr<DriftingScreen> screen;
};

TEST(AppAreas3D, AScreenMarkingAreasGivesTheFrameOfAWholeRedraw)
{
    Areas3DFixture f;
    ASSERT_TRUE(f.app.mDDInterface->mIs3D);
    ASSERT_TRUE(f.app.mWidgetManager->KeepsScreenBetweenFrames());
    f.RedrawnWhole();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        f.screen->mDraws.clear();
        f.screen->Step();
        const platform::HeadlessFrame inAreas = f.Presented();
        // Drawn in its areas alone.
        EXPECT_FALSE(f.screen->mDraws.empty());
        for (const Rect& limit : f.screen->mDraws)
            EXPECT_LT(limit.mWidth * limit.mHeight, f.app.mWidth * f.app.mHeight);
        const platform::HeadlessFrame whole = f.RedrawnWhole();
        ASSERT_EQ(inAreas.width, whole.width);
        ASSERT_EQ(inAreas.height, whole.height);
        long differ = 0;
        for (size_t i = 0; i < whole.pixels.size(); ++i)
            differ += (inAreas.pixels[i] & 0xFFFFFF) != (whole.pixels[i] & 0xFFFFFF) ? 1 : 0;
        EXPECT_EQ(differ, 0);
    }
}

} // namespace
} // namespace KorvoTest
