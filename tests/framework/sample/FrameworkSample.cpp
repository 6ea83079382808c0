// A small program on the framework: one window with one button. Each press
// of the button is written to standard output ("pressed 1"); closing the
// window ends the program in order with exit code 0. With "-3d" the display
// starts on the 3D road. Once loaded it writes which road it draws on
// ("loaded 2D" or "loaded 3D"). The window tests start it on a private X
// server and click it with real X events.
//
// With KORVO_SAMPLE_STATE naming a file, a line "<update> <hash>" of the
// widgets' state (the button, the mouse, the keys typed, a random number the
// program draws) is written there after every update, so that a recording
// and its playback can be compared update by update, and a test can see
// updates pass.
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Widget.h"
#include "graphics/Graphics.h"
#include "graphics/display/DDInterface.h"
#include "platform/system/CRand.h"
#include "platform/system/Process.h"
#include "platform/host/SdlHost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Korvo;

class SampleButton : public Widget {
public:
    SampleButton(int id, ButtonListener* listener) : mId(id), mListener(listener) {}
    void Draw(Graphics* g) override
    {
        g->SetColor(mIsDown ? Color(40, 120, 40) : Color(60, 160, 220));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void MouseDown(int x, int y, int button, int count) override
    {
        Widget::MouseDown(x, y, button, count);
        MarkDirty();
    }
    void MouseUp(int x, int y, int button, int count) override
    {
        Widget::MouseUp(x, y, button, count);
        MarkDirty();
        if (button == 0 && x >= 0 && y >= 0 && x < mWidth && y < mHeight)
            mListener->ButtonPress(mId);
    }

private:
    int mId;
    ButtonListener* mListener;
};

class Backdrop : public Widget {
public:
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(24, 24, 32));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void KeyChar(char16_t c) override { mTyped += std::to_string(int(c)) + " "; }
    std::string mTyped;
};

class SampleApp : public KorvoAppBase {
public:
    SampleApp()
    {
        mTitle = u"Korvo Framework Sample";
        mProductName = "KorvoFrameworkSample";
        mCompanyName = "Korvo";
        mNoSoundNeeded = true; // no music library on this platform
        mAutoStartLoadingThread = true;
    }
    ~SampleApp() override
    {
        if (mState != nullptr)
            std::fclose(mState);
        mWidgetManager->RemoveWidget(&mButton);
        mWidgetManager->RemoveWidget(&mBackdrop);
    }
    void InitHook() override
    {
        mBackdrop.Resize(0, 0, mWidth, mHeight);
        mBackdrop.mMouseVisible = false;
        mButton.Resize(220, 190, 200, 100);
        mWidgetManager->AddWidget(&mBackdrop);
        mWidgetManager->AddWidget(&mButton);
        mWidgetManager->SetFocus(&mBackdrop);
        if (const char* path = std::getenv("KORVO_SAMPLE_STATE"))
            mState = std::fopen(path, "w");
    }
    void UpdateFrames() override
    {
        KorvoAppBase::UpdateFrames();
        mRandom = mRandom * 31 + uint32_t(platform::CRand());
        if (mState == nullptr)
            return;
        std::string state = std::to_string(mPresses) + "|" + std::to_string(mButton.mIsDown) +
                            std::to_string(mButton.mIsOver) + "|" + std::to_string(mWidgetManager->mLastMouseX) +
                            "," + std::to_string(mWidgetManager->mLastMouseY) + "|" + mBackdrop.mTyped + "|" +
                            std::to_string(mRandom);
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : state)
            hash = (hash ^ c) * 1099511628211ull;
        std::fprintf(mState, "%d %016llx\n", mUpdateCount, static_cast<unsigned long long>(hash));
        // A test waits on the lines to see updates pass.
        std::fflush(mState);
    }
    void HandleCommandLineParam(const std::string& name, const std::string& value) override
    {
        if (name == "-3d")
            mStartIn3D = true;
        else
            KorvoAppBase::HandleCommandLineParam(name, value);
    }
    // The first display starts on the 3D road when asked; should it fail
    // there, the application's own fallback takes the 2D road.
    void PreDisplayInitHook() override
    {
        if (mStartIn3D && mDDInterface != nullptr)
            mDDInterface->mIs3D = true;
        mStartIn3D = false;
    }
    void LoadingThreadCompleted() override
    {
        const bool is3D = mDDInterface != nullptr && mDDInterface->mIs3D;
        std::printf("loaded %s\n", is3D ? "3D" : "2D");
        std::fflush(stdout);
    }
    void ButtonPress(int id) override
    {
        ++mPresses;
        std::printf("pressed %d\n", id);
        std::fflush(stdout);
    }

private:
    bool mStartIn3D = false;
    Backdrop mBackdrop;
    SampleButton mButton{1, this};
    int mPresses = 0;
    uint32_t mRandom = 0;
    std::FILE* mState = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    platform::SetCommandLineArgs(argc, argv);
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("Korvo Framework Sample", 640, 480, &error);
    if (!host) {
        std::fprintf(stderr, "No display: %s\n", error.c_str());
        return 1;
    }
    platform::ScopedCurrentHost current(host.get());
    {
        SampleApp app;
        app.Init();
        app.Start();
    }
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}
