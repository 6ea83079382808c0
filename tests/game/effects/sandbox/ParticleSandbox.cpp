// A developer's viewer for the particle scenes: the game's application loads
// the program folder the build assembles, then one scene of its folder
// "particles" plays in a 1024 x 768 window over the board's background.
//
//   particle_sandbox SCENE        e.g. particle_sandbox finishpuzzle
//
// The scene starts at its own place ([Main] X, Y) or, without one, at the
// centre of the screen. A left click plays it again at the pointer, the left
// and right arrow keys step to the previous and next scene of the folder,
// the space bar pauses and resumes.
//
// Standard output gets "ready" once the first scene shows, "playing NAME"
// at every start and "finished NAME" when a scene has ended.
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectScene.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/Process.h"
#include "platform/host/SdlHost.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFolder = "particles";

// The scenes of the program folder, as the game names them, in name order.
std::vector<std::string> SceneFiles()
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVO_PROGRAM_DIR) + "/" + kFolder, error))
        if (entry.path().extension() == ".ini")
            files.push_back(std::string(kFolder) + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// "finishpuzzle", "finishpuzzle.ini" or "particles/finishpuzzle.ini".
std::string SceneFileOf(std::string name)
{
    if (name.rfind(std::string(kFolder) + "/", 0) != 0)
        name = std::string(kFolder) + "/" + name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ini") != 0)
        name += ".ini";
    return name;
}

class SceneView : public Korvo::Widget {
public:
    void Play(const std::string& file)
    {
        mFile = file;
        mScene = std::make_unique<EffectScene>();
        mScene->LoadFromFile(file);
        const bool placed = mScene->x != 0.0f || mScene->y != 0.0f;
        Restart(placed ? mScene->x : GameApp::kScreenWidth / 2.0f, placed ? mScene->y : GameApp::kScreenHeight / 2.0f);
    }

    void Restart(float x, float y)
    {
        mScene->StartAt(x, y);
        mScene->mFinished = false;
        mToldFinished = false;
        std::printf("playing %s\n", mFile.c_str());
        std::fflush(stdout);
    }

    void Step(int by)
    {
        const std::vector<std::string> files = SceneFiles();
        if (files.empty())
            return;
        auto it = std::find(files.begin(), files.end(), mFile);
        const int count = static_cast<int>(files.size());
        const int at = it == files.end() ? 0 : static_cast<int>(it - files.begin());
        Play(files[static_cast<size_t>(((at + by) % count + count) % count)]);
    }

    // --- Widget ---------------------------------------------------------------------
    void Update() override
    {
        Korvo::Widget::Update();
        if (mScene != nullptr && !mPaused) {
            mScene->Update();
            // The window gets no frame steps of its own: one per update.
            mScene->UpdateF(1.0f);
            if (mScene->IsFinished() && !mToldFinished) {
                mToldFinished = true;
                std::printf("finished %s\n", mFile.c_str());
                std::fflush(stdout);
            }
        }
        MarkDirty();
    }

    void Draw(Korvo::Graphics* g) override
    {
        if (Korvo::MemoryImage* back = GetImageById(IMAGE_GAME_BACK))
            g->DrawImage(back, 0, 0);
        else {
            g->SetColor(Korvo::Color(0x2A2440));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (mScene != nullptr && !mScene->IsFinished())
            mScene->Draw(g);
        if (Korvo::Font* font = GetFontById(FONT_DEFAULT)) {
            g->SetFont(font);
            g->SetColor(Korvo::Color(0xF7EFDD));
            const std::string label = mFile + (mPaused ? "  (paused)" : "");
            g->DrawString(std::u16string(label.begin(), label.end()), 12, 24);
        }
    }

    void MouseUp(int x, int y, int button, int) override
    {
        if (button == 0 && mScene != nullptr)
            Restart(static_cast<float>(x), static_cast<float>(y));
    }

    void KeyUp(int key) override
    {
        if (key == platform::vk::kLeft)
            Step(-1);
        else if (key == platform::vk::kRight)
            Step(1);
        else if (key == platform::vk::kSpace)
            mPaused = !mPaused;
    }

private:
    std::string mFile;
    std::unique_ptr<EffectScene> mScene;
    bool mToldFinished = false;
    bool mPaused = false;
};

class SandboxApp : public GameApp {
public:
    explicit SandboxApp(std::string scene) : GameApp(KORVO_PROGRAM_DIR), mSceneFile(std::move(scene))
    {
        // A window of its own, and settings and a single-copy lock apart
        // from the game's; the 2D road, as the board sandbox.
        mIsWindowed = true;
        mProductName = "Tessaline Particle Sandbox";
        mRegKey = "TessalineParticleSandbox";
        mTitle = u"Particle Sandbox";
        mAutoEnable3D = false;
    }
    ~SandboxApp() override
    {
        if (mWidgetManager != nullptr)
            mWidgetManager->RemoveWidget(&mView);
    }

    bool mFailed = false;

protected:
    // Everything is loaded: the scene takes the screen.
    void TellTitleLoadingDone() override
    {
        // The game's own hand-over from the title to the menu is left out:
        // the sandbox's view is the screen.
        if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/" + mSceneFile)) {
            std::fprintf(stderr, "No scene \"%s\" in %s\n", mSceneFile.c_str(), KORVO_PROGRAM_DIR);
            mFailed = true;
            Shutdown();
            return;
        }
        mView.Resize(0, 0, kScreenWidth, kScreenHeight);
        mWidgetManager->AddWidget(&mView);
        mWidgetManager->SetFocus(&mView);
        mView.Play(mSceneFile);
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    std::string mSceneFile;
    SceneView mView;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCENE   (SCENE: a file of %s/%s, e.g. finishpuzzle)\n", argv[0],
                     KORVO_PROGRAM_DIR, kFolder);
        return 2;
    }
    // The framework reads its own options from the command line; the
    // sandbox's argument is none of them.
    platform::SetCommandLineArgs(1, argv);
    std::string error;
    std::unique_ptr<platform::SdlHost> host =
        platform::SdlHost::Create("Particle Sandbox", GameApp::kScreenWidth, GameApp::kScreenHeight, &error);
    if (!host) {
        std::fprintf(stderr, "No display: %s\n", error.c_str());
        return 1;
    }
    platform::ScopedCurrentHost current(host.get());
    bool failed = false;
    {
        SandboxApp app(SceneFileOf(argv[1]));
        app.Init();
        app.Start();
        failed = app.mFailed;
    }
    return failed ? 1 : 0;
}
