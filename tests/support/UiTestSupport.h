// What the tests of screens and UI files share: text written with the data
// files' CR LF line ends, and a running headless application over a private
// folder, so that files are found and pictures load as in the game.
#pragma once

#include "tests/support/AppTestSupport.h"

#include "framework/widgets/Widget.h"

#include <string>
#include <utility>
#include <vector>

namespace uitest {

// The text with each LF turned into CR LF.
inline std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A dialog's listener that keeps every button release it hears, as
// (dialog id, button id).
class RecordingListener : public Korvo::DialogListener {
public:
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int dialogId, int buttonId) override { mHeard.emplace_back(dialogId, buttonId); }
    std::vector<std::pair<int, int>> mHeard;
};

struct RunningApp {
    RunningApp()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
    }
    // Writes a text file of the folder with CR LF line ends.
    void Write(const std::string& name, const std::string& text) { testsupport::WriteFile(env.mDir / name, CrLf(text)); }

    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
};

} // namespace uitest
