// What the pop-ups' tests share: a running headless application over a
// private folder with the game's services faked, a current player whose
// record the pop-ups change, and a way to act from inside the loop that a
// waiting message box runs.
#pragma once

#include "game/profile/ProfileManager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <functional>
#include <memory>

namespace dialogstest {

// The test application with a hook on every loop step, so a test can answer
// (or kill, or shut down) while a box waits. The clock moves 10 ms a step,
// so the pop-ups fly; after many steps the hook is given up and the
// application shut down, so that no wait can run for ever.
class SteppedApp : public KorvoTest::TestKorvoApp {
public:
    bool UpdateAppStep(bool* updated = nullptr) override
    {
        ++mSteps;
        if (mEnv != nullptr)
            mEnv->mClock.AdvanceMs(10);
        if (mSteps > 20000 && !mShutdown)
            Shutdown();
        else if (mEachStep)
            mEachStep(mSteps);
        return KorvoTest::TestKorvoApp::UpdateAppStep(updated);
    }

    KorvoTest::AppEnvironment* mEnv = nullptr;
    std::function<void(int)> mEachStep;
    int mSteps = 0;
};

struct RunningDialogsApp {
    RunningDialogsApp()
    {
        app.mEnv = &env;
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
    }
    ~RunningDialogsApp() { ProfileManager::DestroyInstance(); }
    void Write(const std::string& name, const std::string& text)
    {
        testsupport::WriteFile(env.mDir / name, uitest::CrLf(text));
    }
    // A current player with the volumes given.
    UserProfile& AddPlayer(float music = 0.4f, float effects = 0.5f)
    {
        auto player = std::make_unique<UserProfile>(u"Mei");
        player->musicVolume = music;
        player->effectsVolume = effects;
        UserProfile* kept = player.get();
        ProfileManager::Instance().AddUser(std::move(player));
        return *kept;
    }

    KorvoTest::AppEnvironment env;
    SteppedApp app;
    testsupport::FakeGameServices services;
};

} // namespace dialogstest
