// The display on the 3D road: the golden scene drawn through Direct3D beside
// the same scene drawn by the 2D road, the fall back to 2D after a recorded
// Direct3D failure, and a 3D start that fails.
#include "graphics/display/D3DInterface.h"

#include "DisplayTestSupport.h"
#include "platform/display/Direct3D.h"

using namespace Korvo;
using namespace displaytest;

namespace {

// Blending rounds a little differently in the renderer.
constexpr int k3DRounding = 4;

// Checks the Direct3D road by setting mIs3D before Init and comparing presented frames with
// pictures painted in memory or by a 2D display. The usual path is Init, drawing into the screen
// image, Redraw, then reading the host's last frame. Failures are injected through a
// Direct3DConfig that holds while its scoped object lives, and show in Init's result, mErrorText
// or the global gD3DErrorText.
class DDInterface3D : public DisplayFixture {
protected:
    DDInterface3D() { mDisplay->mIs3D = true; }
    // The text is a global that outlives the fixture, so a failure recorded here would otherwise
    // still stand when the next test runs.
    ~DDInterface3D() override { gD3DErrorText.clear(); }

    std::unique_ptr<MemoryImage> mSprite = Owned(MakeSprite(), mApp);
    std::unique_ptr<MemoryImage> mReference = MakeReference(320, 240);
};

TEST_F(DDInterface3D, TheGoldenSceneThroughDirect3DMatchesThe2DPicture)
{
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        mDisplay->mIs3D = true;
        ASSERT_EQ(Init(windowed), 0) << mDisplay->mErrorText;
        ASSERT_TRUE(mDisplay->mIs3D);
        // The windowed pass has already painted on the reference, so each pass takes a new one;
        // blending over the old picture could give other colours.
        mReference = MakeReference(320, 240);
        DrawScene(mDisplay->GetScreenImage(), mSprite.get());
        DrawScene(mReference.get(), mSprite.get());
        ASSERT_TRUE(mDisplay->Redraw());
        EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mReference, k3DRounding), "");
        EXPECT_NE(mSprite->mTexture, nullptr);
    }
}

TEST_F(DDInterface3D, TheSameSceneOnBothRoadsGivesTheSamePicture)
{
    ASSERT_EQ(Init(), 0);
    DrawScene(mDisplay->GetScreenImage(), mSprite.get());
    ASSERT_TRUE(mDisplay->Redraw());
    const platform::HeadlessFrame frame3D = mHost.LastFrame();

    MakeDisplay(); // 2D
    ASSERT_EQ(Init(), 0);
    ASSERT_FALSE(mDisplay->mIs3D);
    DrawScene(mDisplay->GetScreenImage(), mSprite.get());
    ASSERT_TRUE(mDisplay->Redraw());
    const platform::HeadlessFrame frame2D = mHost.LastFrame();
    ASSERT_EQ(frame3D.width, frame2D.width);
    for (int y = 0; y < frame2D.height; ++y)
        for (int x = 0; x < frame2D.width; ++x)
            ASSERT_TRUE(NearRgb(frame3D.At(x, y), frame2D.At(x, y), k3DRounding)) << x << "," << y;
}

TEST_F(DDInterface3D, ARecordedFailureMakesTheNextRedrawFallBackTo2D)
{
    ASSERT_EQ(Init(), 0);
    {
        platform::Direct3DConfig config;
        // A single draw failure is injected, and the block ends the injection before Redraw, so
        // Redraw has to react to the recorded failure.
        config.drawFailures = 1;
        platform::ScopedDirect3DConfig scoped(config);
        Graphics(mDisplay->GetScreenImage()).FillRect(0, 0, 10, 10);
    }
    EXPECT_FALSE(gD3DErrorText.empty());
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->mIs3D);
    // The application starts the display again, now in 2D.
    gD3DErrorText.clear();
    ASSERT_EQ(Init(), 0);
    EXPECT_FALSE(mDisplay->mIs3D);
    EXPECT_TRUE(mDisplay->Redraw());
}

TEST_F(DDInterface3D, ADeviceThatCannotBeMadeGivesResultSevenWithTheCallText)
{
    platform::Direct3DConfig config;
    config.failCreateDevice = true;
    platform::ScopedDirect3DConfig scoped(config);
    EXPECT_EQ(Init(), DDInterface::RESULT_3D_FAIL);
    // rfind with position 0 can match only at the start, so this pins the prefix and leaves the
    // text after it open.
    EXPECT_EQ(mDisplay->mErrorText.rfind("3D init error: CreateDevice IID_IDirect3DHALDevice: ", 0), 0u)
        << mDisplay->mErrorText;
}

TEST_F(DDInterface3D, CleaningUpDropsTheTexturesOfTheImages)
{
    ASSERT_EQ(Init(), 0);
    Graphics(mDisplay->GetScreenImage()).DrawImage(mSprite.get(), 5, 5);
    // Proves that drawing made a texture; without this the null check after Cleanup could pass
    // trivially.
    ASSERT_NE(mSprite->mTexture, nullptr);
    mDisplay->Cleanup();
    EXPECT_EQ(mSprite->mTexture, nullptr);
}

} // namespace
