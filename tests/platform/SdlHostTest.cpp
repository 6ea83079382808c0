// The SDL host in a real window: a private X server (Xvfb) is started on a
// free display number, frames are presented, and the window's pixels are read
// back from the X server with ImageMagick's import.
#include "platform/SdlHost.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

// SDL leaves process-wide state of the libraries it loads behind when it
// quits (its D-Bus connection, buffers of unloaded modules). The leak checker,
// when there is one, ignores what is allocated while a host is open.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace {

class XServer {
public:
    // Xvfb picks a free display itself (-displayfd) and writes its number
    // once it accepts clients, so no polling is needed.
    explicit XServer(const testsupport::TempDir& dir) : mDir(dir)
    {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            return;
        std::string pidFile = mDir / "xvfb.pid";
        std::string displayFile = mDir / "xvfb.display";
        std::string command = "(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo $! >'" +
                              pidFile + "') | head -n 1 >'" + displayFile + "'";
        if (std::system(command.c_str()) != 0)
            return;
        mPid = Trim(testsupport::ReadFile(pidFile));
        std::string number = Trim(testsupport::ReadFile(displayFile));
        if (!number.empty())
            mDisplay = ":" + number;
    }
    ~XServer()
    {
        if (!mPid.empty())
            std::system(("kill " + mPid + " 2>/dev/null").c_str());
    }
    const std::string& Display() const { return mDisplay; }

private:
    static std::string Trim(std::string s)
    {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        return s;
    }
    const testsupport::TempDir& mDir;
    std::string mPid;
    std::string mDisplay;
};

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// The window's client pixels as the X server holds them.
Shot GrabWindow(const testsupport::TempDir& dir, const std::string& title, int width, int height)
{
    Shot shot;
    std::string file = dir / "shot.rgb";
    std::string command = "import -window '" + title + "' -depth 8 'rgb:" + file + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return shot;
    std::string bytes = testsupport::ReadFile(file);
    if (bytes.size() != size_t(width) * size_t(height) * 3)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(bytes.begin(), bytes.end());
    return shot;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

TEST(SdlHost, PresentsFramesIntoARealWindowScaledAndLetterboxed)
{
    testsupport::TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb could not be started (is the xvfb package installed?)";
    ScopedEnv display("DISPLAY", server.Display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");

    struct LeakCheckPause {
        LeakCheckPause()
        {
            if (__lsan_disable)
                __lsan_disable();
        }
        ~LeakCheckPause()
        {
            if (__lsan_enable)
                __lsan_enable();
        }
    } pause;

    const std::string title = "KorvoSdlHostTest";
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::Create(title, 320, 240, &error);
    ASSERT_TRUE(host) << error;
    int w = 0;
    int h = 0;
    host->GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    AdapterNames names = host->Adapter();
    EXPECT_EQ(names.videoDriver, "x11");
    EXPECT_FALSE(names.renderer.empty());

    // 1. A 32-bit frame of the window's size shows pixel for pixel.
    std::vector<uint32_t> frame(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            frame[size_t(y) * 320 + size_t(x)] = (x < 160 ? 0x00FF0000u : 0x000000FFu) | (y < 120 ? 0u : 0x0000FF00u);
    FrameView view{reinterpret_cast<const uint8_t*>(frame.data()), 320, 240, 320 * 4, FrameFormat::X8R8G8B8};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(host->Present(view));
        host->PumpEvents();
    }
    Shot shot = GrabWindow(dir, title, 320, 240);
    ASSERT_EQ(shot.width, 320) << "import could not read the window";
    struct Probe {
        int x, y;
        uint32_t rgb;
    } exact[] = {{0, 0, 0xFF0000}, {159, 119, 0xFF0000}, {160, 119, 0x0000FF}, {159, 120, 0xFFFF00},
                 {160, 120, 0x00FFFF}, {319, 239, 0x00FFFF}};
    for (const Probe& p : exact)
        EXPECT_EQ(shot.At(p.x, p.y), p.rgb) << p.x << "," << p.y;

    // 2. A wider 16-bit frame is converted, doubled and shown between black
    //    bars: 160 x 60 becomes 320 x 120 at y = 60.
    std::vector<uint16_t> wide(160 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            wide[size_t(y) * 160 + size_t(x)] = x < 80 ? 0xF800 : 0x07E0;
    FrameView wideView{reinterpret_cast<const uint8_t*>(wide.data()), 160, 60, 160 * 2, FrameFormat::R5G6B5};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(host->Present(wideView));
        host->PumpEvents();
    }
    shot = GrabWindow(dir, title, 320, 240);
    ASSERT_EQ(shot.width, 320);
    Probe boxed[] = {{150, 10, 0x000000}, {150, 58, 0x000000}, {150, 182, 0x000000}, {10, 230, 0x000000},
                     {2, 62, 0xFF0000},   {100, 120, 0xFF0000}, {156, 177, 0xFF0000}, {164, 62, 0x00FF00},
                     {300, 120, 0x00FF00}, {317, 177, 0x00FF00}};
    for (const Probe& p : boxed)
        EXPECT_TRUE(Near(shot.At(p.x, p.y), p.rgb))
            << p.x << "," << p.y << ": " << std::hex << shot.At(p.x, p.y) << " instead of " << p.rgb;

    host.reset();
}

} // namespace
