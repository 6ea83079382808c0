// A developer's sandbox that opens one pop-up alone, without the screen
// that opens it in play: the help dialog, a tip or a stage's story dialog,
// over the board's background in a 1024 x 768 window, on the program folder the
// build assembles.
//
//   help_tip_story_sandbox help [PAGE] [single]   the help, from page PAGE;
//                                                 "single": only that page
//   help_tip_story_sandbox tip ID                 tip ID (0-21), shown even
//                                                 when seen; a left click
//                                                 places it again there
//   help_tip_story_sandbox story NAME             data/dialogs/NAME.txt; a
//                                                 click skips, N turns the page
//
// Standard output gets "ready" once the pop-up shows, then what it does:
// "help page P/N next=LABEL prev=shown|hidden" after every turn, "help
// closed with B", "tip ID at X,Y", "tip closed", "story page P item I",
// "story finished".
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "game/ui/WidgetStyles.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/host/SdlHost.h"
#include "platform/system/Process.h"
#include "platform/window/WindowMessages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

void Say(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct Request {
    std::string kind; // "help", "tip" or "story"
    int number = 0;   // the help's first page, or the tip's id
    bool single = false;
    std::string name; // the story's
};

// The help, telling its state after each of its updates (the widgets
// below a modal dialog get none).
class ReportingHelp : public HelpWidget_t {
public:
    explicit ReportingHelp(std::function<void()> tell) : HelpWidget_t(true), mTell(std::move(tell)) {}
    void Update() override
    {
        HelpWidget_t::Update();
        mTell();
    }

private:
    std::function<void()> mTell;
};

// The board's background, the owner of the pop-up and its listener.
class Backdrop : public Korvo::Widget, public Korvo::DialogListener, public HistoryListener {
public:
    explicit Backdrop(const Request& request) : mRequest(request) {}

    void Open()
    {
        if (mRequest.kind == "help") {
            mHelp = new ReportingHelp([this] { TellHelp(); });
            mHelp->mDialogListener = this;
            mHelp->SkipPages(mRequest.number);
            if (mRequest.single)
                mHelp->SetSinglePageMode(true);
            gApp->AddDialogWidget(mHelp);
            gApp->mWidgetManager->SetFocus(mHelp);
            TellHelp();
        } else if (mRequest.kind == "tip") {
            PlaceTip(GameApp::kScreenWidth / 2 + 200, GameApp::kScreenHeight / 2 + 150);
        } else {
            mStory = std::make_unique<PagedPopup>();
            mStory->Load("data/dialogs/" + mRequest.name + ".txt", this);
        }
        Say("ready");
    }

    // --- Widget ---------------------------------------------------------------------
    void Update() override
    {
        Korvo::Widget::Update();
        if (mStory != nullptr) {
            mStory->Update();
            const std::string at =
                "story page " + std::to_string(mStory->GetCurrentPage()) + " item " + std::to_string(mStory->GetCurrentItem());
            if (!mStory->IsFinished() && at != mStoryAt) {
                mStoryAt = at;
                Say(at);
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
        if (mStory != nullptr)
            mStory->Draw(g);
    }

    void MouseUp(int x, int y, int button, int) override
    {
        if (button != 0)
            return;
        if (mStory != nullptr)
            mStory->SkipText();
        else if (mRequest.kind == "tip")
            PlaceTip(x, y);
    }

    void KeyUp(int key) override
    {
        if (mStory != nullptr && (key == 'N' || key == 'n'))
            mStory->NextPage();
        else if (key == 13)
            PressOpenTipOk(*gApp); // Enter: the tip's OK, as in the game
    }

    // --- DialogListener ---------------------------------------------------------------
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        if (dialogId == HelpWidget_t::kDialogId && mHelp != nullptr) {
            Say("help closed with " + std::to_string(buttonId));
            mHelp = nullptr;
            gApp->KillDialog(HelpWidget_t::kDialogId);
        } else if (dialogId == TipWidget::kDialogId) {
            gApp->CloseTipWindow(false);
            Say("tip closed");
        }
    }

    // --- HistoryListener --------------------------------------------------------------
    void OnAllElementsShown() override { Say("story finished"); }

private:
    void PlaceTip(int x, int y)
    {
        if (ShowTip(this, mRequest.number, x, y, true, true) == nullptr) {
            Say("no tip " + std::to_string(mRequest.number));
            return;
        }
        Say("tip " + std::to_string(mRequest.number) + " at " + std::to_string(x) + "," + std::to_string(y));
    }

    void TellHelp()
    {
        if (mHelp == nullptr)
            return;
        auto* next = dynamic_cast<Korvo::ButtonWidget*>(mHelp->GetUIDescription().GetWidget("Next"));
        Korvo::Widget* prev = mHelp->GetUIDescription().GetWidget("Prev");
        const std::string state = "help page " + std::to_string(mHelp->Pages().mCurrentPage + 1) + "/" +
                                  std::to_string(mHelp->Pages().GetPageCount()) +
                                  " next=" + (next != nullptr ? Narrow(next->mLabel) : std::string("none")) +
                                  " prev=" + (prev != nullptr && prev->mVisible ? "shown" : "hidden");
        if (state != mHelpState) {
            mHelpState = state;
            Say(state);
        }
    }

    Request mRequest;
    HelpWidget_t* mHelp = nullptr; // the application's once registered
    std::string mHelpState;
    std::unique_ptr<PagedPopup> mStory;
    std::string mStoryAt;
};

class SandboxApp : public GameApp {
public:
    explicit SandboxApp(const Request& request) : GameApp(KORVO_PROGRAM_DIR), mView(request)
    {
        mIsWindowed = true;
        mProductName = "Tessaline Popup Sandbox";
        mRegKey = "TessalinePopupSandbox";
        mTitle = u"Help, Tip and Story Sandbox";
        mAutoEnable3D = false;
    }
    ~SandboxApp() override
    {
        if (mWidgetManager != nullptr)
            mWidgetManager->RemoveWidget(&mView);
    }

protected:
    void TellTitleLoadingDone() override
    {
        // The game's own hand-over from the title to the menu is left out:
        // the sandbox's view is the screen.
        // The widgets' looks, unless the start-up has read them already.
        if (gWidgetStyles.empty())
            LoadWidgetStyles("ui/interf.txt", nullptr);
        mView.Resize(0, 0, kScreenWidth, kScreenHeight);
        mWidgetManager->AddWidget(&mView);
        mWidgetManager->SetFocus(&mView);
        mView.Open();
    }

private:
    Backdrop mView;
};

bool ParseRequest(int argc, char** argv, Request& request)
{
    if (argc < 2)
        return false;
    request.kind = argv[1];
    if (request.kind == "help") {
        request.number = argc > 2 ? std::atoi(argv[2]) : 0;
        request.single = argc > 3 && std::string(argv[3]) == "single";
        return argc <= 4;
    }
    if (request.kind == "tip" && argc == 3) {
        request.number = std::atoi(argv[2]);
        return true;
    }
    if (request.kind == "story" && argc == 3) {
        request.name = argv[2];
        // A name of data/dialogs/, never a path out of it.
        return request.name.find_first_of("/\\") == std::string::npos && request.name.find("..") == std::string::npos;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    if (!ParseRequest(argc, argv, request)) {
        std::fprintf(stderr,
                     "usage: %s help [PAGE] [single] | tip ID | story NAME   (NAME: a file of %s/data/dialogs)\n",
                     argv[0], KORVO_PROGRAM_DIR);
        return 2;
    }
    // The framework reads its own options from the command line; the
    // sandbox's arguments are none of them.
    platform::SetCommandLineArgs(1, argv);
    std::string error;
    std::unique_ptr<platform::SdlHost> host =
        platform::SdlHost::Create("Help, Tip and Story Sandbox", GameApp::kScreenWidth, GameApp::kScreenHeight, &error);
    if (!host) {
        std::fprintf(stderr, "No display: %s\n", error.c_str());
        return 1;
    }
    platform::ScopedCurrentHost current(host.get());
    {
        SandboxApp app(request);
        app.Init();
        app.Start();
    }
    return 0;
}
