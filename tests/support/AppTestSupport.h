// A headless application on the framework for tests: the headless host, a
// virtual clock, private data, config and runtime folders, message boxes and
// process exits captured instead of shown or taken.
#pragma once

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Widget.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "platform/system/Clock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/window/MessageBox.h"
#include "platform/system/Process.h"
#include "platform/files/Registry.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KorvoTest {

using namespace Korvo;
using namespace testsupport;

// Thrown by the captured process exit, so a test sees the code.
struct ExitCalled {
    int code;
};

// The machine around an application: folders, clock, host, boxes, exits.
class AppEnvironment {
public:
    explicit AppEnvironment(const platform::HeadlessHostSettings& hostSettings = HostSettings())
        : mData(mDir.Path() + "/data"), mConfig(mDir.Path() + "/config"), mRuntime(mDir.Path() + "/run"),
          mDataEnv("XDG_DATA_HOME", mData), mConfigEnv("XDG_CONFIG_HOME", mConfig),
          mRuntimeEnv("XDG_RUNTIME_DIR", mRuntime), mChdir(mDir.Path()), mHost(hostSettings),
          mCurrentHost(&mHost)
    {
        std::filesystem::create_directories(mRuntime);
        // A runtime folder others may enter is passed over for a shared one.
        std::filesystem::permissions(mRuntime, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        platform::ResetRegistryCache();
        mPreviousBoxHandler = platform::SetMessageBoxHandler(
            [this](const platform::MessageBoxRequest& box) { mBoxes.push_back(box); });
        mPreviousExit = platform::SetExitHandler([](int code) { throw ExitCalled{code}; });
        platform::SetCommandLineArgs(1, kArgs);
    }
    ~AppEnvironment()
    {
        platform::SetExitHandler(mPreviousExit);
        platform::SetMessageBoxHandler(mPreviousBoxHandler);
        platform::ResetRegistryCache();
    }

    static platform::HeadlessHostSettings HostSettings()
    {
        platform::HeadlessHostSettings settings;
        settings.clientWidth = 640;
        settings.clientHeight = 480;
        settings.refreshRate = 60;
        return settings;
    }

    void SetCommandLine(std::vector<const char*> args)
    {
        args.insert(args.begin(), "/opt/game/korvo");
        platform::SetCommandLineArgs(int(args.size()), args.data());
    }

    TempDir mDir;
    std::string mData;
    std::string mConfig;
    std::string mRuntime;
    ScopedEnv mDataEnv;
    ScopedEnv mConfigEnv;
    ScopedEnv mRuntimeEnv;
    ScopedChdir mChdir;
    platform::VirtualClock mClock{1000};
    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mCurrentHost;
    std::vector<platform::MessageBoxRequest> mBoxes;

private:
    static constexpr const char* kArgs[] = {"/opt/game/korvo"};
    platform::MessageBoxHandler mPreviousBoxHandler;
    platform::ExitHandler mPreviousExit;
};

// The application under test: no cursor thread (a thread sleeping on the
// virtual clock would move it), and hooks to watch what the base does.
class TestKorvoApp : public KorvoAppBase {
public:
    TestKorvoApp()
    {
        mProductName = "KorvoTest";
        mCompanyName = "Studio";
        mTitle = u"Korvo Test";
        // The music libraries are absent here: the silent player and a
        // sound manager without a device, as the game has.
        mNoSoundNeeded = true;
    }
    void StartCursorThread() override {}
    // The cursor thread's work, one step at a time on the test's thread.
    using KorvoAppBase::CursorThreadStep;
    using KorvoAppBase::mHasDrawn;
    // Deletes the dialogs killed so far, as the next loop step would.
    using KorvoAppBase::ProcessSafeDeleteList;
    void LoadingThreadProc() override
    {
        if (mLoadingBody)
            mLoadingBody();
    }
    void LoadingThreadCompleted() override { ++mCompletions; }
    void ButtonPress(int id) override { mPressed.push_back(id); }

    std::function<void()> mLoadingBody;
    int mCompletions = 0;
    std::vector<int> mPressed;
};

// Runs the application's loop steps until the virtual clock has moved ms
// further. A step that neither sleeps nor waits spins, as it would on a
// machine whose clock moves meanwhile: after a few such steps time moves by
// 1 ms.
inline void RunLoopFor(AppEnvironment& env, KorvoAppBase& app, uint32_t ms)
{
    uint32_t end = platform::TickCountMs() + ms;
    int still = 0;
    while (int32_t(platform::TickCountMs() - end) < 0) {
        uint32_t before = platform::TickCountMs();
        app.UpdateAppStep();
        if (platform::TickCountMs() == before && ++still >= 8) {
            env.mClock.AdvanceMs(1);
            still = 0;
        }
    }
}

// Counts its updates; marks itself dirty on each when asked to.
class CountingWidget : public Widget {
public:
    void Update() override
    {
        Widget::Update();
        ++mUpdates;
        if (mDirtyEachUpdate)
            MarkDirty();
    }
    void Draw(Graphics* g) override
    {
        ++mDraws;
        g->FillRect(0, 0, mWidth, mHeight);
    }
    int mUpdates = 0;
    int mDraws = 0;
    bool mDirtyEachUpdate = false;
};

// Writes a PNG picture of one colour, creating missing folders.
inline void WritePicture(const std::string& path, int width, int height, uint32_t argb = 0xFF8040C0u)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(width) * size_t(height)));
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = argb;
    ASSERT_TRUE(ImageLib::WritePNGImage(path, image));
}

} // namespace KorvoTest
