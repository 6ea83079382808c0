// The real game, over the program folder the build assembles, on the headless
// host and the virtual clock, driven as a player drives it: pointer moves and
// clicks on the widgets of the screen found by name or id, keys and typed
// text, all queued as SDL events that the host turns into the window's
// messages. The clock moves only as fast as the loop gets through its
// steps, so a campaign of minutes runs in seconds.
//
// Each frame's processing (its draw and the heaviest update since the frame
// before, in the main thread's processor time) is kept per screen: the
// heaviest of each, and the frames over the fault limit.
//
// What reaches the player is watched all along: every frame drawn is looked
// over for a drawable that had no picture to draw, and the mixer's output
// for a screen that has music and stays silent. Each such fault fails the
// run once per kind and place, naming the screen, the frame and what was
// missing; a frame in question is written as a PNG picture.
#pragma once

#include "audio/SoundLib.h"
#include "audio/SoundMgr.h"
#include "core/Buffer.h"
#include "game/effects/MissingData.h"
#include "graphics/ImageLib.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/BoardWidjet.h"
#include "game/layout/Layout.h"
#include "game/profile/PlayerFiles.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/ScoreTable.h"
#include "game/screens/ClothesWidget.h"
#include "game/screens/ComixWidget.h"
#include "game/screens/GameOverWidget.h"
#include "game/screens/HistoryWidjet2.h"
#include "game/screens/LogosScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/MapWidget.h"
#include "game/screens/SimpleWidget.h"
#include "game/screens/TitleScreen.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "platform/files/FileReads.h"
#include "platform/system/CRand.h"
#include "platform/system/Sync.h"
#include "tests/support/GameAppTestSupport.h"

#include <SDL.h>
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ctime>
#include <thread>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace campaign {

using gametest::TestGameApp;

// Frames past this much processing are told one by one on the output. A
// frame's time says as much of the machine (a shared host, a stolen
// processor) as of the game, so the run reports it and never fails on it;
// the goals live in the bench (bench_campaign).
constexpr double kFrameReportMs = 50.0;
// At most this many heavy frames are told one by one; the rest are counted.
constexpr int kHeavyFramesTold = 20;
// The seed of the C library's generators once the menu shows.
constexpr unsigned kSeed = 47;
// One frame in this many is drawn once the game has started up. The
// sanitizers' builds draw fewer still.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVO_CAMPAIGN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVO_CAMPAIGN_SANITIZED 1
#endif
#endif
#ifdef KORVO_CAMPAIGN_SANITIZED
constexpr int kDrawEvery = 12;
#else
constexpr int kDrawEvery = 4;
#endif

// Where a fault's frame is written: a folder of the folder the tests were
// started in (the run itself works in a temporary folder).
inline const std::filesystem::path kStartFolder = std::filesystem::current_path();
constexpr const char* kFaultFramesFolder = "campaign_fault_frames";
// A stretch of output quieter than this (RMS, about -72 dBFS: nothing a
// player hears, while a track fading in from nothing passes it within a
// moment) is silence; a screen with music may be silent this long (a
// track's end, a fade) and no longer.
constexpr double kSilenceRms = 8.0;
constexpr uint32_t kSilenceAllowedMs = 2000;
// The output is measured in windows of this much game time.
constexpr uint32_t kListenWindowMs = 200;

// A type's name as the compiler keeps it, made readable.
inline std::string Readable(const std::string& mangled)
{
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string readable = status == 0 && name != nullptr ? name : mangled;
    std::free(name);
    return readable;
}

struct FrameStats {
    int frames = 0;
    double heaviestMs = 0.0; // update + draw
    double heaviestUpdateMs = 0.0;
    double heaviestDrawMs = 0.0;
    double totalMs = 0.0;
    std::vector<std::string> overLimit; // the frames past kFrameReportMs
    std::vector<double> frameMs; // every frame's processing, for the bench's percentiles
};

// The road a first start takes, as the machine's adapter decides it. The
// 2D road (the display's own blits into the screen's memory) is what a
// player without 3D hardware gets, and it is the cheaper to run: the runs
// that look at the game and what its screens show take it. The 3D road
// (SDL's software renderer standing in for a card) is a first start's
// choice on a machine with 3D hardware; the runs that look at its pictures
// ask for it.
enum class Road { TwoD, ThreeD };

// The road of a run that asks for none: the 2D road, or the 3D road when
// KORVO_TEST_ROAD is "3d". Under the sanitizers the game's own drawing is
// instrumented and SDL's renderer is not, so there the 3D road is the
// cheaper one, and a test run that takes it there sees both roads.
inline Road DefaultRoad()
{
    const char* road = std::getenv("KORVO_TEST_ROAD");
    return road != nullptr && std::string_view(road) == "3d" ? Road::ThreeD : Road::TwoD;
}

// keptAudioSeconds 0: no sound device, the game runs its silent way, as on
// a machine without one, and the run spends nothing on mixing. Above 0: the
// host mixes the sound on the virtual clock and keeps that many seconds of
// the newest output (HeadlessHost::AudioOutput) for a run that listens; the
// campaign then also fails on a screen with music that stays silent.
inline platform::HeadlessHostSettings CampaignHost(int keptAudioSeconds = 0, Road road = DefaultRoad())
{
    platform::HeadlessHostSettings settings;
    settings.clientWidth = GameApp::kScreenWidth;
    settings.clientHeight = GameApp::kScreenHeight;
    settings.refreshRate = 60;
    settings.keptFrames = 1;
    settings.adapter.hardware = road == Road::ThreeD;
    settings.audio = keptAudioSeconds > 0 ? platform::HeadlessAudio::Pulled : platform::HeadlessAudio::None;
    if (keptAudioSeconds > 0)
        settings.keptAudioFrames = static_cast<size_t>(keptAudioSeconds) * 44100;
    return settings;
}

inline SDL_Event MouseMotion(int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event MouseButton(bool down, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event Key(bool down, SDL_Keycode sym)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

inline SDL_Event Text(const char* utf8)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

inline SDL_Event WindowEvent(uint8_t which)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

// The first widget under root (root included) that the test accepts, depth
// first in the tree's order.
inline Korvo::Widget* FindWidget(Korvo::WidgetContainer* root, const std::function<bool(Korvo::Widget*)>& accept)
{
    if (root == nullptr)
        return nullptr;
    if (auto* widget = dynamic_cast<Korvo::Widget*>(root); widget != nullptr && accept(widget))
        return widget;
    for (Korvo::Widget* child : root->mWidgets)
        if (Korvo::Widget* found = FindWidget(child, accept))
            return found;
    return nullptr;
}

// A visible, enabled button of that id inside the container.
inline Korvo::Widget* ButtonById(Korvo::WidgetContainer* root, int id)
{
    return FindWidget(root, [id](Korvo::Widget* w) {
        auto* button = dynamic_cast<Korvo::ButtonWidget*>(w);
        return button != nullptr && button->mId == id && w->mVisible && !w->mDisabled;
    });
}

// The game with each update and each draw timed. Once
// the game has started up, only one frame in drawEvery is drawn: the others
// go by as drawn frames go (the loop's pacing is the same, the widgets stay
// dirty for the next frame drawn), so the run spends its time on the game
// rather than on pictures nobody looks at.
class CampaignApp : public TestGameApp {
public:
    explicit CampaignApp(const std::string& folder) : TestGameApp(folder) {}
    // A thread held at the gate is let go before the game goes.
    ~CampaignApp() override
    {
        OpenLoadingGate();
        LetLateMusicGo();
    }
    // The loading thread runs on the machine's time, the loop on the virtual
    // clock: how far it got by a frame of the title (its bar, "Loading" or
    // "Continue", the menu already fading in) would follow the machine's
    // pace. So, once it has the title's groups, it waits before the groups
    // counted on the bar until the run lets it go.
    void LoadCountedGroups() override
    {
        {
            std::unique_lock<std::mutex> lock(mLoadingGateMutex);
            mLoadingGateChanged.wait(lock, [this] { return mLoadingGateOpen; });
        }
        TestGameApp::LoadCountedGroups();
    }
    // The thread that keeps the board's tracks behind the menu runs on the
    // machine's time as well: a run may hold it before its first track, as a
    // machine too busy to give it a turn would, until the program ends.
    void HoldLateMusic()
    {
        const std::lock_guard<std::mutex> lock(mLoadingGateMutex);
        mLateMusicHeld = true;
    }
    void KeepLateMusicTracks() override
    {
        {
            std::unique_lock<std::mutex> lock(mLoadingGateMutex);
            mLoadingGateChanged.wait(lock, [this] { return !mLateMusicHeld; });
        }
        TestGameApp::KeepLateMusicTracks();
    }
    void ShutdownHook() override
    {
        LetLateMusicGo();
        TestGameApp::ShutdownHook();
    }
    void LetLateMusicGo()
    {
        {
            const std::lock_guard<std::mutex> lock(mLoadingGateMutex);
            mLateMusicHeld = false;
        }
        mLoadingGateChanged.notify_all();
    }
    void OpenLoadingGate()
    {
        {
            const std::lock_guard<std::mutex> lock(mLoadingGateMutex);
            mLoadingGateOpen = true;
        }
        mLoadingGateChanged.notify_all();
    }
    void UpdateFrames() override
    {
        const double start = Now();
        TestGameApp::UpdateFrames();
        mHeaviestUpdate = std::max(mHeaviestUpdate, Since(start));
        if (mIsLoading && mIsLoading()) {
            mLoadingSinceDraw = true;
            mLoadingThisFrame = true;
        }
    }
    bool DrawDirtyStuff() override
    {
        const bool drawn = DrawOrSkip();
        // The frame, drawn or skipped, ends here: the files counted so far
        // are its own or those of frames before.
        mFrameEnds.push_back({platform::FilesOpenedForReading(), mLoadingThisFrame});
        mLoadingThisFrame = false;
        return drawn;
    }
    bool DrawOrSkip()
    {
        if (mDrawEvery > 1 && ++mFrame % mDrawEvery != 0) {
            const uint32_t now = platform::TickCountMs();
            mLastDrawWasEmpty = false;
            mHasPendingDraw = false;
            mLastDrawTick = now;
            mNextDrawTick = now;
            UpdateFTimeAcc();
            return true;
        }
        const double start = Now();
        const bool drawn = TestGameApp::DrawDirtyStuff();
        if (drawn) {
            if (mOnFrame)
                mOnFrame(mHeaviestUpdate, Since(start), mLoadingSinceDraw);
            mHeaviestUpdate = 0.0;
            mLoadingSinceDraw = false;
        }
        return drawn;
    }
    // The processing time is the main thread's own time on the processor:
    // what other programs of the machine take meanwhile is not the game's.
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
    }
    static double Since(double start) { return Now() - start; }

    // Frames ended and not yet told: the count of files read when each
    // ended, and whether any of its updates loaded.
    struct FrameEnd {
        uint64_t files = 0;
        bool loading = false;
    };
    std::vector<FrameEnd> mFrameEnds;

    // Told of each frame drawn: the heaviest update since the last frame
    // drawn, the draw, and whether any of those updates loaded a screen or
    // a level (mIsLoading said so after it).
    std::function<void(double, double, bool)> mOnFrame;
    std::function<bool()> mIsLoading;
    bool mLoadingThisFrame = false;
    int mDrawEvery = 1;
    int mFrame = 0;
    double mHeaviestUpdate = 0.0;
    bool mLoadingSinceDraw = false;

private:
    std::mutex mLoadingGateMutex;
    std::condition_variable mLoadingGateChanged;
    bool mLoadingGateOpen = false;
    bool mLateMusicHeld = false;
};

class Campaign {
public:
    explicit Campaign(std::string player, int keptAudioSeconds = 0, Road road = DefaultRoad())
        : mPlayer(std::move(player)), mRoad(road), mEnv(CampaignHost(keptAudioSeconds, road)),
          mListening(keptAudioSeconds > 0)
    {
    }
    // The report is written however far the run got.
    ~Campaign()
    {
        if (mApp != nullptr)
            Quit();
        Report();
        ReportFaults();
    }

    // --- The program's life ------------------------------------------------------------
    // Starts the program: the logos (a click skips them), the title while
    // the game loads, then the main menu.
    void Start()
    {
        mStartedUp = false;
        mApp = std::make_unique<CampaignApp>(KORVO_PROGRAM_DIR);
        mApp->mOnFrame = [this](double update, double draw, bool loading) { CountFrame(update, draw, loading); };
        mApp->mIsLoading = [this] { return Loading(); };
        if (mOnNewApp)
            mOnNewApp(*this);
        mQuitting = false;
        mApp->Init();
        mEnv.mHost.QueueSdlEvent(WindowEvent(SDL_WINDOWEVENT_ENTER));
        Step();
        ASSERT_EQ(Screen(), "logos");
        if (mOnLogos)
            mOnLogos(*this);
        ClickAt(GameApp::kScreenWidth / 2, GameApp::kScreenHeight / 2);
        // The loading thread runs on the machine's time: held before the
        // bar's groups while the title is looked at (the same frame on every run), then
        // waited for at once rather than spun through on the virtual clock.
        // The wait is the machine's own: the game's (a sleep of 20 ms at a
        // time) would move the virtual clock on by as much as the machine
        // took to load, days of play and past the clock's wrap on a slow
        // run, so that what follows the title would follow the machine.
        ASSERT_TRUE(RunUntil([&] { return Screen() == "title"; }, 20000)) << Screen();
        if (mOnTitle)
            mOnTitle(*this);
        mApp->OpenLoadingGate();
        const uint32_t beforeLoading = platform::TickCountMs();
        while (!mApp->mLoadingThreadCompleted.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(platform::TickCountMs(), beforeLoading) << "the wait for loading moved the virtual clock";
        ASSERT_TRUE(RunUntil([&] { return Screen() == "menu"; }, 20000)) << Screen();
        // The adapter chose the road, unless the run stored a choice of its
        // own before the start.
        if (!mOnNewApp) {
            EXPECT_EQ(mApp->Is3DAccelerated(), mRoad == Road::ThreeD) << "the start took the other road";
        }
        // The menu's first frame still belongs to the start.
        NextFrame();
        mStartedUp = true;
        mApp->mFrameEnds.clear();
        mStepFiles = {};
        mApp->mDrawEvery = mDrawEveryOnceStarted;
        Note("menu");
        // How far the loading thread got while the loop spun varies from run
        // to run; from the menu on, every random draw of the game follows
        // the seed.
        std::srand(kSeed);
        platform::CSRand(kSeed);
    }

    // Ends the program through the window's close box, in order.
    void Quit()
    {
        // The program ends from here on: not play.
        mQuitting = true;
        // A start cut short on the title leaves the loading thread held.
        mApp->OpenLoadingGate();
        mEnv.mHost.QueueSdlEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
        // Also after a failed check: the program ends in order before it goes.
        const uint32_t end = platform::TickCountMs() + 5000;
        while (!mApp->mShutdown.load() && int32_t(platform::TickCountMs() - end) < 0)
            Step();
        if (!mApp->mShutdown.load())
            mApp->Shutdown();
        mApp.reset();
        savefiles::Finish();
        // Only a worker stuck for seconds of the machine's time is given up:
        // from then on the sound it made no longer followed the clock.
        if (mListening) {
            EXPECT_EQ(platform::SettlesGivenUp(), mSettlesGivenUpBefore)
                << "the clock gave up waiting for the sound library's worker (see the debug output)";
        }
    }

    // --- The loop ----------------------------------------------------------------------------
    // One step of the program's loop. A step that neither sleeps nor waits
    // spins, as on a machine whose clock moves meanwhile: after a few such
    // steps time moves by 1 ms.
    void Step()
    {
        const uint32_t before = platform::TickCountMs();
        const uint64_t files = platform::FilesOpenedForReading();
        mApp->UpdateAppStep(nullptr);
        TellFramesFiles(files);
        Listen();
        // The sound library's worker keeps pace with the clock: a move
        // returns once the worker has done what the move woke it for (a
        // stream's segment refilled, the next track started), so what a
        // player hears lands at its time of play however loaded the machine
        // (the virtual clock's paced workers, platform/system/Sync.h).
        if (platform::TickCountMs() == before && ++mStill >= 8) {
            mEnv.mClock.AdvanceMs(1);
            mStill = 0;
        }
    }
    // Steps until the next frame is drawn (or a generous count of steps).
    void NextFrame()
    {
        const size_t presents = mEnv.mHost.PresentCount();
        for (int i = 0; i < 400 && mEnv.mHost.PresentCount() == presents; ++i)
            Step();
    }

    // Whether the update just made loaded something: a screen switch began
    // or reached its midpoint (the screen shown is made ready and joins
    // behind the black overlay; the frames of the overlay fading over it
    // are the screen's own, held to the goal), a level
    // started on the board (after the tally, or replayed), which loads its
    // layout and pictures in one update, or a hidden-object room made
    // behind the board's black cover.
    bool Loading()
    {
        ScreenSwitch* screens = mApp->Screens();
        bool loading = false;
        if (screens != nullptr) {
            const bool running = screens->IsSwitching();
            const BaseDialogWidget* shown = screens->NewScreen();
            const bool joined = shown != nullptr && shown->mVisible && shown->mParent != nullptr;
            loading = running && (!mSwitchRunning || shown != mSwitchScreen || (joined && !mSwitchScreenJoined));
            mSwitchRunning = running;
            mSwitchScreen = shown;
            mSwitchScreenJoined = joined;
        }
        if (auto* board = dynamic_cast<BoardWidjet_t*>(mApp->Screen<ScreenRole::Board>())) {
            const LevelKey level{board->Level().PlayedLevel(), board->Level().StageIndex(), board->Level().LevelPosition(), board->Level().GameType()};
            loading = loading || !(level == mLevel);
            mLevel = level;
            // The same level started again (lost and replayed) shows its
            // name first, as every start does.
            loading = loading || (board->GetBoardState() == BoardWidjet_t::kLevelName && mBoardState != BoardWidjet_t::kLevelName);
            // A hidden-object room is made once the black cover is down,
            // any other mini-game in the update that begins it.
            loading = loading || (mBoardState == BoardWidjet_t::kMiniGameCovering && board->GetBoardState() != mBoardState);
            loading = loading || (board->GetBoardState() == BoardWidjet_t::kMiniGame && mBoardState != BoardWidjet_t::kMiniGame);
            mBoardState = board->GetBoardState();
        }
        // A new page of the closing story shows its pictures for the first
        // time.
        const GameOverWidget* ending = mApp->Screen<ScreenRole::GameOver>();
        if (ending != nullptr && ending->Popup() != nullptr) {
            const int page = ending->Popup()->GetCurrentPage();
            loading = loading || page != mStoryPage;
            mStoryPage = page;
        }
        return loading;
    }

    // A frame's processing: the heaviest update since the frame before and
    // the draw. Frames that loaded are counted apart, and the fault limit is
    // not theirs.
    void CountFrame(double update, double draw, bool loading)
    {
        LookForMissingPictures();
        const std::string screen = CountedScreen();
        const std::string key = screen + (loading ? "(loading)" : "");
        // A mini-game hosted on the board is drawn in areas as the board is.
        const bool drawnInAreas = screen == "board" || screen.rfind("mini-game", 0) == 0;
        if (mCheckBoardFrames && drawnInAreas && !loading && mStartedUp && !mQuitting &&
            !mApp->Screens()->IsSwitching() && ++mBoardFramesDrawn % kWholeCheckEvery == 0)
            CheckBoardFrameIsWhole(screen);
        FrameStats& stats = mStats[key];
        const double ms = update + draw;
        ++stats.frames;
        stats.totalMs += ms;
        stats.frameMs.push_back(ms);
        stats.heaviestMs = std::max(stats.heaviestMs, ms);
        stats.heaviestUpdateMs = std::max(stats.heaviestUpdateMs, update);
        stats.heaviestDrawMs = std::max(stats.heaviestDrawMs, draw);
        if (ms > kFrameReportMs && mStartedUp && !loading) {
            std::string what = std::to_string(ms) + " ms (update " + std::to_string(update) + ", draw " +
                               std::to_string(draw) + ")";
            if (screen == "board") {
                BoardWidjet_t& board = Board();
                what += ", board state " + std::to_string(board.GetBoardState()) + ", " +
                        board.CurrentLayout()->mLayoutName + " with " +
                        std::to_string(board.CurrentLayout()->CountActive()) + " tiles";
            }
            stats.overLimit.push_back(what);
        }
    }

    // The pixels where the frame on screen differs from the same frame
    // drawn whole (which then stands on screen for the next); none when
    // there was no frame or the redraw showed none. A screen drawn only where its picture changes must
    // show the frame a whole redraw gives, or something that moves on it
    // was left out.
    std::optional<size_t> DifferenceFromWholeRedraw()
    {
        const size_t presents = mEnv.mHost.PresentCount();
        const platform::HeadlessFrame shown = mEnv.mHost.LastFrame();
        mApp->mWidgetManager->MarkAllDirty();
        mApp->TestGameApp::DrawDirtyStuff();
        if (mEnv.mHost.PresentCount() == presents || shown.pixels.empty())
            return std::nullopt;
        const platform::HeadlessFrame whole = mEnv.mHost.LastFrame();
        if (whole.pixels.size() != shown.pixels.size())
            return whole.pixels.size() + shown.pixels.size();
        // Almost every frame is equal to its redraw byte for byte: one
        // comparison of the memory says so at the library's speed (the test
        // code is built unoptimised, and under the sanitizers a loop over
        // the pixels would check each access); only a frame that differs is
        // gone through pixel by pixel.
        size_t differ = 0;
        const uint32_t* wholePixels = whole.pixels.data();
        const uint32_t* shownPixels = shown.pixels.data();
        const size_t count = whole.pixels.size();
        if (std::memcmp(wholePixels, shownPixels, count * sizeof(uint32_t)) != 0)
            for (size_t i = 0; i < count; ++i)
                differ += (wholePixels[i] & 0xFFFFFFu) != (shownPixels[i] & 0xFFFFFFu);
        return differ;
    }

    // Frames drawn as the game draws them, each compared with its whole
    // redraw (the first three that differ told); the frames that differed.
    int StaleFrames(const std::string& moment, int frames)
    {
        int stale = 0;
        for (int frame = 0; frame < frames; ++frame) {
            NextFrame();
            const std::optional<size_t> differ = DifferenceFromWholeRedraw();
            if (!differ.has_value() && stale++ < 3)
                ADD_FAILURE() << moment << ": frame " << frame << " has no whole redraw to compare with";
            else if (differ.value_or(0) != 0 && stale++ < 3)
                ADD_FAILURE() << moment << ": frame " << frame << " differs from its whole redraw in " << *differ
                              << " pixels";
        }
        return stale;
    }

    // The board (and a mini-game on it) is drawn only where its picture
    // changes: its frame on screen is compared with a whole redraw (timed
    // apart from the frame).
    void CheckBoardFrameIsWhole(const std::string& screen)
    {
        const std::optional<size_t> differ = DifferenceFromWholeRedraw();
        if (!differ.has_value())
            return;
        ++mWholeChecks;
        if (*differ != 0 && mStaleFrames++ < 5) {
            BoardWidjet_t& board = Board();
            ADD_FAILURE() << "the " << screen << " frame on screen differs from a whole redraw in " << *differ
                          << " pixels (board state " << board.GetBoardState() << ", still " << !board.Moving()
                          << ", switching " << mApp->Screens()->IsSwitching() << ")";
        }
    }

    // Hands the files the game read in one step of the loop (from the count
    // files on) to the frames that ended in it; what was read after the last
    // of them waits for the next frame. Files the test itself reads between
    // steps are no frame's.
    void TellFramesFiles(uint64_t files)
    {
        const uint64_t now = platform::FilesOpenedForReading();
        const std::vector<std::string> names = platform::RecentFilesOpenedForReading(static_cast<size_t>(now - files));
        const uint64_t firstNamed = now - names.size(); // the count before names[0]
        auto gather = [&](uint64_t from, uint64_t to) {
            for (uint64_t n = std::max(from, firstNamed); n < to; ++n)
                mStepFiles.names.push_back(names[static_cast<size_t>(n - firstNamed)]);
            mStepFiles.count += to - from;
        };
        uint64_t at = files;
        for (const CampaignApp::FrameEnd& end : mApp->mFrameEnds) {
            gather(at, end.files);
            at = end.files;
            CountFrameFiles(mStepFiles.names, mStepFiles.count, end.loading);
            mStepFiles = {};
        }
        mApp->mFrameEnds.clear();
        gather(at, now);
    }

    // A frame of play (after the start-up, before the program is closed,
    // not loading) that read a file: a hitch the player sees. Told by where
    // it happened and which files.
    void CountFrameFiles(const std::vector<std::string>& names, uint64_t count, bool loading)
    {
        if (count == 0 || !mStartedUp || mQuitting || loading)
            return;
        std::vector<std::string> read;
        for (const std::string& name : names)
            if (read.size() < 6 && std::find(read.begin(), read.end(), name) == read.end())
                read.push_back(name);
        if (count > names.size())
            read.push_back(std::to_string(count - names.size()) + " more files");
        mMidPlayReadFrames += 1;
        if (mMidPlayReads.size() >= kMidPlayReadsKept)
            return;
        std::string where = FrameScreen();
        if (where == "board") {
            BoardWidjet_t& board = Board();
            where += " state " + std::to_string(board.GetBoardState());
            if (board.GetBoardState() >= BoardWidjet_t::kMiniGame && board.GetBoardState() <= BoardWidjet_t::kMiniGameUncovering)
                where += " (mini-game " + std::to_string(board.HostedGame().Id()) + ")";
            else if (board.CurrentLayout() != nullptr)
                where += " (" + board.CurrentLayout()->mLayoutName + ")";
        }
        where += ": " + std::to_string(count) + " file(s):";
        for (const std::string& name : read)
            where += " \"" + name + "\"";
        mMidPlayReads.push_back(where);
    }

    // Runs the loop until done() holds or the virtual clock has moved ms.
    bool RunUntil(const std::function<bool()>& done, uint32_t ms)
    {
        const uint32_t end = platform::TickCountMs() + ms;
        while (!done()) {
            if (int32_t(platform::TickCountMs() - end) >= 0 || ::testing::Test::HasFatalFailure())
                return false;
            Step();
        }
        return true;
    }
    void RunFor(uint32_t ms)
    {
        RunUntil([] { return false; }, ms);
    }

    // --- What shows ---------------------------------------------------------------------
    // The current screen: the one the switch showed last, once its
    // transition is over ("switching" meanwhile).
    std::string Screen() const
    {
        if (mApp == nullptr)
            return "none";
        if (LogosShown())
            return "logos";
        ScreenSwitch* screens = mApp->Screens();
        if (screens != nullptr && screens->IsSwitching())
            return "switching";
        return NameOf(screens != nullptr ? screens->NewScreen() : nullptr);
    }
    // The name a frame's figures go under: the screen, or the hosted
    // mini-game, which draws over the board and whose frames are its own.
    std::string CountedScreen()
    {
        std::string screen = !mStartedUp ? "start-up" : FrameScreen();
        if (screen == "board" && Board().HostingMiniGame())
            screen = "mini-game " + std::to_string(Board().HostedGame().Id());
        return screen;
    }
    // The screen a frame is counted for: the one shown or being switched to.
    std::string FrameScreen() const
    {
        ScreenSwitch* screens = mApp->Screens();
        if (LogosShown())
            return "logos";
        return NameOf(screens != nullptr ? screens->NewScreen() : nullptr);
    }
    bool LogosShown() const
    {
        const LogosScreen* logos = mApp->Screen<ScreenRole::Logos>();
        return logos != nullptr && logos->mParent != nullptr;
    }
    std::string NameOf(const BaseDialogWidget* screen) const
    {
        if (screen == nullptr) {
            const TitleScreen* title = mApp->Screen<ScreenRole::Title>();
            return title != nullptr && title->mParent != nullptr ? "title" : "none";
        }
        const std::pair<ScreenRole, const char*> names[] = {
            {ScreenRole::MainMenu, "menu"},      {ScreenRole::Map, "map"},         {ScreenRole::Board, "board"},
            {ScreenRole::SimpleList, "list"},    {ScreenRole::Comix, "comic"},     {ScreenRole::GameOver, "gameover"},
            {ScreenRole::HighScores, "scores"},  {ScreenRole::Clothes, "clothes"}, {ScreenRole::History, "history"},
        };
        for (const auto& [role, name] : names)
            if (mApp->Screens()->GetScreen(role) == screen)
                return name;
        return "title";
    }
    BoardWidjet_t& Board() const { return *dynamic_cast<BoardWidjet_t*>(mApp->Screen<ScreenRole::Board>()); }
    Korvo::Dialog* Dialog(int id) const { return mApp->GetDialog(id); }
    // A pop-up that has flown in and takes clicks.
    FlyWidget_t* ShownPopup(int id) const
    {
        auto* popup = dynamic_cast<FlyWidget_t*>(Dialog(id));
        return popup != nullptr && popup->mState == FlyWidget_t::kShown ? popup : nullptr;
    }

    // Remembers a screen reached, once each time it changes.
    void Note(const std::string& screen)
    {
        if (mReached.empty() || mReached.back() != screen)
            mReached.push_back(screen);
    }

    // --- Input -----------------------------------------------------------------------------
    void MoveTo(int x, int y)
    {
        mEnv.mHost.SetPointer(x, y, true);
        mEnv.mHost.QueueSdlEvent(MouseMotion(x, y));
        NextFrame();
    }
    // The pointer moves there; the loop takes the move at its next step (a
    // hand that follows something moving, step by step).
    void PointAt(int x, int y)
    {
        mEnv.mHost.SetPointer(x, y, true);
        mEnv.mHost.QueueSdlEvent(MouseMotion(x, y));
    }
    // The widget that hears the pointer at (x, y): what the framework
    // sends a move or a click there to (a button or pop-up over the screen
    // takes it from the screen). Null over nothing that takes the pointer.
    Korvo::Widget* WidgetAt(int x, int y) const
    {
        int localX = 0, localY = 0;
        return mApp->mWidgetManager->GetWidgetAt(x, y, &localX, &localY);
    }
    // The pointer moves there, the left button goes down and up: all in
    // the messages of one frame, as a quick player's click.
    void ClickAt(int x, int y)
    {
        mEnv.mHost.SetPointer(x, y, true);
        mEnv.mHost.QueueSdlEvent(MouseMotion(x, y));
        mEnv.mHost.QueueSdlEvent(MouseButton(true, x, y));
        mEnv.mHost.QueueSdlEvent(MouseButton(false, x, y));
        NextFrame();
    }
    // Points at the middle of the widget and clicks it.
    void Click(Korvo::Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        const Korvo::Point at = widget->GetAbsPos();
        ClickAt(at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2);
    }
    // Waits for the button of that id inside the container, then clicks it.
    void ClickButton(const std::function<Korvo::WidgetContainer*()>& container, int id, const std::string& what)
    {
        Korvo::Widget* button = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (button = ButtonById(container(), id)) != nullptr; }, 20000))
            << what << " never showed; on " << Screen();
        Click(button);
    }
    void PressKey(SDL_Keycode key)
    {
        mEnv.mHost.QueueSdlEvent(Key(true, key));
        mEnv.mHost.QueueSdlEvent(Key(false, key));
        NextFrame();
    }
    void Type(const char* text)
    {
        mEnv.mHost.QueueSdlEvent(Text(text));
        NextFrame();
    }
    // The next frame, drawn whatever the pace: the picture the player gets.
    platform::HeadlessFrame DrawnFrame()
    {
        const int every = mApp->mDrawEvery;
        mApp->mDrawEvery = 1;
        NextFrame();
        mApp->mDrawEvery = every;
        return mEnv.mHost.LastFrame();
    }
    // Runs the loop with one frame in `every` drawn, while nothing is
    // looked at closely (a player waits, or listens).
    bool RunSparselyUntil(const std::function<bool()>& done, uint32_t ms, int every)
    {
        const int was = mApp->mDrawEvery;
        mApp->mDrawEvery = std::max(every, was);
        // Asked once a millisecond of the clock: a wait spins through many
        // steps for each.
        uint32_t askedAt = platform::TickCountMs() - 1;
        const bool reached = RunUntil(
            [&] {
                const uint32_t now = platform::TickCountMs();
                if (now == askedAt)
                    return false;
                askedAt = now;
                return done();
            },
            ms);
        mApp->mDrawEvery = was;
        return reached;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }

    // --- The saves, read back from the disk ---------------------------------------------
    std::string SavesFolder() const { return mEnv.mData + "/Orvane/Tessaline Mahjong/"; }
    // The player's file as it stands on the disk.
    UserProfile SavedPlayer() const
    {
        savefiles::Flush();
        UserProfile player;
        Korvo::Buffer buffer;
        const std::u16string name(mPlayer.begin(), mPlayer.end());
        EXPECT_TRUE(savefiles::Read(SavesFolder() + playerfiles::FileName(name), buffer)) << "no player file";
        player.Read(buffer);
        return player;
    }
    const ProgressRecord& SavedProgress(int mode)
    {
        mSaved = SavedPlayer();
        return mSaved.progress[static_cast<size_t>(mode)];
    }
    std::vector<ScoreEntry> SavedScores() const
    {
        savefiles::Flush();
        ScoreTable table;
        table.Load(SavesFolder() + "scoretable.dat");
        std::vector<ScoreEntry> rows;
        for (int i = 0; i < table.GetRowCount(); ++i)
            if (const ScoreEntry* row = table.GetRow(i))
                rows.push_back(*row);
        return rows;
    }

    // --- What reaches the player ------------------------------------------------------------
    // Where the game is, for a fault's message: the screen, and on the
    // board the level, its state and the hosted mini-game.
    std::string Where() const
    {
        std::string where = FrameScreen();
        if (where == "board") {
            BoardWidjet_t& board = Board();
            where += " (stage " + std::to_string(board.Level().StageIndex() + 1) + " level " +
                     std::to_string(board.Level().LevelPosition() + 1);
            if (board.CurrentLayout() != nullptr)
                where += ", " + board.CurrentLayout()->mLayoutName;
            where += ", state " + std::to_string(board.GetBoardState());
            if (board.HostingMiniGame())
                where += ", mini-game " + std::to_string(board.HostedGame().Id());
            where += ")";
        }
        return where;
    }
    // The frame last presented, by its number.
    std::string FrameName() const
    {
        return "frame " + std::to_string(mEnv.mHost.PresentCount());
    }
    // Writes the frame last presented as a PNG picture; its path.
    std::string WriteFrame(const std::string& name) const
    {
        const platform::HeadlessFrame frame = mEnv.mHost.LastFrame();
        if (frame.width == 0)
            return "(no frame drawn yet)";
        return WriteFrame(name, frame);
    }
    static std::string WriteFrame(const std::string& name, const platform::HeadlessFrame& frame)
    {
        const std::filesystem::path folder = kStartFolder / kFaultFramesFolder;
        std::string file;
        for (char ch : name)
            file += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '-';
        const std::string path = (folder / (file + ".png")).string();
        return WritePicture(path, frame) ? path : "(" + path + " could not be written)";
    }
    // Writes a frame as an opaque PNG picture, its folder made; false when
    // it cannot be written.
    static bool WritePicture(const std::filesystem::path& path, const platform::HeadlessFrame& frame)
    {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        Korvo::ImageLib::Image image;
        image.mWidth = frame.width;
        image.mHeight = frame.height;
        image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * frame.pixels.size()));
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            image.mBits[i] = 0xFF000000u | frame.pixels[i];
        return Korvo::ImageLib::WritePNGImage(path.string(), image);
    }
    // A fault the player would meet: a test failure the first time its key
    // is met, counted after that (the report tells the counts). With a
    // picture, the frame last presented is written and named.
    void Fault(const std::string& key, const std::string& message, bool picture)
    {
        if (mFaults[key]++ > 0 || !mFaultsFail)
            return;
        std::string told = message;
        if (picture)
            told += "; the frame is " + WriteFrame(key);
        ADD_FAILURE() << told;
        std::printf("Campaign fault: %s\n", told.c_str());
    }
    // After each frame drawn: any drawable that had no picture to draw
    // (a jewel, a flying tile, a shade, a glow...).
    void LookForMissingPictures()
    {
        if (effects::DrawnWithoutPictureCount() == mMissingPictures)
            return;
        mMissingPictures = effects::DrawnWithoutPictureCount();
        // The start (the logos' first frame comes before their picture) is
        // not play: what it drew is taken as seen.
        if (!mStartedUp) {
            mMissingByWhat = effects::DrawnWithoutPicture();
            return;
        }
        for (const auto& [what, count] : effects::DrawnWithoutPicture()) {
            uint64_t& seen = mMissingByWhat[what];
            if (count == seen)
                continue;
            seen = count;
            const std::string type = Readable(what);
            Fault("no picture " + type,
                  "on " + Where() + ", " + FrameName() + ": a " + type +
                      " was drawn without a picture (the player sees nothing there)",
                  true);
        }
    }
    // The screens that the game gives music: their music plays for as long
    // as they show (a hosted mini-game's own, or the board's playlist).
    bool ScreenHasMusic() const
    {
        const std::string screen = Screen();
        if (screen == "board") {
            const int state = Board().GetBoardState();
            // Idle, the game over, the way back to the map: the music ends.
            return state != BoardWidjet_t::kIdle && state != BoardWidjet_t::kGameFinished &&
                   state != BoardWidjet_t::kBackToMap;
        }
        return screen == "menu" || screen == "map" || screen == "list" || screen == "scores" || screen == "clothes" ||
               screen == "gameover";
    }
    // Once a window of game time: how loud the mixer's output was. A screen
    // with music that stays silent past the allowed stretch is a fault.
    void Listen()
    {
        if (!mListening)
            return;
        const uint32_t now = platform::TickCountMs();
        if (int32_t(now - mListenedAt) < int32_t(kListenWindowMs))
            return;
        mListenedAt = now;
        // The frames mixed since the last window (the host keeps the newest;
        // they are read, not taken, for a test may read them too).
        const uint64_t mixed = mEnv.mHost.AudioFramesMixed();
        const size_t fresh = static_cast<size_t>(std::min<uint64_t>(mixed - mFramesHeard, 1u << 20));
        mFramesHeard = mixed;
        if (!mStartedUp || mQuitting || !ScreenHasMusic()) {
            mSilentScreen.clear();
            return;
        }
        // Only the frames since the last window are copied, not the whole
        // output kept.
        const std::vector<int16_t> out = mEnv.mHost.AudioOutput(fresh);
        // Every eighth frame of the left channel tells the level well
        // enough, at an eighth of the cost.
        double sum = 0.0;
        size_t samples = 0;
        for (size_t i = 0; i < out.size(); i += 16, ++samples)
            sum += double(out[i]) * double(out[i]);
        const double rms = samples == 0 ? 0.0 : std::sqrt(sum / double(samples));
        const std::string screen = Screen();
        if (screen != mSilentScreen) {
            mSilentScreen = screen;
            mSilentSince = now - kListenWindowMs;
            mSilenceTold = false;
        }
        if (rms >= kSilenceRms) {
            mSilentSince = now;
            mSilenceTold = false;
            return;
        }
        if (now - mSilentSince <= kSilenceAllowedMs || mSilenceTold)
            return;
        // Told once a silent stretch.
        mSilenceTold = true;
        Fault("silent " + screen,
              "on " + Where() + ", " + FrameName() + ": the music stopped; silent (RMS " +
                  std::to_string(int(rms)) + ") for over " + std::to_string(kSilenceAllowedMs / 1000) +
                  " s (the screen has music for as long as it shows)",
              false);
    }
    // Every fault met, by its key, with how often.
    void ReportFaults() const
    {
        for (const auto& [key, count] : mFaults)
            std::printf("Campaign fault: %s, %d time(s)\n", key.c_str(), count);
        std::fflush(stdout);
    }

    // --- The report -------------------------------------------------------------------------
    // "Campaign: screens ..." and one line per screen with its heaviest frame.
    void Report() const
    {
        std::string line = "Campaign: screens reached:";
        for (const std::string& screen : mReached)
            line += " " + screen;
        std::printf("%s\n", line.c_str());
        if (mListening)
            std::printf("Campaign: the clock gave up waiting for the sound worker %d times\n",
                        platform::SettlesGivenUp() - mSettlesGivenUpBefore);
        if (mCheckBoardFrames)
            std::printf("Campaign: %d board frames checked against a whole redraw, %d differed\n", mWholeChecks,
                        mStaleFrames);
        for (const auto& [screen, stats] : mStats)
            std::printf("Campaign: heaviest frame %-16s %7.2f ms (update %6.2f, draw %6.2f) of %5d frames, %6.0f ms "
                        "in all\n",
                        screen.c_str(), stats.heaviestMs, stats.heaviestUpdateMs, stats.heaviestDrawMs, stats.frames,
                        stats.totalMs);
        std::fflush(stdout);
    }
    // The frames past the report limit, after the start-up: the first few
    // told one by one, then a count for each screen.
    void ReportHeavyFrames() const
    {
        int told = 0;
        for (const auto& [screen, stats] : mStats) {
            for (const std::string& what : stats.overLimit) {
                if (told++ < kHeavyFramesTold)
                    std::printf("Campaign: a frame of %s took %s\n", screen.c_str(), what.c_str());
            }
            if (!stats.overLimit.empty())
                std::printf("Campaign: %zu of %d frames of %s took over %.0f ms\n", stats.overLimit.size(), stats.frames,
                            screen.c_str(), kFrameReportMs);
        }
        std::fflush(stdout);
    }
    // No frame of play read a file: pictures, layouts, sounds and texts are
    // all read when their screen, level, mini-game or story page starts.
    void ExpectNoFileReadInPlay() const
    {
        std::string list;
        for (const std::string& read : mMidPlayReads)
            list += "\n  " + read;
        EXPECT_EQ(mMidPlayReadFrames, 0) << "frames of play that read a file (the first " << mMidPlayReads.size()
                                         << "):" << list;
    }

    std::string mPlayer;
    // The road the adapter leads a first start to.
    const Road mRoad;
    // Whether a fault the player would meet fails the test (a run that
    // only gathers frames of a route counts them and goes on).
    bool mFaultsFail = true;
    // The bench draws every frame, as the real game does.
    int mDrawEveryOnceStarted = kDrawEvery;
    // Called with each new application, before its first frame (a bench
    // adds its own look at the frames here).
    std::function<void(Campaign&)> mOnNewApp;
    // Called while the first logo shows, before the click that skips them.
    std::function<void(Campaign&)> mOnLogos;
    // Called while the title shows and the game loads behind it.
    std::function<void(Campaign&)> mOnTitle;
    // Every few board frames drawn (not in play's own time) one is checked
    // against a whole redraw of the screen.
    bool mCheckBoardFrames = false;
    // The start (logos, title, loading) is over: its frames are counted as
    // the start-up's.
    bool StartedUp() const { return mStartedUp; }
    KorvoTest::AppEnvironment mEnv;
    // The host mixes the sound and the run listens to it (a screen with
    // music that stays silent is a fault).
    const bool mListening;
    std::unique_ptr<CampaignApp> mApp;
    std::map<std::string, FrameStats> mStats;
    std::vector<std::string> mReached;
    UserProfile mSaved;

private:
    int mStill = 0;
    struct LevelKey {
        const void* record = nullptr;
        int stage = -1;
        int position = -1;
        int type = -1;
        bool operator==(const LevelKey&) const = default;
    };
    LevelKey mLevel;
    int mBoardState = -1;
    int mStoryPage = -1;
    // Every so many board frames drawn, one is checked against a whole redraw.
    static constexpr int kWholeCheckEvery = 3;
    int mBoardFramesDrawn = 0;
    int mWholeChecks = 0;
    int mStaleFrames = 0;
    // The screen switch as the last update left it.
    bool mSwitchRunning = false;
    const BaseDialogWidget* mSwitchScreen = nullptr;
    bool mSwitchScreenJoined = false;
    bool mStartedUp = false;
    bool mQuitting = false;
    // What the current frame has read so far.
    struct StepFiles {
        std::vector<std::string> names;
        uint64_t count = 0;
    };
    StepFiles mStepFiles;
    static constexpr size_t kMidPlayReadsKept = 12;
    // Faults met, by key.
    std::map<std::string, int> mFaults;
    uint64_t mMissingPictures = effects::DrawnWithoutPictureCount();
    std::map<std::string, uint64_t> mMissingByWhat = effects::DrawnWithoutPicture();
    uint32_t mListenedAt = 0;
    const int mSettlesGivenUpBefore = platform::SettlesGivenUp();
    uint64_t mFramesHeard = 0;
    uint32_t mSilentSince = 0;
    std::string mSilentScreen;
    bool mSilenceTold = false;
    int mMidPlayReadFrames = 0;
    std::vector<std::string> mMidPlayReads; // the first few
};

} // namespace campaign
