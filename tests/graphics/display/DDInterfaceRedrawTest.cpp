// Presenting: the frame drawn through Graphics into the screen image reaches
// the host unchanged, in a window and full screen, whole or in part; failed
// presents are reported.
#include "DisplayTestSupport.h"

using namespace Korvo;
using namespace displaytest;

namespace {

class DDInterfaceRedraw : public DisplayFixture {
protected:
    // Draws the scene into the screen and into a reference image.
    void DrawBoth()
    {
        DrawScene(mDisplay->GetScreenImage(), mSprite.get());
        DrawScene(mReference.get(), mSprite.get());
    }

    std::unique_ptr<MemoryImage> mSprite = MakeSprite();
    std::unique_ptr<MemoryImage> mReference = MakeReference(320, 240);
};

TEST_F(DDInterfaceRedraw, BeforeInitNothingIsPresented)
{
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_EQ(mHost.PresentCount(), 0u);
}

TEST_F(DDInterfaceRedraw, AWindowedFrameShowsTheSceneDrawnIntoTheScreenImage)
{
    ASSERT_EQ(Init(), 0);
    DrawBoth();
    // The surface is the master copy of the screen.
    EXPECT_EQ(mDisplay->GetScreenImage()->mBits, nullptr);
    const size_t before = mHost.PresentCount();
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mHost.PresentCount(), before + 1);
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference), "");
}

TEST_F(DDInterfaceRedraw, AFullScreenFrameIsFlippedOrCopied)
{
    for (bool pageFlip : {true, false}) {
        SCOPED_TRACE(pageFlip);
        mApp.mPageFlip = pageFlip;
        ASSERT_EQ(Init(false), 0);
        mReference = MakeReference(320, 240);
        DrawBoth();
        ASSERT_TRUE(mDisplay->Redraw());
        EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference), "");
        // A second frame shows the new picture, not the old back buffer.
        Graphics(mDisplay->GetScreenImage()).FillRect(0, 0, 1, 1);
        Graphics(mReference.get()).FillRect(0, 0, 1, 1);
        ASSERT_TRUE(mDisplay->Redraw());
        EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference), "");
    }
}

TEST_F(DDInterfaceRedraw, A16BitScreenShowsTheSceneInItsOwnPrecision)
{
    platform::DirectDrawConfig config;
    config.desktopBits = 16;
    Configure(config);
    ASSERT_EQ(Init(), 0);
    DrawBoth();
    ASSERT_TRUE(mDisplay->Redraw());
    const platform::HeadlessFrame frame = mHost.LastFrame();
    const uint32_t* want = mReference->GetBits();
    int worst = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            for (int shift : {0, 8, 16}) {
                const int a = int((frame.At(x, y) >> shift) & 0xFF);
                const int b = int((want[y * 320 + x] >> shift) & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
    // Each step of drawing rounds to 5 or 6 bits.
    EXPECT_LE(worst, 16);
}

TEST_F(DDInterfaceRedraw, APartialRedrawCopiesOnlyThatRectangle)
{
    ASSERT_EQ(Init(), 0);
    DrawBoth();
    ASSERT_TRUE(mDisplay->Redraw());
    Graphics g(mDisplay->GetScreenImage());
    g.SetColor(Color(255, 255, 255));
    g.FillRect(0, 0, 320, 240);
    const Rect part(100, 50, 40, 30);
    ASSERT_TRUE(mDisplay->Redraw(&part));
    Graphics ref(mReference.get());
    ref.SetColor(Color(255, 255, 255));
    ref.FillRect(part);
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference), "");
}

// A thing moving across the screen, each frame presented only where it
// changed: every frame must show what a whole redraw shows, however the
// display presents it. Flipping hands back the frame before last as the one
// to draw on, so the old position's pixels must not return around the area.
TEST_F(DDInterfaceRedraw, AreaFramesInARowShowTheWholePictureInEveryMode)
{
    struct Mode {
        const char* name;
        bool windowed;
        bool pageFlip;
    };
    const Mode modes[] = {{"windowed", true, false}, {"full screen, flipped", false, true},
                          {"full screen, copied", false, false}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        MakeDisplay();
        mApp.mPageFlip = mode.pageFlip;
        ASSERT_EQ(Init(mode.windowed), 0);
        mReference = MakeReference(320, 240);
        DrawBoth();
        ASSERT_TRUE(mDisplay->Redraw());
        Rect last(200, 40, 36, 30);
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            // The thing moves left by 10 pixels: the area is where it was
            // and where it is now.
            const Rect now(last.mX - 10, last.mY, last.mWidth, last.mHeight);
            Image* const screen = mDisplay->GetScreenImage();
            for (Image* image : {screen, static_cast<Image*>(mReference.get())}) {
                Graphics g(image);
                g.SetColor(Color(30, 60, 90));
                g.FillRect(last);
                g.SetColor(Color(220, 200, 40 * step));
                g.FillRect(now);
            }
            const Rect area = last.Bounding(now);
            const std::vector<Rect> areas{area};
            ASSERT_TRUE(mDisplay->Redraw(&area, &areas));
            EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference), "");
            last = now;
        }
    }
}

TEST_F(DDInterfaceRedraw, ALostPresentIsReportedWithItsCall)
{
    ASSERT_EQ(Init(), 0);
    platform::DirectDrawConfig config;
    config.lostPresents = 1;
    Configure(config);
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mErrorText, "Redraw Windowed: DDERR_SURFACELOST");
    EXPECT_FALSE(mDisplay->mInRedraw);

    Configure(config);
    ASSERT_EQ(Init(false), 0);
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mErrorText, "Redraw FullScreen Flip: DDERR_SURFACELOST");

    Configure(config);
    mApp.mPageFlip = false;
    ASSERT_EQ(Init(false), 0);
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mErrorText, "Redraw FullScreen Blt: DDERR_SURFACELOST");
}

TEST_F(DDInterfaceRedraw, WithoutABeamPositionTheFrameWaitsForTheBlankAndIsCopiedWhole)
{
    mApp.mWaitForVSync = true;
    ASSERT_EQ(Init(), 0);
    DrawBoth();
    for (int frame = 1; frame <= 5; ++frame) {
        ASSERT_TRUE(mDisplay->Redraw());
        EXPECT_EQ(mDisplay->mScanLineFailures, std::min(frame, 3));
        EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference), "");
    }

    // With timed vsync the beam is not consulted at all.
    mApp.mTimedVSync = true;
    MakeDisplay();
    ASSERT_EQ(Init(), 0);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(mDisplay->mScanLineFailures, 0);
}

TEST_F(DDInterfaceRedraw, AVideoMemoryScreenIsPresentedFromItsOwnSurface)
{
    ASSERT_EQ(Init(), 0);
    mDisplay->RecreateScreenImage(true);
    // Nothing draws into it in software; put the picture there directly.
    platform::DDSurface* back = mDisplay->mBackSurface;
    platform::DDBltFx fx;
    fx.fillColor = 0x00336699;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, platform::ddblt::kColorFill, &fx), 0);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Rgb(mHost.LastFrame().At(17, 33)), 0x336699u);
}

} // namespace
