// A headless application started over a scratch folder, so that the catalogs
// load the pictures a test writes there.
#pragma once

#include "tests/support/AppTestSupport.h"

namespace catalogtest {

struct RunningApp {
    RunningApp()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
    }

    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
};

} // namespace catalogtest
