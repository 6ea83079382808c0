// The start-up's stages walked through their events against a fake
// application: after each event, the stage and what was asked of the
// application since the one before.
#include "game/app/GameStartup.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

// Walks the start-up through fixed sequences of events with a host that does no real work and only
// writes down what it is asked. The fake answers questions from plain public fields, which a row
// sets before its event, and appends most orders to one list in the order they come. Tables of
// rows give the event, the stage expected after it and the exact calls expected since the row
// before. One test plays each table against a new host and a new GameStartup, so state carries
// from row to row but not from walk to walk.
class FakeStartupHost : public StartupHost {
public:
    // Goes into the same list as the orders, under a prefix, so a row also checks where the record
    // falls among them: "start sound" has to come before "record sound".
    void Record(const std::string& step) override { mCalls.push_back("record " + step); }
    bool IsShutDown() const override { return mShutDown; }
    bool IsYielding() const override { return mYielding; }
    StartupHost::LogosView Logos() const override { return mLogos; }
    int DrawCount() const override { return mDraws; }
    bool LoadingThreadDone() const override { return mLoaded; }
    // A plain look at the flag, left out of the call list. WaitForTitleGroups reads the same flag
    // but is logged and answers the other way round: true means the groups are there.
    bool TitleGroupsFailed() override { return mGroupsFailed; }
    bool WaitForTitleGroups() override
    {
        mCalls.push_back("wait for title groups");
        return !mGroupsFailed;
    }
    bool MenuMade() const override { return mMenuMade; }
    void MakeMenuReady() override { mCalls.push_back("make menu ready"); }
    void BeginLoading() override { mCalls.push_back("begin loading"); }
    void EndWithTitleGroupsError() override
    {
        mCalls.push_back("title groups error");
        // Nothing sets this back, so every row after the error runs with IsYielding true. The
        // "told once" row leans on that state: the groups still count as failed, yet the error
        // must not be logged again.
        mYielding = true;
    }
    // Kept as a value and not logged, as otherwise it would have to stand in the expected calls of
    // the rows that step. The test compares it with LogosFinished after each Step instead.
    void YieldToLoadingThread(bool yield) override { mYieldToLoading = yield; }
    void RemoveLogos() override { mCalls.push_back("remove logos"); }
    void ShowTitle() override { mCalls.push_back("show title"); }
    bool StartSound() override
    {
        mCalls.push_back("start sound");
        // The sound runs only from this call on, and only if mSoundWorks was left true. With it
        // false the answer is false, the walk expects "record no sound", and later frames bring no
        // late music.
        mSoundRunning = mSoundWorks;
        return mSoundRunning;
    }
    void TellLoadingDone() override { mCalls.push_back("tell loading done"); }
    void EndLoading() override { mCalls.push_back("end loading"); }
    bool SoundRunning() const override { return mSoundRunning; }
    void StartLateMusic() override { mCalls.push_back("start late music"); }
    // The answer stays the same however often it is asked, and so does the mini-game's below. That
    // a pop-up opens only once must therefore come from GameStartup; the fake would not hide a
    // second opening.
    std::string DeveloperPopupAsked() override { return mPopupAsked; }
    int DeveloperMiniGameAsked() override { return mMiniGameAsked; }
    bool HostMiniGameOnBoard(int game) override
    {
        // A refusal leaves no trace in the list, so the expected calls cannot tell it from not
        // being asked. Only an accepted game is logged.
        if (!mBoardStarts)
            return false;
        mCalls.push_back("host mini-game " + std::to_string(game) + " on the board");
        return true;
    }
    void SkipMenuFirstPlayerPrompt() override { mCalls.push_back("skip the menu's name question"); }
    void OpenDeveloperPopup(const std::string& name) override { mCalls.push_back("open pop-up " + name); }
    void OpenDeveloperMiniGame(int game) override { mCalls.push_back("open mini-game " + std::to_string(game)); }

    // Hands over the calls and leaves an empty list in one step, so each row sees only its own. A
    // second call for the same row would return nothing.
    std::vector<std::string> TakeCalls() { return std::exchange(mCalls, {}); }

    bool mShutDown = false;
    bool mYielding = false;
    StartupHost::LogosView mLogos = StartupHost::LogosView::NotStarted;
    // Rows raise this by hand to stand for drawn frames. In the first walk the title hands over at
    // 5; a step still at 5 asks for nothing, and the step at 6 starts the late music.
    int mDraws = 0;
    bool mLoaded = false;
    bool mGroupsFailed = false;
    // The first walk sets this together with mLoaded, and the next dark pause then asks for the
    // menu to be made ready. The second walk meets its dark pause with both false and expects no
    // call.
    bool mMenuMade = false;
    bool mSoundWorks = true;
    bool mSoundRunning = false;
    bool mYieldToLoading = false;
    std::string mPopupAsked;
    // With -1 left in place no walk expects a mini-game to be opened or hosted; the walks that
    // want one set 3 or 2.
    int mMiniGameAsked = -1;
    bool mBoardStarts = false;

private:
    std::vector<std::string> mCalls;
};

// Each value stands for one call on GameStartup in the test's switch, so a new value needs a case
// there. PassLogos reaches the Title stage with no logged call, which gives the walks about sound
// and developer's asks a short start.
enum class StartupEvent {
    LogosShown,
    Step,
    LogosFinished,
    LoadingCompleted,
    TitleHandedOver,
    PassLogos,
    OpenDeveloperAsks
};

// Rows are filled in by position, so the order of the fields is part of the tables. A field added
// anywhere but at the end shifts the values of every row.
struct StartupRow {
    const char* what;
    // What changes in the application before the event.
    std::function<void(FakeStartupHost&)> world;
    StartupEvent event;
    // The stage once the event has been handled, not the one it starts from. A row whose event
    // should change nothing repeats the stage of the row above.
    GameStartup::Stage stage;
    // Compared whole and in order: an extra, missing or swapped call fails the row, and an empty
    // list means that nothing may be logged.
    std::vector<std::string> calls;
    // Step's answer: whether the rest of the update runs.
    bool goesOn = true;
};

// Rows build on those before them, since the host's fields and the stage persist through the walk.
// Taking out or moving a row can change what the later ones should expect.
struct StartupWalk {
    const char* name;
    std::vector<StartupRow> rows;
};

// Rows that change nothing still need something to call: the test runs world without a check, and
// an empty std::function would throw.
void NoChange(FakeStartupHost&) {}

// Holds when loading began before the logos ended. Where it had not, "begin loading" comes after
// the logos' record and before the wait, so those rows write their list out. It is copied into the
// rows below and has to stand above them.
const std::vector<std::string> kStartupTitleShows = {"remove logos", "record logos finished", "wait for title groups",
                                              "show title"};
// The plain case: the sound works, no shut-down is under way and no mini-game is asked for. Rows
// that differ in one of these spell out their own list.
const std::vector<std::string> kStartupLoadingDone = {"start sound", "record sound", "tell loading done", "end loading"};

// Loading waits for a frame drawn after the logos begin to show: steps with the count at 0 ask for
// nothing, and the step at 1 gives "begin loading". A completion that comes behind the logos is
// held until a Step in the Title stage, unless the host is yielding; then the sound starts at once
// and "tell loading done" is left out.
const std::vector<StartupWalk> kStartupWalks = {
    {"loading behind the logos, the menu made ready in their dark pause",
     {
         {"before the logos", NoChange, StartupEvent::Step, GameStartup::Stage::BeforeLogos, {}},
         {"the logos are up", NoChange, StartupEvent::LogosShown, GameStartup::Stage::Logos, {}},
         {"their fade has not begun", NoChange, StartupEvent::Step, GameStartup::Stage::Logos, {}},
         {"the first logo fades in", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::Showing; }, StartupEvent::Step,
          GameStartup::Stage::Logos, {}},
         {"no frame drawn since", NoChange, StartupEvent::Step, GameStartup::Stage::Logos, {}},
         {"a frame drawn: loading begins", [](FakeStartupHost& h) { h.mDraws = 1; }, StartupEvent::Step,
          GameStartup::Stage::LoadingBehindLogos, {"begin loading"}},
         {"begins once", [](FakeStartupHost& h) { h.mDraws = 2; }, StartupEvent::Step, GameStartup::Stage::LoadingBehindLogos, {}},
         {"loaded while a logo shows", [](FakeStartupHost& h) { h.mLoaded = h.mMenuMade = true; }, StartupEvent::Step,
          GameStartup::Stage::LoadingBehindLogos, {}},
         {"its completion waits for the title", NoChange, StartupEvent::LoadingCompleted, GameStartup::Stage::LoadingBehindLogos, {}},
         {"the dark pause: the menu made ready", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::Dark; },
          StartupEvent::Step, GameStartup::Stage::MenuReady, {"make menu ready", "record menu made ready"}},
         {"made ready once", NoChange, StartupEvent::Step, GameStartup::Stage::MenuReady, {}},
         {"the logos end: the title", NoChange, StartupEvent::LogosFinished, GameStartup::Stage::Title, kStartupTitleShows},
         {"they end once", NoChange, StartupEvent::LogosFinished, GameStartup::Stage::Title, {}},
         {"the waiting completion is told", NoChange, StartupEvent::Step, GameStartup::Stage::LoadingDone, kStartupLoadingDone},
         {"the title hands over", [](FakeStartupHost& h) { h.mDraws = 5; }, StartupEvent::TitleHandedOver,
          GameStartup::Stage::HandedOver, {}},
         {"no frame after it yet", NoChange, StartupEvent::Step, GameStartup::Stage::HandedOver, {}},
         {"the next screen's frame: late music", [](FakeStartupHost& h) { h.mDraws = 6; }, StartupEvent::Step,
          GameStartup::Stage::HandedOver, {"start late music"}},
         {"started once", [](FakeStartupHost& h) { h.mDraws = 7; }, StartupEvent::Step, GameStartup::Stage::HandedOver, {}},
     }},
    {"the logos skipped before loading ends",
     {
         {"the logos are up", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::Showing; }, StartupEvent::LogosShown,
          GameStartup::Stage::Logos, {}},
         {"first frame", NoChange, StartupEvent::Step, GameStartup::Stage::Logos, {}},
         {"loading begins", [](FakeStartupHost& h) { h.mDraws = 1; }, StartupEvent::Step, GameStartup::Stage::LoadingBehindLogos,
          {"begin loading"}},
         {"dark, not loaded: nothing made ready", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::Dark; },
          StartupEvent::Step, GameStartup::Stage::LoadingBehindLogos, {}},
         {"the logos end: the title, loading not begun again", NoChange, StartupEvent::LogosFinished, GameStartup::Stage::Title,
          kStartupTitleShows},
         {"loading still runs", NoChange, StartupEvent::Step, GameStartup::Stage::Title, {}},
         {"loading ends behind the title", [](FakeStartupHost& h) { h.mLoaded = true; }, StartupEvent::LoadingCompleted,
          GameStartup::Stage::LoadingDone, kStartupLoadingDone},
         {"nothing more to step", NoChange, StartupEvent::Step, GameStartup::Stage::LoadingDone, {}},
     }},
    {"no logos screen: the first update hands over and loading begins",
     {
         {"the logos are asked", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::None; }, StartupEvent::LogosShown,
          GameStartup::Stage::Logos, {}},
         {"the first update",
          NoChange,
          StartupEvent::Step,
          GameStartup::Stage::Title,
          {"remove logos", "record logos finished", "begin loading", "wait for title groups", "show title"}},
     }},
    {"the title's groups fail behind the logos",
     {
         {"the logos are up", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::Showing; }, StartupEvent::LogosShown,
          GameStartup::Stage::Logos, {}},
         {"first frame", NoChange, StartupEvent::Step, GameStartup::Stage::Logos, {}},
         {"loading begins", [](FakeStartupHost& h) { h.mDraws = 1; }, StartupEvent::Step, GameStartup::Stage::LoadingBehindLogos,
          {"begin loading"}},
         {"the groups fail: the run ends now", [](FakeStartupHost& h) { h.mGroupsFailed = true; }, StartupEvent::Step,
          GameStartup::Stage::LoadingBehindLogos, {"title groups error"}, false},
         {"told once", NoChange, StartupEvent::Step, GameStartup::Stage::LoadingBehindLogos, {}},
         {"the logos end: no title", NoChange, StartupEvent::LogosFinished, GameStartup::Stage::Title,
          {"remove logos", "record logos finished"}},
     }},
    {"the title's groups fail while the title waits for them",
     {
         {"no logos", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::None; }, StartupEvent::LogosShown, GameStartup::Stage::Logos, {}},
         {"the groups fail", [](FakeStartupHost& h) { h.mGroupsFailed = true; }, StartupEvent::LogosFinished, GameStartup::Stage::Title,
          {"remove logos", "record logos finished", "begin loading", "wait for title groups", "title groups error"}},
     }},
    {"loading given up behind the logos: the sound starts, the title is not told",
     {
         {"the logos are up", [](FakeStartupHost& h) { h.mLogos = StartupHost::LogosView::Showing; }, StartupEvent::LogosShown,
          GameStartup::Stage::Logos, {}},
         {"a shut-down asked from the loading thread", [](FakeStartupHost& h) { h.mYielding = true; },
          StartupEvent::LoadingCompleted, GameStartup::Stage::Logos, {"start sound", "record sound", "end loading"}},
     }},
    {"without sound no late music follows the title",
     {
         {"past the logos", [](FakeStartupHost& h) { h.mSoundWorks = false; }, StartupEvent::PassLogos, GameStartup::Stage::Title, {}},
         {"loaded", NoChange, StartupEvent::LoadingCompleted, GameStartup::Stage::LoadingDone,
          {"start sound", "record no sound", "tell loading done", "end loading"}},
         {"the title hands over", [](FakeStartupHost& h) { h.mDraws = 3; }, StartupEvent::TitleHandedOver,
          GameStartup::Stage::HandedOver, {}},
         {"frames after it", [](FakeStartupHost& h) { h.mDraws = 9; }, StartupEvent::Step, GameStartup::Stage::HandedOver, {}},
     }},
    {"the developer's pop-up and mini-game open once, after loading",
     {
         {"asked for",
          [](FakeStartupHost& h) {
              // Both are set before loading ends and stay set to the end of the walk. They open
              // only on OpenDeveloperAsks after LoadingDone, the pop-up first; the same event in
              // the Title stage opens nothing.
              h.mPopupAsked = "Bonus";
              h.mMiniGameAsked = 3;
          },
          StartupEvent::PassLogos, GameStartup::Stage::Title, {}},
         {"not before loading is done", NoChange, StartupEvent::OpenDeveloperAsks, GameStartup::Stage::Title, {}},
         {"loaded: the menu keeps its name question back", NoChange, StartupEvent::LoadingCompleted,
          GameStartup::Stage::LoadingDone,
          {"start sound", "record sound", "tell loading done", "skip the menu's name question", "end loading"}},
         {"the pop-up, then the game", NoChange, StartupEvent::OpenDeveloperAsks, GameStartup::Stage::LoadingDone,
          {"open pop-up Bonus", "open mini-game 3"}},
         {"each once", NoChange, StartupEvent::OpenDeveloperAsks, GameStartup::Stage::LoadingDone, {}},
     }},
    {"with the board as the start screen the mini-game is hosted there",
     {
         {"asked for",
          [](FakeStartupHost& h) {
              h.mMiniGameAsked = 2;
              // Makes the host accept the game, so it is hosted during LoadingCompleted, between
              // "tell loading done" and "end loading". The menu's name question is then not
              // skipped, and OpenDeveloperAsks finds nothing to open although mMiniGameAsked is
              // still 2.
              h.mBoardStarts = true;
          },
          StartupEvent::PassLogos, GameStartup::Stage::Title, {}},
         {"loaded", NoChange, StartupEvent::LoadingCompleted, GameStartup::Stage::LoadingDone,
          {"start sound", "record sound", "tell loading done", "host mini-game 2 on the board", "end loading"}},
         {"nothing left to open", NoChange, StartupEvent::OpenDeveloperAsks, GameStartup::Stage::LoadingDone, {}},
     }},
};

TEST(GameStartup, EachEventMovesTheStageAndAsksTheApplicationForItsWork)
{
    for (const StartupWalk& walk : kStartupWalks) {
        // The two traces put the walk's and the row's words into a failure message, as the checks
        // below are shared by all rows and their place in the code would not tell which one
        // failed.
        SCOPED_TRACE(walk.name);
        // Declared before startup, which is built on it, so it is also destroyed after it.
        FakeStartupHost host;
        GameStartup startup(host);
        for (const StartupRow& row : walk.rows) {
            SCOPED_TRACE(row.what);
            // Has to run before the event, which reads the host's fields while it is handled.
            row.world(host);
            // Only Step gives an answer. For the other events this stays true and matches the
            // default in the row.
            bool goesOn = true;
            switch (row.event) {
            case StartupEvent::LogosShown:
                startup.OnLogosShown();
                break;
            case StartupEvent::Step:
                goesOn = startup.Step();
                // The loop leaves the loading thread its time once the logos
                // no longer need every frame.
                EXPECT_EQ(host.mYieldToLoading, startup.LogosFinished());
                break;
            case StartupEvent::LogosFinished:
                startup.OnLogosFinished();
                break;
            case StartupEvent::LoadingCompleted:
                startup.OnLoadingCompleted();
                break;
            case StartupEvent::TitleHandedOver:
                startup.OnTitleHandedOver();
                break;
            case StartupEvent::PassLogos:
                startup.PassLogos();
                break;
            case StartupEvent::OpenDeveloperAsks:
                startup.OpenDeveloperAsks();
                break;
            }
            EXPECT_EQ(goesOn, row.goesOn);
            EXPECT_EQ(startup.GetStage(), row.stage);
            // Taken even when the checks above have failed, as EXPECT lets the walk go on; the
            // next row then starts with an empty list and is not blamed for this one's calls.
            EXPECT_EQ(host.TakeCalls(), row.calls);
        }
    }
}

} // namespace
