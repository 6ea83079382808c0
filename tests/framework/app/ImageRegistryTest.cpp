// The application's image registry: live images, loading and sharing images
// by file name, copies of images, the 3D questions and the HSL colours.

#include "tests/support/AppTestSupport.h"

#include "framework/app/RepeatedPictures.h"

#include "graphics/AnimInfo.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace KorvoTest {
namespace {

// A picture file whose pixel (x, y) is 0xFF000000 | (y x step) << 8 | x x step.
void WritePicture(const std::string& path, int width, int height, int step = 1)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ImageLib::Image picture;
    picture.mWidth = width;
    picture.mHeight = height;
    picture.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(width) * size_t(height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.mBits[y * width + x] = 0xFF000000u | uint32_t(y * step) << 8 | uint32_t(x * step);
    ASSERT_TRUE(ImageLib::WritePNGImage(path, picture));
}

// An application whose file loads can be held up, to meet a second thread.
class HeldApp : public TestKorvoApp {
public:
    DDImage* GetImage(const std::string& fileName, bool commitBits = true) override
    {
        ++mLoads;
        if (mDuringLoad)
            mDuringLoad();
        return TestKorvoApp::GetImage(fileName, commitBits);
    }
    std::function<void()> mDuringLoad;
    std::atomic<int> mLoads{0};
};

// An initialised application, its folder the current one.
struct ImageFixture {
    ImageFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
    }
    int RefCount(const std::string& file, const std::string& variant)
    {
        CritSectLock lock(app.mDDInterface->mCritSect);
        auto it = app.mSharedImageMap.find({file, variant});
        return it == app.mSharedImageMap.end() ? -1 : it->second.mRefCount;
    }

    AppEnvironment env;
    HeldApp app;
};

// Counts what the registry's walks do to it.
class WatchedImage : public MemoryImage {
public:
    void ReInit() override
    {
        ++mReInits;
        MemoryImage::ReInit();
    }
    void DeleteNativeData() override
    {
        ++mNativeDeletes;
        MemoryImage::DeleteNativeData();
    }
    void DeleteExtraBuffers() override
    {
        ++mExtraDeletes;
        MemoryImage::DeleteExtraBuffers();
    }
    int mReInits = 0;
    int mNativeDeletes = 0;
    int mExtraDeletes = 0;
};

TEST(ImageRegistry, EveryLiveImageIsInTheSetAndTheWalksReachIt)
{
    ImageFixture f;
    auto* a = new WatchedImage;
    WatchedImage b;
    EXPECT_EQ(f.app.mMemoryImageSet.count(a), 1u);
    EXPECT_EQ(f.app.mMemoryImageSet.count(&b), 1u);

    f.app.ReInitImages();
    f.app.DeleteNativeImageData();
    f.app.DeleteExtraImageData();
    for (WatchedImage* image : {a, &b}) {
        EXPECT_EQ(image->mReInits, 1);
        EXPECT_EQ(image->mNativeDeletes, 1);
        EXPECT_EQ(image->mExtraDeletes, 1);
    }

    delete a;
    EXPECT_EQ(f.app.mMemoryImageSet.count(a), 0u);
    EXPECT_EQ(f.app.mMemoryImageSet.count(&b), 1u);
}

// An image that, when re-initialised, deletes another live image: the walk
// must pass over the deleted one rather than call into it.
class DeletingImage : public MemoryImage {
public:
    void ReInit() override
    {
        MemoryImage::ReInit();
        delete mVictim;
        mVictim = nullptr;
    }
    MemoryImage* mVictim = nullptr;
};

TEST(ImageRegistry, ReInitPassesOverAnImageDeletedOnTheWay)
{
    ImageFixture f;
    auto* a = new DeletingImage;
    auto* b = new DeletingImage;
    // The set walks in address order: the first one kills the second.
    DeletingImage* killer = std::less<DeletingImage*>()(a, b) ? a : b;
    killer->mVictim = killer == a ? b : a;
    f.app.ReInitImages();
    EXPECT_EQ(killer->mVictim, nullptr);
    delete killer;
}

TEST(ImageRegistry, GetImageLoadsAFileIntoADisplayImage)
{
    ImageFixture f;
    WritePicture(f.env.mDir / "images/pic.png", 4, 3);

    std::unique_ptr<DDImage> image(f.app.GetImage("images/pic.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFileName, "images/pic.png");
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(image->GetBits()[2 * 4 + 3], 0xFF000203u);
    EXPECT_EQ(f.app.mMemoryImageSet.count(image.get()), 1u);

    EXPECT_EQ(f.app.GetImage("images/missing.png"), nullptr);
}

// Switches the keeping of repeated pictures off again however the test ends.
struct RepeatedPicturesOff {
    ~RepeatedPicturesOff() { KeepRepeatedPictures(false); }
};

TEST(RepeatedPictures, FromTheSecondDecodeOnAFileIsCopiedNotReadAgain)
{
    ImageFixture f;
    RepeatedPicturesOff off;
    const std::filesystem::path file = f.env.mDir / "images/face.png";
    WritePicture(file, 5, 4, 7);
    KeepRepeatedPictures(true);

    std::unique_ptr<DDImage> first(f.app.GetImage("images/face.png"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KeptRepeatedPictureCount(), 0u) << "a file read once is not kept";
    std::unique_ptr<DDImage> second(f.app.GetImage("images/face.png"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(KeptRepeatedPictureCount(), 1u);
    EXPECT_EQ(KeptRepeatedPictureBytes(), 5u * 4u * 4u);

    // From now on the file is not read: gone from the disk, its picture is
    // still made, the same as the decoded ones and an image of its own.
    std::filesystem::remove(file);
    std::unique_ptr<DDImage> third(f.app.GetImage("images/face.png"));
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->GetBits(), second->GetBits());
    EXPECT_EQ(third->mFileName, "images/face.png");
    ASSERT_EQ(third->GetWidth(), 5);
    ASSERT_EQ(third->GetHeight(), 4);
    for (int i = 0; i < 5 * 4; ++i)
        ASSERT_EQ(third->GetBits()[i], first->GetBits()[i]) << "pixel " << i;
    EXPECT_EQ(third->mHasAlpha, first->mHasAlpha);
    EXPECT_EQ(f.app.mMemoryImageSet.count(third.get()), 1u);

    // A change to one copy stays in it.
    third->GetBits()[0] = 0xFF123456u;
    third->BitsChanged();
    std::unique_ptr<DDImage> fourth(f.app.GetImage("images/face.png"));
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->GetBits()[0], first->GetBits()[0]);

    // Switched off, the kept pictures go and the disk is asked again.
    KeepRepeatedPictures(false);
    EXPECT_EQ(KeptRepeatedPictureCount(), 0u);
    EXPECT_EQ(KeptRepeatedPictureBytes(), 0u);
    EXPECT_EQ(f.app.GetImage("images/face.png"), nullptr);
}

TEST(RepeatedPictures, NothingIsKeptWhileTheKeepingIsOffOrForAnotherAlphaColour)
{
    ImageFixture f;
    RepeatedPicturesOff off;
    WritePicture(f.env.mDir / "images/plain.png", 3, 3);
    for (int i = 0; i < 3; ++i)
        std::unique_ptr<DDImage>(f.app.GetImage("images/plain.png"));
    EXPECT_EQ(KeptRepeatedPictureCount(), 0u);

    // The colour an alpha-only picture takes is part of what a picture is:
    // two decodes under different colours are two pictures, each read once.
    KeepRepeatedPictures(true);
    {
        ImageLib::ScopedAlphaOnlyColor red(0xFF0000);
        std::unique_ptr<DDImage>(f.app.GetImage("images/plain.png"));
    }
    std::unique_ptr<DDImage>(f.app.GetImage("images/plain.png"));
    EXPECT_EQ(KeptRepeatedPictureCount(), 0u);
}

TEST(SharedImages, SharingIgnoresLetterCaseButNotTheVariant)
{
    ImageFixture f;
    WritePicture(f.env.mDir / "images/a.png", 2, 2);

    bool isNew = false;
    SharedImageRef first = f.app.GetSharedImage("images/a.png", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(first.GetDDImage(), nullptr);
    EXPECT_EQ(first.GetDDImage()->GetWidth(), 2);

    SharedImageRef second = f.app.GetSharedImage("IMAGES/A.PNG", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(second.GetDDImage(), first.GetDDImage());
    EXPECT_EQ(f.RefCount("IMAGES/A.PNG", ""), 2);

    SharedImageRef variant = f.app.GetSharedImage("images/A.png", "dark", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(variant.GetDDImage(), first.GetDDImage());
    SharedImageRef variantAgain = f.app.GetSharedImage("Images/a.png", "DARK", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(variantAgain.GetDDImage(), variant.GetDDImage());

    EXPECT_EQ(f.app.mLoads, 2);
}

TEST(SharedImages, BangNamesAreMadeEmptyWithoutReadingTheDisk)
{
    ImageFixture f;
    // A file that would be found under that name if it were looked for.
    WritePicture(f.env.mDir / "!canvas.png", 5, 5);

    bool isNew = false;
    SharedImageRef canvas = f.app.GetSharedImage("!canvas", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(canvas.GetDDImage(), nullptr);
    EXPECT_EQ(canvas.GetDDImage()->GetWidth(), 0);
    EXPECT_EQ(canvas.GetDDImage()->GetHeight(), 0);
    EXPECT_EQ(f.app.mLoads, 0);
}

TEST(SharedImages, AMissingFileIsLookedForAgainAtTheNextRequest)
{
    ImageFixture f;
    bool isNew = false;
    SharedImageRef ref = f.app.GetSharedImage("images/late.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(ref.mSharedImage, nullptr);
    EXPECT_EQ(ref.GetDDImage(), nullptr);
    EXPECT_EQ(f.RefCount("IMAGES/LATE.PNG", ""), 1);

    // A failure is not remembered: the file that appears meanwhile is found,
    // and every handle on the record sees it.
    WritePicture(f.env.mDir / "images/late.png", 3, 2);
    SharedImageRef again = f.app.GetSharedImage("Images/Late.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(f.app.mLoads, 2);
    ASSERT_NE(again.GetDDImage(), nullptr);
    EXPECT_EQ(again.GetDDImage()->GetWidth(), 3);
    EXPECT_EQ(ref.GetDDImage(), again.GetDDImage());
    EXPECT_EQ(f.RefCount("IMAGES/LATE.PNG", ""), 2);

    // Once found it is shared, not loaded again.
    SharedImageRef third = f.app.GetSharedImage("images/late.png", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(f.app.mLoads, 2);
}

TEST(SharedImages, UnreferencedRecordsGoAtTheNextUpdate)
{
    ImageFixture f;
    WritePicture(f.env.mDir / "images/a.png", 2, 2);
    SharedImageRef kept = f.app.GetSharedImage("images/kept.png", "");
    MemoryImage* image = nullptr;
    {
        SharedImageRef ref = f.app.GetSharedImage("images/a.png", "");
        image = ref.GetDDImage();
        ASSERT_NE(image, nullptr);
    }
    EXPECT_TRUE(f.app.mPurgeSharedImages);
    f.app.UpdateFrames();
    EXPECT_FALSE(f.app.mPurgeSharedImages);
    EXPECT_EQ(f.RefCount("IMAGES/A.PNG", ""), -1);
    EXPECT_EQ(f.app.mMemoryImageSet.count(image), 0u);
    EXPECT_EQ(f.RefCount("IMAGES/KEPT.PNG", ""), 1);

    // Asked for again, it is loaded afresh.
    bool isNew = false;
    SharedImageRef back = f.app.GetSharedImage("images/a.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(back.GetDDImage(), nullptr);
}

// The first requester's load is held until a second thread holds its own
// handle on the same record, and then until that second requester comes
// back or has had ample time to. It must come back with the image the first
// one made, not with the record's empty start. (The time only delays a
// passing run; it never makes one fail.)
TEST(SharedImages, ASecondRequesterWaitsForTheFirstOnesImage)
{
    ImageFixture f;
    WritePicture(f.env.mDir / "images/slow.png", 3, 3);
    std::mutex lock;
    std::condition_variable returned;
    bool secondReturned = false;
    f.app.mDuringLoad = [&] {
        while (f.RefCount("IMAGES/SLOW.PNG", "") < 2)
            std::this_thread::yield();
        std::unique_lock<std::mutex> hold(lock);
        returned.wait_for(hold, std::chrono::milliseconds(300), [&] { return secondReturned; });
    };

    SharedImageRef firstRef;
    std::thread first([&] { firstRef = f.app.GetSharedImage("images/slow.png", ""); });
    while (f.app.mLoads == 0)
        std::this_thread::yield();

    bool isNew = true;
    SharedImageRef secondRef = f.app.GetSharedImage("Images/Slow.png", "", &isNew);
    MemoryImage* seen = secondRef.GetDDImage();
    {
        std::lock_guard<std::mutex> hold(lock);
        secondReturned = true;
    }
    returned.notify_all();
    first.join();

    EXPECT_FALSE(isNew);
    ASSERT_NE(firstRef.GetDDImage(), nullptr);
    EXPECT_EQ(seen, firstRef.GetDDImage());
    EXPECT_EQ(f.app.mLoads, 1);
}

// A load that ends in an exception still lets the waiters go.
TEST(SharedImages, AFailedMakerDoesNotLeaveTheSecondRequesterWaiting)
{
    ImageFixture f;
    f.app.mDuringLoad = [&f] {
        while (f.RefCount("IMAGES/BAD.PNG", "") < 2)
            std::this_thread::yield();
        throw std::runtime_error("decoder failed");
    };

    std::atomic<bool> thrown{false};
    std::thread first([&] {
        try {
            f.app.GetSharedImage("images/bad.png", "");
        } catch (const std::runtime_error&) {
            thrown = true;
        }
    });
    while (f.app.mLoads == 0)
        std::this_thread::yield();

    SharedImageRef secondRef = f.app.GetSharedImage("images/bad.png", "");
    first.join();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(secondRef.GetDDImage(), nullptr);
}

TEST(ImageRegistry, WithoutADisplayNoDisplayImageIsMade)
{
    AppEnvironment env;
    TestKorvoApp app;
    ASSERT_EQ(app.mDDInterface, nullptr);
    WritePicture(env.mDir / "images/a.png", 2, 2);
    MemoryImage source;
    source.Create(4, 4);

    EXPECT_EQ(app.GetImage("images/a.png"), nullptr);
    EXPECT_EQ(app.CopyImage(&source), nullptr);
    SharedImageRef canvas = app.GetSharedImage("!canvas", "");
    EXPECT_NE(canvas.mSharedImage, nullptr);
    EXPECT_EQ(canvas.GetDDImage(), nullptr);
}

// The copy is drawn onto a new transparent image, whose blend weights w / 256
// leave a channel v as (v x 255) >> 8: one less unless 0. The picture's
// pixels tell their place apart through that.
::testing::AssertionResult SamePixel(uint32_t copied, uint32_t source)
{
    if ((copied >> 24) != (source >> 24))
        return ::testing::AssertionFailure() << std::hex << copied << " has not the alpha of " << source;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int(copied >> shift & 0xFF);
        const int s = int(source >> shift & 0xFF);
        if (c != s && c != s - 1)
            return ::testing::AssertionFailure() << std::hex << copied << " is not " << source;
    }
    return ::testing::AssertionSuccess();
}

TEST(ImageCopies, ARectangleCopyHoldsThatPartAndTheAttributes)
{
    ImageFixture f;
    WritePicture(f.env.mDir / "images/big.png", 64, 64, 4);
    std::unique_ptr<DDImage> source(f.app.GetImage("images/big.png"));
    ASSERT_NE(source, nullptr);
    source->mRows = 2;
    source->mCols = 3;
    source->mAnimInfo = new AnimInfo;
    source->mAnimInfo->mNumCels = 6;
    const uint32_t* from = source->GetBits();

    std::unique_ptr<DDImage> part(f.app.CopyImageRect(source.get(), Rect(10, 20, 30, 40)));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetWidth(), 30);
    EXPECT_EQ(part->GetHeight(), 40);
    const uint32_t* bits = part->GetBits();
    EXPECT_TRUE(SamePixel(bits[0], from[20 * 64 + 10]));
    EXPECT_TRUE(SamePixel(bits[39 * 30 + 29], from[59 * 64 + 39]));
    EXPECT_EQ(part->mRows, 2);
    EXPECT_EQ(part->mCols, 3);
    ASSERT_NE(part->mAnimInfo, nullptr);
    EXPECT_NE(part->mAnimInfo, source->mAnimInfo);
    EXPECT_EQ(part->mAnimInfo->mNumCels, 6);

    std::unique_ptr<DDImage> whole(f.app.CopyImage(source.get()));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 64);
    EXPECT_EQ(whole->GetHeight(), 64);
    EXPECT_TRUE(SamePixel(whole->GetBits()[63 * 64 + 63], from[63 * 64 + 63]));
    EXPECT_TRUE(SamePixel(whole->GetBits()[0], from[0]));
}

TEST(Image3D, TheQuestionsFollowTheCapabilityTest)
{
    {
        AppEnvironment env;
        TestKorvoApp app;
        EXPECT_FALSE(app.Is3DAccelerated());
        EXPECT_FALSE(app.Is3DAccelerationSupported());
        EXPECT_FALSE(app.Is3DAccelerationRecommended());
    }

    ImageFixture f;
    DDInterface* display = f.app.mDDInterface;
    ASSERT_NE(display, nullptr);
    struct Case {
        bool tested;
        const char* failure;
        const char* warning;
        bool supported;
        bool recommended;
    };
    const Case cases[] = {
        {false, "", "", false, false},
        {true, "", "", true, true},
        {true, "", "Low video memory.", true, false},
        {true, "Not enough video memory.", "", false, false},
        {true, "Not enough video memory.", "Low video memory.", false, false},
    };
    for (const Case& c : cases) {
        display->mD3DTested = c.tested;
        display->mD3DFailureReason = c.failure;
        display->mD3DWarning = c.warning;
        EXPECT_EQ(f.app.Is3DAccelerationSupported(), c.supported) << c.tested << c.failure << c.warning;
        EXPECT_EQ(f.app.Is3DAccelerationRecommended(), c.recommended) << c.tested << c.failure << c.warning;
    }
    display->mIs3D = true;
    EXPECT_TRUE(f.app.Is3DAccelerated());
    display->mIs3D = false;
    EXPECT_FALSE(f.app.Is3DAccelerated());
}

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t Hsl(int h, int s, int l)
{
    return 0xFF000000u | uint32_t(l) << 16 | uint32_t(s) << 8 | uint32_t(h);
}

TEST(HSLColours, HSLToRGBFollowsTheSextants)
{
    struct Case {
        int h, s, l;
        uint32_t rgb;
    };
    const Case cases[] = {
        {0, 0, 200, Rgb(200, 200, 200)},   // grey whatever the hue
        {123, 0, 200, Rgb(200, 200, 200)},
        {170, 200, 100, Rgb(22, 23, 178)}, // sextant 3
        {0, 255, 128, Rgb(255, 1, 1)},     // sextant 0 at its start
        {43, 255, 128, Rgb(249, 255, 1)},  // sextant 1 at its start
        {64, 255, 128, Rgb(123, 255, 1)},
        {128, 255, 128, Rgb(1, 255, 255)}, // sextant 3 at its start
        {200, 100, 150, Rgb(167, 108, 192)}, // sextant 4
        {255, 255, 255, Rgb(255, 255, 255)},
        {256, 200, 100, Rgb(178, 22, 22)}, // a hue come round: as 0
        {0, 200, 100, Rgb(178, 22, 22)},
        {0, 0, 0, Rgb(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KorvoAppBase::HSLToRGB(c.h, c.s, c.l), c.rgb) << c.h << ',' << c.s << ',' << c.l;
}

TEST(HSLColours, RGBToHSLPacksHueSaturationAndLightness)
{
    struct Case {
        int r, g, b;
        uint32_t hsl;
    };
    const Case cases[] = {
        {200, 200, 200, Hsl(0, 0, 200)},
        {10, 200, 100, Hsl(105, 231, 105)},
        {128, 64, 32, Hsl(14, 153, 80)},
        {0, 0, 0, Hsl(0, 0, 0)},
        {255, 255, 255, Hsl(0, 0, 255)},
        {200, 100, 150, Hsl(234, 120, 150)},  // red largest, green smallest
        {100, 200, 150, Hsl(106, 120, 150)},  // green largest, red smallest
        {150, 100, 200, Hsl(192, 120, 150)},  // blue largest, green smallest
        {100, 150, 200, Hsl(149, 120, 150)},  // blue largest, red smallest
        {200, 150, 100, Hsl(21, 120, 150)},   // red largest, blue smallest
        {150, 200, 100, Hsl(64, 120, 150)},   // green largest, blue smallest
    };
    for (const Case& c : cases)
        EXPECT_EQ(KorvoAppBase::RGBToHSL(c.r, c.g, c.b), c.hsl) << c.r << ',' << c.g << ',' << c.b;
}

// Values of 256 would spill into the next byte of the packed colour: the
// hue comes round to 0 and the saturation stops at 255.
TEST(HSLColours, RGBToHSLKeepsEveryComponentInItsByte)
{
    struct Case {
        int r, g, b;
        uint32_t hsl;
    };
    const Case cases[] = {
        {200, 50, 50, Hsl(0, 153, 125)},   // pure red: hue 256 comes round
        {255, 0, 0, Hsl(0, 255, 127)},     // hue 256 and saturation 256
        {0, 200, 0, Hsl(85, 255, 100)},    // saturation 256
        {0, 0, 128, Hsl(170, 255, 64)},
        {300, -20, 0, Hsl(0, 255, 127)},   // outside the range: as its ends
    };
    for (const Case& c : cases) {
        const uint32_t hsl = KorvoAppBase::RGBToHSL(c.r, c.g, c.b);
        EXPECT_EQ(hsl, c.hsl) << c.r << ',' << c.g << ',' << c.b;
        EXPECT_EQ(hsl >> 24, 0xFFu);
    }
}

} // namespace
} // namespace KorvoTest
