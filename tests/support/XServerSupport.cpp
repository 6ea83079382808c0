#include "tests/support/XServerSupport.h"

#include <cstdlib>

extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace testsupport {

namespace {

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

XServer::XServer(const TempDir& dir)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        return;
    const std::string pidFile = dir / "xvfb.pid";
    const std::string displayFile = dir / "xvfb.display";
    const std::string command = "(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo $! >'" +
                                pidFile + "') | head -n 1 >'" + displayFile + "'";
    if (std::system(command.c_str()) != 0)
        return;
    mPid = Trim(ReadFile(pidFile));
    const std::string number = Trim(ReadFile(displayFile));
    if (!number.empty())
        mDisplay = ":" + number;
}

XServer::~XServer()
{
    if (!mPid.empty())
        std::system(("kill " + mPid + " 2>/dev/null").c_str());
}

LeakCheckPause::LeakCheckPause()
{
    if (__lsan_disable)
        __lsan_disable();
}

LeakCheckPause::~LeakCheckPause()
{
    if (__lsan_enable)
        __lsan_enable();
}

Shot GrabWindow(const TempDir& dir, const std::string& title, int width, int height)
{
    Shot shot;
    const std::string file = dir / "shot.rgb";
    const std::string command = "import -window '" + title + "' -depth 8 'rgb:" + file + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return shot;
    const std::string bytes = ReadFile(file);
    if (bytes.size() != size_t(width) * size_t(height) * 3)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(bytes.begin(), bytes.end());
    return shot;
}

} // namespace testsupport
