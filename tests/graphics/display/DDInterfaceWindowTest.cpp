// The display in a real window: a scene drawn through Graphics into the
// screen image, presented by Redraw through the SDL host on a private X
// server, and the window's pixels read back and compared.
#include "DisplayTestSupport.h"

#include "platform/host/SdlHost.h"
#include "tests/support/XServerSupport.h"

using namespace Korvo;
using namespace displaytest;

namespace {

TEST(DDInterfaceWindowX, ARedrawnSceneIsWhatTheWindowShows)
{
    testsupport::SdlXSession x;
    ASSERT_TRUE(x.Started()) << testsupport::kNoXServer << "\n" << x.Server().Log();
    const testsupport::TempDir& dir = x.Dir();

    const std::string title = "KorvoDisplayWindowTest";
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create(title, 320, 240, &error);
    ASSERT_TRUE(host) << error;
    {
        platform::ScopedCurrentHost current(host.get());
        TestApp app;
        app.mWidth = 320;
        app.mHeight = 240;
        DDInterface screen(&app);
        app.mDDInterface = &screen;
        ASSERT_EQ(screen.Init(host.get(), true), 0) << screen.mErrorText;

        auto sprite = MakeSprite();
        auto reference = MakeReference(320, 240);
        DrawScene(screen.GetScreenImage(), sprite.get());
        DrawScene(reference.get(), sprite.get());
        const uint32_t* want = reference->GetBits();
        // Redrawn until the window, once mapped, shows the scene.
        bool redrawn = true;
        testsupport::Shot shot = testsupport::GrabWindowWhen(
            dir, title, 320, 240,
            [&] {
                redrawn = screen.Redraw() && redrawn;
                host->PumpEvents();
            },
            [&](const testsupport::Shot& s) {
                for (int y = 0; y < 240; ++y)
                    for (int x = 0; x < 320; ++x)
                        if (!NearRgb(s.At(x, y), want[y * 320 + x]))
                            return false;
                return true;
            });
        ASSERT_TRUE(redrawn) << screen.mErrorText;
        ASSERT_EQ(shot.width, 320) << "import could not read the window";
        int mismatches = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (!NearRgb(shot.At(x, y), want[y * 320 + x]) && ++mismatches <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << shot.At(x, y) << " instead of "
                                  << Rgb(want[y * 320 + x]);
        EXPECT_EQ(mismatches, 0);
        app.mDDInterface = nullptr;
    }
    host.reset();
}

} // namespace
