#pragma once
// A developer's sandbox program on a test's private X server, with fresh home
// folders so that it never meets the settings of a real run; stopped when the
// test ends. extraEnvironment ("NAME=value") reaches the program too, such as
// a developer's switch.
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class SandboxWindow {
public:
    SandboxWindow(const TempDir& dir, const std::string& display, const std::string& program,
                  const std::vector<std::string>& args, const std::string& title, int width, int height,
                  const std::vector<std::string>& extraEnvironment = {})
        : mDir(dir), mDisplay(display), mTitle(title), mWidth(width), mHeight(height),
          mProgram(program, Options(dir, display, args, extraEnvironment), dir / "out.txt")
    {
    }

    ChildProgram& Program() { return mProgram; }
    std::string Output() const { return mProgram.Output(); }
    // How many times the program has written the text.
    size_t Count(const std::string& text) const
    {
        const std::string out = mProgram.Output();
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    }
    // The newest window under the program's title; "" when there is none.
    std::string Window() const { return NewestWindow(mDisplay, mDir, "^" + mTitle + "$"); }
    bool Xdotool(const std::string& args) const { return testsupport::Xdotool(mDisplay, args); }
    bool PressKeys(const std::string& window, const std::string& keys) const
    {
        return testsupport::PressKeys(mDisplay, window, keys);
    }
    // One grab of the window; empty when there was none to grab.
    Shot Grab() const
    {
        ScopedEnv display("DISPLAY", mDisplay);
        return GrabWindow(mDir, mTitle, mWidth, mHeight);
    }
    // A grab of the window, waited for.
    Shot WaitForGrab() const
    {
        Shot shot;
        WaitUntil([&] {
            shot = Grab();
            return shot.width != 0;
        });
        return shot;
    }

private:
    static ChildProgram::Options Options(const TempDir& dir, const std::string& display,
                                         const std::vector<std::string>& args,
                                         const std::vector<std::string>& extraEnvironment)
    {
        std::filesystem::create_directory(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ChildProgram::Options options;
        options.args = args;
        options.environment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                               "XDG_DATA_HOME=" + (dir / "data"), "XDG_CONFIG_HOME=" + (dir / "config"),
                               "XDG_RUNTIME_DIR=" + (dir / "run"), "HOME=" + (dir / "home")};
        options.environment.insert(options.environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        options.folder = "/";
        return options;
    }

    const TempDir& mDir;
    std::string mDisplay;
    std::string mTitle;
    int mWidth;
    int mHeight;
    ChildProgram mProgram;
};

} // namespace testsupport
