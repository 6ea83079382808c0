// The game application as the code below it sees it (GameServices), for the
// tests of the libraries under the application: it registers itself for its
// lifetime, holds the game mode and answers the open tip.
#pragma once

#include "game/base/GameServices.h"

namespace testsupport {

class FakeGameServices : public GameServices {
public:
    FakeGameServices() : mPrevious(gGameServices) { gGameServices = this; }
    ~FakeGameServices() override { gGameServices = mPrevious; }
    FakeGameServices(const FakeGameServices&) = delete;
    FakeGameServices& operator=(const FakeGameServices&) = delete;

    GameMode GetGameMode() const override { return mMode; }
    void SetGameMode(GameMode mode) override { mMode = mode; }
    int GetOpenTipId() override { return mOpenTip; }

    GameMode mMode = GameMode::Adventure;
    int mOpenTip = kNoTip;

private:
    GameServices* mPrevious;
};

} // namespace testsupport
