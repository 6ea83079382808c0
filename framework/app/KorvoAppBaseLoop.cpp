// The main loop: window messages, the fixed-step clock, draws and sleeps.

#include "audio/MusicInterface.h"
#include "audio/SoundManager.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/host/Host.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Process.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cmath>

namespace Korvo {

namespace {

// Signed comparison of two ticks that may have wrapped.
bool TickReached(uint32_t now, uint32_t target)
{
    // The unsigned difference is read as signed: now 5 and target 0xFFFFFFF0 give 21, so the
    // target counts as reached although its number is larger. This holds while the two are less
    // than 2^31 ms apart, about 24 days.
    return int32_t(now - target) >= 0;
}

// Keeps the areas drawn since the last present as a short list, the areas
// that overlap or touch joined, so that the present copies each pixel once
// and only a few copies make the frame.
void AddPresentArea(std::vector<Rect>& areas, const Rect& area)
{
    // Area holds edges where Rect holds sizes: a Rect at x 10 and 20 wide becomes left 10, right
    // 30, and is turned back below. The known areas must fit this array, which holds as long as
    // the list is filled by this function alone.
    platform::FrameView::Area list[platform::FrameView::kMaxChangedRects];
    int count = 0;
    for (const Rect& known : areas)
        list[count++] = platform::FrameView::Area{known.mX, known.mY, known.mX + known.mWidth, known.mY + known.mHeight};
    platform::AddChangedArea(list, count,
                             platform::FrameView::Area{area.mX, area.mY, area.mX + area.mWidth, area.mY + area.mHeight});
    areas.clear();
    for (int i = 0; i < count; ++i)
        areas.emplace_back(list[i].left, list[i].top, list[i].right - list[i].left, list[i].bottom - list[i].top);
}

} // namespace

void KorvoAppBase::Start()
{
    if (mShutdown)
        return;

    // The raised priority lasts until loading is complete, when DoUpdateFrames sets it back to
    // Normal.
    if (!mCursorThreadRunning) {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
        StartCursorThread();
    }
    if (mAutoStartLoadingThread)
        StartLoadingThread();

    if (mHWnd != nullptr) {
        platform::ShowAppWindow(mHWnd, platform::sw::kShow);
        platform::SetAppWindowFocus(mHWnd);
    }
    // Asks for 1 ms timer resolution, without which the short sleeps of the loop could overrun by
    // several updates. Matched by EndTimerPeriod after the loop.
    platform::BeginTimerPeriod(1);

    mRunning = true;
    // One tick starts all the clocks, so the time spent on startup is not counted as time to catch
    // up with.
    uint32_t now = platform::TickCountMs();
    mRunStartTick = now;
    mLastTimeCheck = now;
    mLastUserInputTick = now;
    mLastTimerTime = now;

    DoMainLoop();
    // Outside any step the depth is back at 0, so no queued widget is held back for an outer step.
    ProcessSafeDeleteList();
    mRunning = false;

    // The loading thread has to be done before PreTerminate and the registry write run.
    WaitForLoadingThread();

    // Holds milliseconds; the division for the printed line makes them seconds.
    uint32_t seconds = platform::TickCountMs() - mRunStartTick;
    platform::OutputDebugText(StrFormat("Seconds       = %g\r\n", double(seconds) / 1000.0));
    platform::OutputDebugText(StrFormat("Sleep Count   = %d\r\n", mSleepCount));
    platform::OutputDebugText(StrFormat("Update Count  = %d\r\n", mUpdateCount));
    platform::OutputDebugText(StrFormat("Draw Count    = %d\r\n", mDrawCount));
    platform::OutputDebugText(StrFormat("Draw Time     = %d\r\n", mDrawTime));
    platform::OutputDebugText(StrFormat("Screen Blt    = %d\r\n", mScreenBltTime));
    if (mDrawTime + mScreenBltTime > 0)
        platform::OutputDebugText(
            StrFormat("Avg FPS       = %d\r\n", (mDrawCount * 1000) / (mDrawTime + mScreenBltTime)));

    platform::EndTimerPeriod(1);
    PreTerminate();
    WriteToRegistry();
}

void KorvoAppBase::DoMainLoop()
{
    while (!mShutdown) {
        // Setting mExitToTop makes UpdateAppStep return false, which unwinds nested loops down to
        // this one. Clearing it here lets the loop start afresh.
        mExitToTop = false;
        UpdateApp();
    }
}

bool KorvoAppBase::UpdateApp()
{
    bool updated = false;
    // One update takes several steps, because a step does just one part of the cycle. The loop
    // ends when a step has moved mUpdateCount, or with false when mExitToTop is set.
    for (;;) {
        if (!UpdateAppStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool KorvoAppBase::UpdateAppStep(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    if (mExitToTop)
        return false;

    // The cycle runs by state: 0 handles messages, 1 updates if one is due and otherwise draws or
    // sleeps, 2 completes the update, 3 ends the round. After an update the messages come first,
    // then state 1 decides again, so updates that are behind run before the next draw.
    if (mUpdateAppState == 3)
        mUpdateAppState = 0;
    // Counts the nesting of steps, as when a handler runs a loop of its own. ProcessSafeDeleteList
    // relies on it, so each increment needs the decrement below.
    ++mUpdateAppDepth;

    if (mUpdateAppState == 0) {
        platform::AppMessage message;
        while (!mShutdown && platform::PeekAppMessage(message)) {
            platform::TranslateAppMessage(message);
            platform::DispatchAppMessage(message);
        }
        ProcessDemo();
        // While this returns true the state stays 0, and the next step comes back to the messages
        // before any update.
        if (!ProcessDeferredMessages(true))
            mUpdateAppState = 1;
    } else if (mStepMode == 0) {
        // Process may also just draw or sleep, so a change of the count is what tells that an
        // update was made.
        int oldUpdateCount = mUpdateCount;
        Process(true);
        if (updated != nullptr && mUpdateCount != oldUpdateCount)
            *updated = true;
    } else if (mStepMode == 2) {
        // Held between single steps: one frame time is slept, then state 3 leads back to the
        // messages, so the window still responds.
        platform::SleepMs(uint32_t(mFrameTime));
        mUpdateAppState = 3;
    } else {
        // Set back to 2 first, so that one request gives exactly one update and one draw before
        // the loop holds again.
        mStepMode = 2;
        DoUpdateFrames();
        DoUpdateFramesF(1.0f);
        DrawDirtyStuff();
    }

    --mUpdateAppDepth;
    return true;
}

void KorvoAppBase::UpdateFTimeAcc()
{
    uint32_t now = platform::TickCountMs();
    if (mLastTimeCheck != 0) {
        int elapsed = int(now - mLastTimeCheck);
        // The cap limits the catching up after a stall: with 50 ms waiting and 500 ms elapsed the
        // account holds 200, which is 20 updates at a frame time of 10 ms. The unsigned
        // subtraction above stays right when the tick count wraps.
        mUpdateFTimeAcc = std::min(200.0, mUpdateFTimeAcc + elapsed);
        if (mNoCatchupCountdown > 0)
            mNoCatchupCountdown = std::max(0, mNoCatchupCountdown - elapsed);
    }
    mLastTimeCheck = now;
}

void KorvoAppBase::RestartFrameTiming()
{
    // Both have to be reset: the old check time would bring the gap back at the next
    // UpdateFTimeAcc, and the account may still hold time from before.
    mLastTimeCheck = platform::TickCountMs();
    mUpdateFTimeAcc = 0.0;
}

// Returns false only where it would have to sleep and allowSleep forbids it.
bool KorvoAppBase::Process(bool allowSleep)
{
    if (mYieldMainThread) {
        mYieldMainThread = false;
        Shutdown();
    }

    // True when the wait for the display's refresh inside the present sets the pace instead of the
    // clock. An empty draw presents nothing and so waits for nothing, which is why the clock takes
    // over after one.
    bool vsyncPaced = !mPlayingDemoBuffer && mVSyncUpdates && !mLastDrawWasEmpty && !mVSyncBroken &&
                      (!mIsWindowed || (mWaitForVSync && !mSoftVSyncWait));

    double updateTime;
    double updateFraction;
    if (mVSyncUpdates) {
        // At 60 Hz, a frame time of 10 ms and multiplier 1, an update is due every 16.67 ms and
        // stands for 1.667 fixed steps. The multiplier shortens the interval but leaves the
        // fraction alone.
        updateTime = 1000.0 / double(mSyncRefreshRate) / mUpdateMultiplier;
        updateFraction = 1000.0 / (double(mSyncRefreshRate) * double(mFrameTime));
    } else {
        updateTime = double(mFrameTime) / mUpdateMultiplier;
        updateFraction = 1.0;
    }

    if (mPlayingDemoBuffer) {
        bool fastForwarded = false;
        while (mUpdateCount < mFastForwardToUpdateNum || mFastForwardToMarker) {
            if (!fastForwarded && !mDemoMute && !mFastForwardStep) {
                mDemoMute = true;
                Mute(true);
            }
            fastForwarded = true;
            int oldUpdateCount = mUpdateCount;
            // The jump runs free of the clock; clearing the account here keeps its duration from
            // being caught up afterwards.
            mUpdateFTimeAcc = 0;
            mLastTimeCheck = platform::TickCountMs();
            // The events due are played here: the loop's message step does
            // not come round until the jump ends.
            ProcessDemo();
            if (DoUpdateFrames())
                CompleteUpdate(updateFraction, false);
            // DoUpdateFrames refused, for instance because loading has not reached the point the
            // recording has. Leaving avoids spinning here, and the next call resumes the jump.
            if (mUpdateCount == oldUpdateCount)
                return true;
            uint32_t now = platform::TickCountMs();
            // A jump shows one frame a second, enough to see it move; a single step is drawn at
            // once and ends this call.
            if (now - mLastBatchDrawTick >= 1000 || mFastForwardStep) {
                mFastForwardStep = false;
                mLastBatchDrawTick = now;
                DrawDirtyStuff();
                return true;
            }
        }
        if (mDemoMute) {
            mDemoMute = false;
            // Sounds started during the jump are stopped before the sound comes back, or they
            // would be heard all together.
            if (mSoundManager != nullptr)
                mSoundManager->StopAllSounds();
            Unmute(true);
        }
    }

    if (!mPaused && mUpdateMultiplier > 0) {
        uint32_t startTime = platform::TickCountMs();
        int slept = 0;
        // With vsync pacing the time is added after each present instead, in DrawDirtyStuff, so
        // that it includes the wait for the refresh.
        if (!vsyncPaced)
            UpdateFTimeAcc();

        bool drawOrSleep = false;
        if (mUpdateAppState == 1) {
            ++mNonDrawCount;
            // Keeps slow updates from starving the screen: at multiplier 1 the tenth pass without
            // a draw draws even if more updates are due, at 0.5 the fifth. Until loading is
            // complete there is no such limit.
            int cap = int(std::ceil(mUpdateMultiplier * 10.0));
            if (mNonDrawCount >= cap && mLoaded) {
                drawOrSleep = true;
            } else {
                // With vsync pacing an update follows each draw at once, and a further one needs
                // three quarters of the interval: 12 ms at 60 Hz rather than 16.67. A present that
                // comes slightly early thus does not cost an update.
                bool doUpdate;
                if (vsyncPaced)
                    doUpdate = !mHasPendingDraw || mUpdateFTimeAcc >= double(int(updateTime * 0.75));
                else
                    doUpdate = mUpdateFTimeAcc >= updateTime;
                if (doUpdate) {
                    // Measured at normal speed only, since with another multiplier a batch is not
                    // expected to last a second.
                    if (!mPlayingDemoBuffer && mUpdateMultiplier == 1.0) {
                        // A batch is a second's worth of fixed steps: an
                        // update that stands for more than one (vsync pacing
                        // below 100 Hz) counts for all of them. Counted by
                        // updates, presents coming faster than the refresh
                        // rate taken (a display that reports none is taken
                        // at 60 Hz) would run the game up to twice as fast
                        // without a batch ever closing too soon.
                        mVSyncBrokenTestSteps += updateFraction;
                        // The division rounds up: a frame time of 10 ms gives 100 steps, 16 ms
                        // gives 63. The small addition absorbs the rounding error of the summed
                        // fractions.
                        if (mVSyncBrokenTestSteps + 1e-6 >= double((mFrameTime + 999) / mFrameTime)) {
                            uint32_t now = platform::TickCountMs();
                            // A batch should take about 1000 ms. Done within 800 it shows that
                            // presents are not waiting for the refresh; three such batches in a
                            // row hand the pace to the clock, and one slower batch starts the
                            // count again.
                            if (now - mVSyncBrokenTestStartTick <= 800) {
                                if (++mVSyncBrokenCount >= 3)
                                    mVSyncBroken = true;
                            } else {
                                mVSyncBrokenCount = 0;
                            }
                            mVSyncBrokenTestStartTick = now;
                            mVSyncBrokenTestSteps = 0;
                        }
                    }
                    if (DoUpdateFrames())
                        mUpdateAppState = 2;
                    else if (mPlayingDemoBuffer)
                        drawOrSleep = true; // the events due are played in the message step
                    mHasPendingDraw = true;
                } else {
                    drawOrSleep = true;
                }
            }
        } else if (mUpdateAppState == 2) {
            // Set before the updates run, so that a nested loop started by one of them begins with
            // the messages.
            mUpdateAppState = 3;
            CompleteUpdate(updateFraction, true);
            // Under vsync pacing an update may run before its whole interval is in the account: 12
            // ms less 16.67 would leave a debt, which the lower bound of 0 drops.
            mUpdateFTimeAcc -= updateTime;
            if (vsyncPaced)
                mUpdateFTimeAcc = std::max(0.0, mUpdateFTimeAcc - 0.2);
            if (mNoCatchupCountdown > 0)
                mUpdateFTimeAcc = 0;
        } else {
            drawOrSleep = true;
        }

        if (drawOrSleep) {
            mUpdateAppState = 3;
            mNonDrawCount = 0;
            if (mHasPendingDraw) {
                DrawDirtyStuff();
            } else {
                // Rounded down so as not to wake late: an interval of 10 ms with 3.5 in the
                // account sleeps 6.
                int toSleep = int(updateTime - mUpdateFTimeAcc);
                if (toSleep > 0) {
                    if (!allowSleep)
                        return false;
                    ++mSleepCount;
                    platform::SleepMs(uint32_t(toSleep));
                    slept = toSleep;
                }
            }
        }

        if (mYieldToLoadingThread && mLoadingThreadStarted && !mLoadingThreadCompleted) {
            // While loading runs, this thread gives up twice the time it worked, less what it
            // already slept, and at most 250 ms. Of 30 ms passed with 6 slept, 24 were work, so it
            // sleeps 24 * 2 - 6 = 42 more.
            int yield = std::min(250, int(platform::TickCountMs() - startTime - uint32_t(slept)) * 2 - slept);
            if (yield >= 0) {
                if (!allowSleep)
                    return false;
                platform::SleepMs(uint32_t(yield));
            }
        }
    }

    ProcessSafeDeleteList();
    return true;
}

// The caller has already run one fixed step, hence the -1.0. At 60 Hz the account gains about
// 0.667 per update: the first update adds no step, the second and third add one each, which makes
// five 10 ms steps in three refreshes.
void KorvoAppBase::CompleteUpdate(double updateFraction, bool countTowardsDraw)
{
    // With vsync pacing an update stands for a fraction of a fixed step: the
    // whole steps owed run now, the rest as a fractional update.
    mPendingUpdatesAcc += updateFraction - 1.0;
    ProcessSafeDeleteList();
    while (mPendingUpdatesAcc >= 1.0) {
        // Recorded events belong to an update number, so those due are played before each extra
        // step, not once for the whole group.
        ProcessDemo();
        if (countTowardsDraw)
            ++mNonDrawCount;
        // The step that was refused stays in the account and is owed to a later update.
        if (!DoUpdateFrames())
            break;
        ProcessSafeDeleteList();
        mPendingUpdatesAcc -= 1.0;
    }
    // Called once per update with the full fraction, 1.667 at 60 Hz, whatever the account still
    // holds.
    DoUpdateFramesF(float(updateFraction));
    ProcessSafeDeleteList();
}

bool KorvoAppBase::DoUpdateFrames()
{
    if (sScreenSaverIdle)
        return false;

    if (mPlayingDemoBuffer) {
        // In playback, loading ends only when the thread is done and the recording has reached its
        // own end of loading, so that the switch falls on the recorded update.
        if (mLoadingThreadCompleted && !mLoaded && mDemoLoadingComplete) {
            mLoaded = true;
            platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
            mLoadingThreadRunning = false;
            LoadingThreadCompleted();
        }
        // One side is ahead of the other; no update runs until both agree, or the update numbers
        // would drift from the recording.
        if (mLoaded != mDemoLoadingComplete)
            return false;
        if (ReadDemoHeader())
            return false;
    } else if (mLoadingThreadCompleted && !mLoaded) {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
        // Set before LoadingThreadCompleted so that code called from it sees the program as
        // loaded, and so that this branch runs once.
        mLoaded = true;
        mLoadingThreadRunning = false;
        LoadingThreadCompleted();
        if (mRecordingDemoBuffer) {
            PrepareDemoEvent(DEMO_LOADING_COMPLETE);
        }
    }

    UpdateFrames();
    return true;
}

void KorvoAppBase::UpdateFrames()
{
    // Counted while minimised too, although the widgets stand still then: the loop and the demo
    // playback both go by this number.
    ++mUpdateCount;
    if (!mMinimized)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();

    // The shared image map is also used by GetSharedImage under this lock, so the sweep must not
    // run without it.
    CritSectLock lock(DisplayLock());
    if (mPurgeSharedImages) {
        for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
            // Only records without a reference go, and the image is deleted first because the
            // record holds the pointer to it.
            if (it->second.mRefCount == 0) {
                delete it->second.mImage;
                it = mSharedImageMap.erase(it);
            } else {
                ++it;
            }
        }
        mPurgeSharedImages = false;
    }
}

void KorvoAppBase::DoUpdateFramesF(float fraction)
{
    if (mVSyncUpdates && !mMinimized)
        mWidgetManager->UpdateFrameF(fraction);
}

void KorvoAppBase::SafeDeleteWidget(Widget* widget)
{
    // The depth notes which step queued the widget, since code of that step may still be running
    // inside it.
    mSafeDeleteList.push_back(SafeDeleteEntry{mUpdateAppDepth, widget});
}

void KorvoAppBase::ProcessSafeDeleteList()
{
    for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end();) {
        // Queued by an outer step that has not returned. A button handler at depth 1 that kills
        // its dialog and then runs a nested loop comes here at depth 2: the dialog is kept until
        // the steps are back at depth 1.
        if (it->mUpdateAppDepth < mUpdateAppDepth) {
            ++it;
            continue;
        }
        Widget* widget = it->mWidget;
        // Taken off the list before the delete, so that no entry points to a dead widget.
        it = mSafeDeleteList.erase(it);
        delete widget;
    }
}

void KorvoAppBase::ScreenSaverCheck(uint32_t now)
{
    // The system's screen saver is reported disabled and not running here,
    // so the idle state never begins; the check keeps its pace and clears a
    // state left over from before.
    if (mIsScreenSaver || !mPhysWindowed)
        return;
    if (now - mLastScreenSaverCheck < 10000 && mLastScreenSaverCheck != 0)
        return;
    mLastScreenSaverCheck = now;
    if (sScreenSaverIdle) {
        sScreenSaverIdle = false;
        mWidgetManager->MarkAllDirty();
    }
}

bool KorvoAppBase::DrawDirtyStuff()
{
    // With the display lost there is nothing to draw on; Redraw is called for its attempt at
    // recovery. Marking the draw as empty lets the clock set the pace meanwhile.
    if (sDisplayLost) {
        Redraw(nullptr);
        mHasPendingDraw = false;
        mLastDrawWasEmpty = true;
        return false;
    }

    if (mOverlayShown) {
        if (mOverlayMode == 1)
            DrawMouseOverlay(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
        else
            DrawFpsOverlay();
        if (mPlayingDemoBuffer)
            DrawDemoTimeOverlay();
    }

    uint32_t startTime = platform::TickCountMs();
    ScreenSaverCheck(startTime);

    if (!sScreenSaverIdle) {
        // Makes Redraw return at once, so a half-drawn frame cannot be presented from within a
        // widget's drawing.
        mIsDrawing = true;
        bool drew = mWidgetManager->DrawScreen();
        mIsDrawing = false;
        // What the frames drawn since the last present changed: the whole
        // screen, or one area of it.
        if (drew && mWidgetManager->mDrewWhole)
            mPresentWhole = true;
        else if (drew) {
            // A frame can be drawn while mNextDrawTick is still ahead and so not be presented. The
            // areas add up over such frames until a present takes them.
            mPresentArea = mPresentArea.Bounding(mWidgetManager->mDrawnArea);
            for (const Rect& area : mWidgetManager->mDrawnAreas)
                AddPresentArea(mPresentAreas, area);
        }

        uint32_t now = platform::TickCountMs();
        // A present happens at least about once a second even if nothing changed.
        if ((drew || now - mLastDrawTick >= 1000 || mCustomCursorDirty) && TickReached(now, mNextDrawTick)) {
            mLastDrawWasEmpty = false;
            ++mDrawCount;
            mHasDrawn = true;
            int drawTime = int(now - startTime);
            mDrawTime += drawTime;

            if (mOverlayShown && mWidgetManager->mImage != nullptr) {
                // In the bottom right corner, the demo time above the other.
                Graphics g(mWidgetManager->mImage);
                if (mOverlayImage != nullptr)
                    g.DrawImage(mOverlayImage, mWidth - mOverlayImage->GetWidth() - 10,
                                mHeight - mOverlayImage->GetHeight() - 10);
                if (mPlayingDemoBuffer && mDemoTimeImage != nullptr) {
                    int height = mDemoTimeImage->GetHeight();
                    // With both images 20 high on a 600 high screen, this one starts at 545 and
                    // the other at 570, leaving 5 pixels between them.
                    g.DrawImage(mDemoTimeImage, mWidth - mDemoTimeImage->GetWidth() - 10,
                                mHeight - 15 - 2 * height);
                }
            }

            if (mWaitForVSync && mPhysWindowed && mSoftVSyncWait && mDDInterface != nullptr) {
                uint32_t period = uint32_t(std::max(1, mDDInterface->mMillisecondsPerFrame.load()));
                // Sleeps out the rest of the refresh period since the last present: with a period
                // of 16 ms and 9 passed, 7 more.
                uint32_t since = platform::TickCountMs() - mLastDrawTick;
                if (since < period)
                    platform::SleepMs(period - since);
            }

            uint32_t presentStart = platform::TickCountMs();
            mLastDrawTick = presentStart;
            // Only the area that changed is compared with the screen and
            // shown, unless a pointer or overlay drawn into the frame may
            // have moved.
            const bool whole = mPresentWhole || mPresentArea.mWidth <= 0 || mPresentArea.mHeight <= 0 ||
                               mOverlayShown || mCustomCursorDirty ||
                               (mDDInterface != nullptr && mDDInterface->mCursorImage != nullptr);
            // Taken out and cleared before Redraw rather than after, so that changes noted while
            // it runs are kept for the next present.
            const Rect area = mPresentArea;
            std::vector<Rect> areas;
            areas.swap(mPresentAreas);
            mPresentWhole = false;
            mPresentArea = Rect();
            Redraw(whole ? nullptr : &area, whole ? nullptr : &areas);
            UpdateFTimeAcc();
            uint32_t presentEnd = platform::TickCountMs();
            mScreenBltTime = int(presentEnd - presentStart);

            if (mYieldToLoadingThread && mLoadingThreadStarted && !mLoadingThreadCompleted) {
                int spent = int(presentEnd - startTime);
                // Leaves time to the loading thread: a frame that took 5 ms puts the next draw 50
                // ms after the last planned one, a frame of 80 ms puts it 115 after. A plan
                // already in the past is moved up to now, so late draws do not pile up.
                mNextDrawTick = mNextDrawTick + uint32_t(std::max(spent, 15) + 35);
                if (TickReached(presentEnd, mNextDrawTick))
                    mNextDrawTick = presentEnd;
            } else {
                mNextDrawTick = presentEnd;
            }
            mHasPendingDraw = false;
            mCustomCursorDirty = false;
            return true;
        }
    }

    mLastDrawWasEmpty = true;
    mHasPendingDraw = false;
    return false;
}

void KorvoAppBase::Redraw(const Rect* clipRect, const std::vector<Rect>* areas)
{
    if (mIsDrawing || mShutdown || sScreenSaverIdle)
        return;

    if (mDDInterface != nullptr && mDDInterface->Redraw(clipRect, areas)) {
        sDisplayLost = false;
        // Back to 0 so that a later loss can be handled at once instead of after the one-second
        // wait.
        mLastDisplayRecoveryTick = 0;
        return;
    }

    sDisplayLost = true;
    uint32_t now = platform::TickCountMs();
    // An active program tries on each call, an inactive window once a second, and an inactive
    // full-screen program not at all, so that it does not take the screen from the program in
    // front.
    bool mayTry = mActive || (mPhysWindowed && now - mLastDisplayRecoveryTick >= 1000);
    bool minimizedNow = mHWnd != nullptr && platform::GetAppWindowPlacement(mHWnd).showCommand ==
                                                 platform::sw::kShowMinimized;
    if (mDDInterface != nullptr && mayTry && !minimizedNow && !mMinimized) {
        mLastDisplayRecoveryTick = now;
        // The screen image belongs to the display being replaced. It stays null until a new one is
        // set up, so users of it have to check.
        mWidgetManager->mImage = nullptr;

        int fullWidth = 0;
        int fullHeight = 0;
        platform::FullScreenClientSize(fullWidth, fullHeight);
        // A window as large as the desktop counts as not fitting: 800x600 on an 800x600 desktop
        // goes to full screen, or ends the program with a message if windowed mode is forced.
        if (mIsWindowed && (mWidth >= fullWidth || mHeight >= fullHeight)) {
            if (mForceWindowed) {
                Popup(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
                Shutdown();
            } else {
                mForceFullscreen = true;
                SwitchScreenModeWindowed(false);
            }
        } else {
            int result = InitDisplayInterface();
            if (result == DDInterface::RESULT_INVALID_COLORDEPTH && mIsWindowed) {
                if (mActive) {
                    SwitchScreenModeWindowed(false);
                    mForceFullscreen = true;
                }
            } else if (result == DDInterface::RESULT_3D_FAIL) {
                Set3DAcceleration(false);
            } else if (result == DDInterface::RESULT_OK) {
                // The images are made anew for the new display before its screen image is handed
                // to the widgets. All is then marked for drawing, and the time spent here is
                // dropped. The lost flag stays set until a later Redraw succeeds.
                ReInitImages();
                mWidgetManager->mImage = mDDInterface->GetScreenImage();
                mWidgetManager->MarkAllDirty();
                RestartFrameTiming();
            }
        }
    }
}

} // namespace Korvo
