// What the display reads and writes of the application object: the settings
// it is made with, the "ddraw.dll" module and the one hook it calls. The
// framework's application base derives from this; tests make small ones.
#pragma once

#include "core/Ratio.h"
#include "graphics/AppServices.h"
#include "graphics/Rect.h"

#include <string>

namespace platform {
struct Module;
}

namespace Korvo {

class DDInterface;

class DisplayApp : public AppServices {
public:
    // Loads "ddraw.dll"; the display looks its creation functions up there.
    DisplayApp();
    ~DisplayApp() override;

    // Called by the display when the 3D test ran and found no stored result.
    virtual void Display3DInitHook() {}
    // The application's settings key ("Company\\Game"); empty: none, and the
    // 3D test keeps no results.
    virtual std::string GetRegistryKey() const { return std::string(); }
    // Writes a string value into the application's settings; a name with a
    // separator ("Test3D\RuntimeError") goes to that sub-key. The base has
    // no settings.
    virtual bool RegistryWriteString(const std::string& valueName, const std::string& value)
    {
        (void)valueName;
        (void)value;
        return false;
    }

    DDInterface* mDDInterface = nullptr; // null until the window is made
    platform::Module* mDDrawModule = nullptr;

    // The logical screen and its full-screen colour depth.
    int mWidth = 1024;
    int mHeight = 768;
    int mFullScreenBitDepth = 32;
    bool mIsWindowed = true;
    // False on a tablet PC: full screen then copies instead of flipping.
    bool mPageFlip = true;
    // True while a system message box is shown.
    bool mInPopup = false;
    bool mWaitForVSync = false;
    bool mTimedVSync = false;
    bool mStretchToFill = false;
    bool mWideAspect = false;
    Ratio mWideAspectRatio = MakeRatio(4, 3);
    bool mAutoEnable3D = false;
    bool mTest3D = false;
    int mMinVidMemory3D = 6;
    int mRecommendedVidMemory3D = 14;

    // Written by the display.
    bool mRefreshFallback = false; // the monitor's refresh rate was unusable
    Rect mScreenBounds;

private:
    static Ratio MakeRatio(int a, int b)
    {
        Ratio r;
        r.Set(a, b);
        return r;
    }
};

} // namespace Korvo
