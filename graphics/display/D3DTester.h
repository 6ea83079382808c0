// The 3D capability test: before the display turns Direct3D on, checks that
// the 3D device exists, that there is enough video memory, that the adapter is
// not refused by the card lists ("vhwb.dat", "vhw.dat") or too old, that it
// offers a usable texture format, and that five small render tests give the
// expected pixels. The outcome (a failure reason and a warning, each empty
// when there is none) is stored in the settings sub-key "Test3D", so later
// starts on the same adapter with the same limits take it without testing.
#pragma once

#include "platform/display/DirectDrawTypes.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace platform {
class DirectDraw;
class DDSurface;
class Direct3D;
class Direct3DDevice;
class D3DTexture;
struct RegistryKey;
} // namespace platform

namespace Korvo {

class DisplayApp;

class D3DTestImage {
public:
    virtual ~D3DTestImage() = default;
    void Create(int width, int height);
    std::vector<uint32_t> mBits;
    int mWidth = 0;
    int mHeight = 0;
};

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string text) : mText(std::move(text)) {}
        const char* what() const noexcept override { return mText.c_str(); }

    private:
        std::string mText;
    };

    explicit D3DTester(DisplayApp* app);
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void Run(platform::DDWindow window, platform::DirectDraw* dd);
    bool DoTest(platform::DDWindow window, platform::DirectDraw* dd);
    bool RunRenderTests();
    bool ReadCachedResults();
    void WriteResults();
    bool CheckCardLists(const std::string& description);
    void ReleaseObjects();
    static void ThrowDXError(int32_t result, const char* callName);

    DisplayApp* mApp;
    platform::DirectDraw* mDD7 = nullptr;
    platform::DDSurface* mRenderTarget = nullptr;
    platform::D3DTexture* mTexture1 = nullptr;
    platform::D3DTexture* mTexture2 = nullptr;
    platform::Direct3D* mD3D = nullptr;
    platform::Direct3DDevice* mDevice = nullptr;
    platform::RegistryKey* mRegKey = nullptr;
    std::array<uint8_t, 16> mDisplayGUID{};
    std::string mDriverName;
    std::string mDescription;
    D3DTestImage mResultImage;
    std::string mFailureReason;
    std::string mWarning;
    int mMinVidMemory = 6;
    int mRecVidMemory = 14;
    bool mUseRegistry = true;
    bool mNeedWrite = false;
    bool mNoStoredResult = false;
    int mDriverYear = 0;
    // The desktop the video memory figure counts as well: width, height and
    // bits per pixel. Set by the display.
    int mScreenWidth = 1024;
    int mScreenHeight = 768;
    int mScreenBits = 32;
    // Where "vhw.dat" and "vhwb.dat" are looked for: the current folder when
    // empty (the program's folder), else this folder.
    std::string mCardListFolder;

private:
    struct BlendTest;
    bool RunBlendTest(const BlendTest& test);
    bool RunClipTest();
    void BeginTestScene(uint32_t srcBlend, uint32_t destBlend);
    void DrawSourceImage(const uint32_t* pixels, int width, int height, int x, int y, uint32_t color);
    void CopyPrimary();
    bool ReadValue(const char* name, uint32_t type, void* data, uint32_t* length);
    bool mUse4444 = false;
};

} // namespace Korvo
