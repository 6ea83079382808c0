// The software cursor over the presented screen: painted centred on the
// pointer, moved between frames without trails or gaps, painted into frames
// and taken out of the draw buffer again; and the display's image set.
#include "DisplayTestSupport.h"

#include <thread>

using namespace Korvo;
using namespace displaytest;

namespace {

// Checks the software cursor by comparing the host's last frame with a picture composed in memory.
// The constructor starts a windowed display and presents the golden scene, keeping the same scene
// in mScene as the clean background. Tests then set a cursor image and either call SetCursorPos,
// which shows the move without a Redraw, or write mCursorX and mCursorY directly so that the next
// Redraw has to paint the cursor. Expected builds the wanted picture for a pointer position.
class DDInterfaceCursor : public DisplayFixture {
protected:
    DDInterfaceCursor()
    {
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failed start is recorded here and the test body still runs.
        EXPECT_EQ(Init(), 0);
        DrawScene(mDisplay->GetScreenImage(), mSprite.get());
        DrawScene(mScene.get(), mSprite.get());
        EXPECT_TRUE(mDisplay->Redraw());
        // A 32 x 32 arrow-ish cursor: transparent corner, a half-transparent
        // band, an opaque body.
        mCursor = MakeImage(32, 32, [](int x, int y) -> uint32_t {
            // Cuts a triangle from the top-left corner: in row 3 the pixels 0 to 4 are clear and
            // the half-transparent band starts at x = 5, while row 8 is opaque from x = 0.
            if (x + y < 8)
                return 0x00000000u;
            if (y < 4)
                return 0x80FFFFFFu;
            // With x and y up to 31, red reaches 248 and green falls to 7, so neither leaves its
            // byte, and neighbouring pixels differ enough to expose a shifted cursor.
            return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(255 - y * 8) << 8 | 0x20u;
        });
    }

    // The scene with the cursor painted for pointer (x, y), cut to its area.
    std::unique_ptr<MemoryImage> Expected(int x, int y)
    {
        auto expected = MakeReference(320, 240);
        Graphics g(expected.get());
        g.DrawImage(mScene.get(), 0, 0);
        // The cursor lives in a 64 x 64 area that starts 32 pixels left of and above the pointer.
        // A 32 x 32 image is inset by (64 - 32) / 2 = 16, so for pointer x = 100 it starts at 84.
        // A larger image gets a negative inset and is cut by this clip.
        g.SetClipRect(x - 32, y - 32, 64, 64);
        g.DrawImage(mCursor.get(), x - 32 + (64 - mCursor->mWidth) / 2, y - 32 + (64 - mCursor->mHeight) / 2);
        return expected;
    }

    std::unique_ptr<MemoryImage> mSprite = MakeSprite();
    std::unique_ptr<MemoryImage> mScene = MakeReference(320, 240);
    std::unique_ptr<MemoryImage> mCursor;
};

TEST_F(DDInterfaceCursor, SettingTheSameImageAgainChangesNothing)
{
    EXPECT_TRUE(mDisplay->SetCursorImage(mCursor.get()));
    // The result tells whether the image changed, so a repeat gives false and going back to null
    // gives true.
    EXPECT_FALSE(mDisplay->SetCursorImage(mCursor.get()));
    EXPECT_EQ(mDisplay->mCursorImage, mCursor.get());
    EXPECT_TRUE(mDisplay->SetCursorImage(nullptr));
}

TEST_F(DDInterfaceCursor, TheCursorIsPaintedCentredOnThePointer)
{
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetCursorPos(100, 50);
    EXPECT_TRUE(mDisplay->mCursorAreaSaved);
    const platform::HeadlessFrame frame = mHost.LastFrame();
    // Top-left corner at (84, 34): its first opaque row starts there.
    EXPECT_EQ(Rgb(frame.At(84, 42)), Rgb(mCursor->GetBits()[8 * 32]));
    EXPECT_TRUE(NearRgb(frame.At(83, 42), mScene->GetBits()[42 * 320 + 83]));
    EXPECT_EQ(FirstDifference(frame, *Expected(100, 50)), "");
}

TEST_F(DDInterfaceCursor, MovingBetweenFramesLeavesNoTrailAndNoGap)
{
    mDisplay->SetCursorImage(mCursor.get());
    // The steps mix overlapping moves of a few pixels, jumps to a separate area, and pointers in
    // the screen corners, where part of the cursor area falls off the screen.
    const std::pair<int, int> path[] = {{100, 50}, {110, 50}, {113, 61}, {90, 40}, {200, 180}, {199, 181},
                                        {0, 0},    {5, 3},    {319, 239}, {300, 230}, {160, 120}};
    for (const auto& [x, y] : path) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        mDisplay->SetCursorPos(x, y);
        EXPECT_EQ(mDisplay->mCursorDrawnX, x);
        EXPECT_EQ(FirstDifference(mHost.LastFrame(), *Expected(x, y)), "");
    }
}

TEST_F(DDInterfaceCursor, AFrameCarriesTheCursorAndTheDrawBufferStaysClean)
{
    mDisplay->SetCursorImage(mCursor.get());
    // Written directly, because SetCursorPos would already paint the cursor on the screen and the
    // frame would prove less.
    mDisplay->mCursorX = 150;
    mDisplay->mCursorY = 100;
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *Expected(150, 100)), "");
    // Taken out of the draw buffer again, and the save area still matches
    // the screen.
    EXPECT_TRUE(mDisplay->mCursorAreaSaved);
    DDImage* screen = mDisplay->GetScreenImage();
    EXPECT_EQ(FirstDifference(FrameOf(screen->GetBits(), 320, 240), *mScene), "");

    // So the next move between frames leaves no trail either.
    mDisplay->SetCursorPos(160, 104);
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *Expected(160, 104)), "");
}

TEST_F(DDInterfaceCursor, AFullScreenFrameCarriesTheCursorAndMovesItOnTheFrontBuffer)
{
    // Starts the same display again in full screen; the scene has to be drawn anew for this start
    // before it is compared.
    ASSERT_EQ(Init(false), 0);
    DrawScene(mDisplay->GetScreenImage(), mSprite.get());
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->mCursorX = 40;
    mDisplay->mCursorY = 30;
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *Expected(40, 30)), "");
    mDisplay->SetCursorPos(70, 45);
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *Expected(70, 45)), "");
}

TEST_F(DDInterfaceCursor, AMoveFromTheCursorThreadIsShownByTheMainThread)
{
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetCursorPos(100, 50);
    // The count is taken after the main thread's own move, so it can tell a present made by the
    // other thread from one made when the host services the request.
    const size_t presents = mHost.PresentCount();
    std::thread cursorThread([this] { mDisplay->SetCursorPos(130, 70); });
    cursorThread.join();
    EXPECT_EQ(mHost.PresentCount(), presents); // only asked for
    mHost.ServicePresentRequests();
    EXPECT_GT(mHost.PresentCount(), presents);
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *Expected(130, 70)), "");
}

TEST_F(DDInterfaceCursor, WithoutAnImageNothingIsSavedOrPainted)
{
    mDisplay->SetCursorPos(100, 50);
    EXPECT_FALSE(mDisplay->mCursorAreaSaved);
    EXPECT_EQ(mDisplay->mCursorX, 100);
    EXPECT_EQ(FirstDifference(mHost.LastFrame(), *mScene), "");
}

TEST_F(DDInterfaceCursor, AnImageLargerThanTheAreaIsCutToIt)
{
    // At pointer (160, 120) the image would start at x = 160 - 32 + (64 - 100) / 2 = 110, but the
    // area keeps only x 128 to 191 and y 88 to 151. The probes sit on both sides of those edges.
    auto big = MakeImage(100, 90, [](int, int) { return 0xFFFF0000u; });
    mDisplay->SetCursorImage(big.get());
    mDisplay->mCursorX = 160;
    mDisplay->mCursorY = 120;
    ASSERT_TRUE(mDisplay->Redraw());
    const platform::HeadlessFrame frame = mHost.LastFrame();
    EXPECT_EQ(Rgb(frame.At(128, 88)), 0xFF0000u);
    EXPECT_EQ(Rgb(frame.At(191, 151)), 0xFF0000u);
    EXPECT_TRUE(NearRgb(frame.At(127, 120), mScene->GetBits()[120 * 320 + 127]));
    EXPECT_TRUE(NearRgb(frame.At(192, 120), mScene->GetBits()[120 * 320 + 192]));
    // The new area ends at x = 41, far from the old one, so the old centre must show the scene
    // again.
    mDisplay->SetCursorPos(10, 10);
    EXPECT_TRUE(NearRgb(mHost.LastFrame().At(160, 120), mScene->GetBits()[120 * 320 + 160]));
}

TEST_F(DDInterfaceCursor, ImagesJoinAndLeaveTheDisplaysSet)
{
    auto count = [this] {
        // The set is read under the display's lock, which is released again when the lambda
        // returns, before the next image is made or removed.
        CritSectLock lock(mDisplay->mCritSect);
        return mDisplay->mImageSet.size();
    };
    const size_t before = count(); // the screen and the two cursor areas
    EXPECT_EQ(before, 3u);
    {
        DDImage image(mDisplay.get());
        EXPECT_EQ(count(), before + 1);
        EXPECT_EQ(mDisplay->mImageSet.count(&image), 1u);
        mDisplay->RemoveImage(&image);
        mDisplay->RemoveImage(&image); // not there any more: nothing
        EXPECT_EQ(count(), before);
        // Put back so that the count after the block shows that the image's destructor takes it
        // out.
        mDisplay->AddImage(&image);
    }
    EXPECT_EQ(count(), before);
}

} // namespace
