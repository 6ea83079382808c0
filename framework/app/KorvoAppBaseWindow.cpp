// The window procedure and the deferred message queue; the window, its
// display modes and the cursors.

#include "audio/SoundManager.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/MouseMessages.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "platform/net/Browser.h"
#include "platform/system/Clock.h"
#include "platform/crash/CrashCapture.h"
#include "platform/system/DebugOutput.h"
#include "platform/host/Host.h"
#include "platform/system/Process.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cmath>

namespace Korvo {

namespace wm = platform::wm;
namespace vk = platform::vk;

namespace {

// Messages named here wait in mDeferredMessages until ProcessDeferredMessages takes them; the
// others are answered inside the window procedure. A case added to HandleDeferredMessage also
// needs its message here, or the queue never brings it there.
bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case wm::kMove:
    case wm::kSize:
    case wm::kClose:
    case wm::kActivateApp:
    case wm::kSysColorChange:
    case wm::kDisplayChange:
    case wm::kKeyDown:
    case wm::kKeyUp:
    case wm::kChar:
    case wm::kSysKeyDown:
    case wm::kSysKeyUp:
    case wm::kTimer:
    case wm::kMouseWheel:
        return true;
    default:
        return IsMouseMessage(message);
    }
}

} // namespace

// --- Window procedure ------------------------------------------------------------------------

intptr_t KorvoAppBase::WindowProc(platform::AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // MakeWindow stores this pointer once the window exists and clears it before the window is
    // destroyed. A message that arrives with no pointer stored gets the system's default handling.
    auto* app = static_cast<KorvoAppBase*>(platform::GetAppWindowUserData(window));
    if (app == nullptr)
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    return app->HandleWindowMessage(window, message, wParam, lParam);
}

// Works in stages: the screensaver filter may swallow the message, some messages are answered on
// the spot, and the queued kinds update a few flags at once while their real work waits for
// ProcessDeferredMessages. Flags set here can therefore be newer than the message being handled
// from the queue.
intptr_t KorvoAppBase::HandleWindowMessage(platform::AppWindow* window, uint32_t message, uintptr_t wParam,
                                           intptr_t lParam)
{
    if (mIsScreenSaver) {
        intptr_t result = 0;
        if (ScreenSaverFilter(window, message, wParam, lParam, result))
            return result;
    }

    switch (message) {
    case wm::kDestroy:
        platform::OutputDebugText(StrFormat("DESTROYED HWND: %d\r\n", int(uintptr_t(window) & 0x7FFFFFFF)));
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    case wm::kEnable:
        // A zero wParam means the window is being disabled. AppCanRestore reads this flag to
        // refuse a restore while input is blocked.
        mIsDisabled = wParam == 0;
        return 0;
    case wm::kPaint:
        if (mInitialized && !mCrashed) {
            // Under the Windows message rules a window that is not marked valid is asked to paint
            // again and again, so this comes first, even when nothing is drawn because mRunning is
            // not set.
            platform::ValidateAppWindow(window);
            if (mRunning)
                Redraw(nullptr);
            return 0;
        }
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    case wm::kQueryOpen:
        if (AppCanRestore())
            return platform::DefaultAppWindowProc(window, message, wParam, lParam);
        // Zero refuses the request to open the minimised window.
        return 0;
    case wm::kEndSession:
        Shutdown();
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    case wm::kSetCursor:
        if (!mCrashed)
            EnforceCursor();
        // A non-zero answer says the cursor is already chosen; the default handling would put the
        // window's own cursor back.
        return 1;
    case wm::kEraseBackground:
        // Claims the background as erased, so the system does not clear the window between frames.
        return 1;
    case wm::kNcLButtonDown: {
        // The default handling of a press on the title bar can hold this thread until the drag is
        // over, so the frame timing is restarted after it returns and not before.
        intptr_t result = platform::DefaultAppWindowProc(window, message, wParam, lParam);
        RestartFrameTiming();
        return result;
    }
    case wm::kSysChar:
        // Returning 0 for the combinations the program uses avoids the beep that the default
        // handling gives for an Alt key with no menu item.
        if (IsAltKeyUsed(char16_t(wParam)))
            return 0;
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    case wm::kSysCommand:
        // The system uses the low four bits of wParam for itself, so they are masked off before
        // comparing: 0xF012 and 0xF010 are the same command.
        if ((wParam & 0xFFF0) == platform::kScMonitorPower) {
            // The time is noted even when the request is refused below, because ScreenSaverFilter
            // uses it to disregard side effects of the monitor switching.
            mLastMonitorPowerTick = platform::TickCountMs();
            if (mAllowMonitorPowersave && mLoaded)
                return platform::DefaultAppWindowProc(window, message, wParam, lParam);
            return 0;
        }
        if ((wParam & 0xFFF0) == platform::kScScreenSave) {
            // A screensaver may start over a loaded program in a window; during loading or in full
            // screen the request is dropped by answering 0.
            if (mLoaded && mPhysWindowed)
                return platform::DefaultAppWindowProc(window, message, wParam, lParam);
            return 0;
        }
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    default:
        break;
    }

    if (IsQueuedMessage(message)) {
        // The flag follows the system at once, while the focus callbacks wait until the queued
        // message reaches UpdateFocusState. During playback the live activation does not touch it.
        if (message == wm::kActivateApp && window == mHWnd && !mPlayingDemoBuffer)
            mActive = wParam != 0;

        // While a popup is up nothing is queued and the Ctrl and Alt flags stand still, but
        // mActive above is still kept current.
        if (mInPopup)
            return platform::DefaultAppWindowProc(window, message, wParam, lParam);

        // Ctrl and Alt are tracked on arrival, so DebugKeyDownAsync sees them as they are now and
        // not as they were when the queue was last emptied. A key it claims never enters the
        // queue.
        if (message == wm::kKeyDown || message == wm::kSysKeyDown) {
            if (wParam == uintptr_t(vk::kControl))
                mCtrlDown = true;
            if (wParam == uintptr_t(vk::kMenu))
                mAltDown = true;
            if (DebugKeyDownAsync(int(wParam), mCtrlDown, mAltDown))
                return 0;
        } else if (message == wm::kKeyUp || message == wm::kSysKeyUp) {
            if (wParam == uintptr_t(vk::kControl))
                mCtrlDown = false;
            if (wParam == uintptr_t(vk::kMenu))
                mAltDown = false;
        }

        // During playback these keys steer the player at once and skip the queue, whose messages
        // ProcessDeferredMessages does not pass to the widgets in that state.
        if (mPlayingDemoBuffer) {
            if (message == wm::kChar) {
                HandlePlaybackKey(char16_t(wParam));
                return 0;
            }
            if (message == wm::kKeyDown) {
                DebugKeyDown(int(wParam));
                return 0;
            }
        }

        // Nothing is added behind a close at the end of the queue. A timer directly behind another
        // timer is dropped, so a slow frame does not pile them up; with a key press between the
        // two, the second timer is kept.
        bool queue = true;
        if (!mDeferredMessages.empty()) {
            uint32_t newest = mDeferredMessages.back().mMessage;
            if (newest == wm::kClose)
                queue = false;
            else if (message == wm::kTimer && newest == wm::kTimer)
                queue = false;
        }
        // HandleDeferredMessage treats both kinds alike, so one of either anywhere in the queue is
        // enough. Hence the search through the whole queue and not just its end.
        if (queue && (message == wm::kSysColorChange || message == wm::kDisplayChange)) {
            for (const DeferredMessage& queued : mDeferredMessages)
                if (queued.mMessage == wm::kSysColorChange || queued.mMessage == wm::kDisplayChange)
                    queue = false;
        }
        if (queue)
            mDeferredMessages.push_back(DeferredMessage{window, message, wParam, lParam});

        if (message == wm::kSize) {
            // The window's real state, known at once. The program's own mMinimized follows when
            // the queued message is handled.
            mPhysMinimized = wParam == platform::kSizeMinimized;
        } else if (message == wm::kSysKeyDown) {
            // Answering 0 keeps the default handling from acting on Alt combinations. F4 is let
            // through because the default handling is what turns Alt+F4 into a close message.
            if (wParam != uintptr_t(vk::kF4))
                return 0;
        } else if (message == wm::kClose) {
            // The default handling of a close would destroy the window right here. Answering 0
            // leaves the end to the queued message, for which ProcessDeferredMessages calls
            // Shutdown.
            CloseRequestAsync();
            return 0;
        }
        return platform::DefaultAppWindowProc(window, message, wParam, lParam);
    }

    // The test for zero keeps a message number that was never set from matching message 0.
    if (message != 0 && message == mNotifyGameMessage && window == mHWnd) {
        HandleNotifyMessage(wParam, lParam);
        return 0;
    }

    return platform::DefaultAppWindowProc(window, message, wParam, lParam);
}

namespace {

// The screensaver filter's state: one per process, as there is one screen.
struct ScreenSaverState {
    // Lets the first creation message alone take the pointer's starting place, against which later
    // moves are compared.
    bool created = false;
    // Set once the filter has posted its close; from then on it lets everything through.
    bool closing = false;
    int cursorX = 0;
    int cursorY = 0;
    // Counts the move messages that brought a new position, not the distance covered.
    int moves = 0;
};
ScreenSaverState gScreenSaver;

} // namespace

// True means the message is consumed and result is its answer. False sends it on to the normal
// handling, and that is also the outcome when the filter has just posted a close.
bool KorvoAppBase::ScreenSaverFilter(platform::AppWindow* window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam, intptr_t& result)
{
    // Without this the posted close would come back here and post another. A key press, for
    // example, sets the flag and posts kClose, and that kClose then passes straight on to the
    // queue.
    if (gScreenSaver.closing)
        return false;
    bool close = false;
    switch (message) {
    case wm::kCreate:
        if (!gScreenSaver.created) {
            gScreenSaver.created = true;
            platform::GetPointerInClient(window, gScreenSaver.cursorX, gScreenSaver.cursorY);
        }
        return false;
    case wm::kActivateApp:
        // Gaining activation is harmless; losing it ends the screensaver.
        if (wParam != 0)
            return false;
        close = true;
        break;
    case wm::kClose:
    case wm::kKeyDown:
    case wm::kSysKeyDown:
    case wm::kLButtonDown:
    case wm::kRButtonDown:
    case wm::kMButtonDown:
        close = true;
        break;
    case wm::kSysCommand: {
        uintptr_t command = wParam & 0xFFF0;
        if (command == platform::kScScreenSave || command == platform::kScClose ||
            command == platform::kScNextWindow || command == platform::kScPrevWindow) {
            // These commands are swallowed, so the screensaver is not started a second time,
            // closed by a system command or left by switching windows.
            result = 0;
            return true;
        }
        return false;
    }
    case wm::kMouseMove: {
        int x = platform::PointParamX(lParam);
        int y = platform::PointParamY(lParam);
        // The system can send move messages when the pointer has not moved; comparing positions
        // keeps those from counting.
        if (x != gScreenSaver.cursorX || y != gScreenSaver.cursorY) {
            gScreenSaver.cursorX = x;
            gScreenSaver.cursorY = y;
            ++gScreenSaver.moves;
        }
        // The first three changes of position are swallowed and the fourth closes, so a small jolt
        // of the mouse does not end the screensaver.
        if (gScreenSaver.moves <= 3) {
            result = 0;
            return true;
        }
        close = true;
        break;
    }
    default:
        return false;
    }

    // Messages to other windows do not close the screensaver, though their pointer moves have been
    // counted above.
    if (!close || window != mHWnd)
        return false;
    // Switching the monitor's power can itself cause a move, a loss of activation or a close. For
    // a second after such a command these do not end the screensaver, while keys and buttons still
    // do. A tick of 0 means no such command has been seen.
    bool softMessage = message == wm::kClose || message == wm::kMouseMove || message == wm::kActivateApp;
    if (softMessage && mLastMonitorPowerTick != 0 && platform::TickCountMs() - mLastMonitorPowerTick < 1000)
        return false;
    // There is no password check to run before closing on this system.
    gScreenSaver.closing = true;
    platform::PostAppMessage(window, wm::kClose, 0, 0);
    return false;
}

void KorvoAppBase::HandlePlaybackKey(char16_t key)
{
    // Kept at 1 or more because it divides below.
    int frameTime = std::max(1, mFrameTime);
    switch (key) {
    case u'+':
        // The two steps are each other's inverse: from 1.0, plus gives 1.5 and minus brings it
        // back to 1.0.
        mUpdateMultiplier *= 1.5;
        break;
    case u'-':
        mUpdateMultiplier *= 2.0 / 3.0;
        break;
    case u'=':
        mUpdateMultiplier = 1.0;
        break;
    case u'0':
        mFastForwardToUpdateNum = mDemoLength;
        break;
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9': {
        static const int kBeforeEndMs[] = {120000, 90000, 60000, 30000, 10000, 5000};
        // Turns a time before the end into a number of updates. With a frame time of 10 ms, key 6
        // picks 60000, which is 6000 updates before mDemoLength.
        mFastForwardToUpdateNum = mDemoLength - kBeforeEndMs[key - u'4'] / frameTime;
        break;
    }
    case u'M':
    case u'm':
        mFastForwardToMarker = true;
        break;
    case u'N':
    case u'n':
        // A single step is a fast forward whose target is the very next update, with
        // mFastForwardStep set to mark it as one.
        mFastForwardToUpdateNum = mUpdateCount + 1;
        mFastForwardStep = true;
        break;
    case u'P':
    case u'p':
        mPaused = !mPaused;
        // Restarted on pausing and on resuming alike, so the timing begins afresh after either.
        RestartFrameTiming();
        break;
    case u'S':
    case u's':
        ToggleSilence();
        break;
    case u'J':
    case u'j':
        ShowDemoJumpToTime();
        break;
    case u'L':
    case u'l':
        ShowDemoMarkerList();
        break;
    default:
        break;
    }
}

// Tells HandleWindowMessage which Alt characters the program keeps for itself. Enter is among them
// because Alt+Enter switches the screen mode in HandleDeferredMessage.
bool KorvoAppBase::IsAltKeyUsed(char16_t c)
{
    return c == u'\r' || c == u'r' || c == u'R';
}

// Asked inside the window procedure, before the key is queued; true would keep the key from the
// queue. This implementation claims none.
bool KorvoAppBase::DebugKeyDownAsync(int /*key*/, bool /*ctrlDown*/, bool /*altDown*/)
{
    return false;
}

bool KorvoAppBase::AppCanRestore()
{
    return !mIsDisabled;
}

void KorvoAppBase::ClearKeysDown()
{
    // A mode switch replaces the window, so the release of a key held during it may never arrive.
    // Unless cleared here, that key would go on counting as held.
    if (mWidgetManager != nullptr)
        std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
    mCtrlDown = false;
    mAltDown = false;
}

void KorvoAppBase::ToggleSilence()
{
    // Music and effects are toggled each by its own volume: a non-zero one is saved and set to 0,
    // a zero one gets its saved value back. The save has to come before the setter, which would
    // otherwise replace the value to be kept.
    if (mMusicVolume != 0) {
        mDemoMusicVolume = mMusicVolume;
        SetMusicVolume(0);
    } else {
        SetMusicVolume(mDemoMusicVolume);
    }
    if (mSfxVolume != 0) {
        mDemoSfxVolume = mSfxVolume;
        SetSfxVolume(0);
    } else {
        SetSfxVolume(mDemoSfxVolume);
    }
}

void KorvoAppBase::UpdateFocusState()
{
    // Focus means active and not minimised. The callbacks run on a change of that result alone, so
    // repeated messages do not mute twice, and each Mute here is matched by one Unmute.
    bool hasFocus = mActive && !mMinimized;
    if (hasFocus == mHasFocus)
        return;
    mHasFocus = hasFocus;
    if (hasFocus) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->GotFocus();
        GotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->LostFocus();
        LostFocus();
        // A button held when focus goes may be released over another window, where no message
        // tells of it. The capture and the held buttons are therefore given up here.
        platform::ReleaseMouseCapture();
        mWidgetManager->ReleaseHeldMouseButtons();
    }
}

// --- Deferred messages ---------------------------------------------------------------------------

bool KorvoAppBase::ProcessDeferredMessages(bool singleMessage)
{
    while (!mDeferredMessages.empty()) {
        // Copied and removed before it is handled, so that the queue holds just what comes after
        // it. HandleDeferredMessage relies on this when it looks for the release behind a press.
        DeferredMessage msg = mDeferredMessages.front();
        mDeferredMessages.pop_front();

        // Recorded before it is handled, so that events written by the handling, such as
        // DEMO_MOUSE_ENTER, follow it in the stream.
        if (mRecordingDemoBuffer && !mShutdown)
            RecordDeferredMessage(msg);

        // In playback live messages are taken off the queue without effect, except that a close
        // still ends the program below.
        if (!mPlayingDemoBuffer)
            HandleDeferredMessage(msg);

        if (msg.mMessage == wm::kClose && (msg.mWindow == mHWnd || msg.mWindow == mInvisHWnd)) {
            mManualShutdown = true;
            Shutdown();
        }

        if (singleMessage)
            break;
    }
    // True tells the caller that messages are left, which can happen when it asked for a single
    // one.
    return !mDeferredMessages.empty();
}

// Each case writes the event's header and then a payload of fixed width. The stream holds no
// lengths, so the reader must take exactly the same widths or everything after goes wrong. Moves
// of the window, timers and colour changes have no case here.
void KorvoAppBase::RecordDeferredMessage(const DeferredMessage& msg)
{
    switch (msg.mMessage) {
    case wm::kActivateApp:
        if (msg.mWindow == mHWnd) {
            PrepareDemoEvent(DEMO_ACTIVATE_APP);
            mDemoBuffer.WriteNumBits(msg.mWParam != 0 ? 1 : 0, 1);
        }
        break;
    case wm::kSize:
        if (msg.mWindow == mHWnd) {
            PrepareDemoEvent(DEMO_SIZE);
            mDemoBuffer.WriteByte(msg.mWParam == platform::kSizeMinimized ? 1 : 0);
        }
        break;
    case wm::kKeyDown:
    case wm::kSysKeyDown:
        PrepareDemoEvent(DEMO_KEY_DOWN);
        mDemoBuffer.WriteNumBits(uint32_t(msg.mWParam) & 0xFF, 8);
        break;
    case wm::kKeyUp:
    case wm::kSysKeyUp:
        PrepareDemoEvent(DEMO_KEY_UP);
        mDemoBuffer.WriteNumBits(uint32_t(msg.mWParam) & 0xFF, 8);
        break;
    case wm::kChar:
        PrepareDemoEvent(DEMO_KEY_CHAR);
        // The payload of a character is 17 bits, this leading 1 and then the 16-bit code.
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(uint32_t(msg.mWParam) & 0xFFFF, 16);
        break;
    case wm::kClose:
        if (msg.mWindow == mHWnd || msg.mWindow == mInvisHWnd)
            PrepareDemoEvent(DEMO_CLOSE);
        break;
    case wm::kMouseWheel:
        PrepareDemoEvent(DEMO_MOUSE_WHEEL);
        // One wheel notch is 120, and whole notches are stored in eight bits: a delta of -240
        // becomes -2 and is written as 0xFE, so the reader has to extend the sign.
        mDemoBuffer.WriteNumBits(uint32_t(platform::WheelParamDelta(msg.mWParam) / 120) & 0xFF, 8);
        break;
    default:
        if (IsMouseMessage(msg.mMessage) && !mCrashed)
            RecordMouseEvent(msg.mMessage, msg.mLParam);
        break;
    }
}

void KorvoAppBase::HandleDeferredMessage(const DeferredMessage& msg)
{
    uint32_t message = msg.mMessage;
    uintptr_t wParam = msg.mWParam;
    intptr_t lParam = msg.mLParam;

    switch (message) {
    case wm::kMove:
        if (msg.mWindow == mHWnd && mIsWindowed) {
            platform::WindowPlacement placement = platform::GetAppWindowPlacement(mHWnd);
            // A minimised or maximised window has no place worth keeping for the next start, so
            // those states leave the old one alone.
            if (placement.showCommand == platform::sw::kShow ||
                placement.showCommand == platform::sw::kShowNormal) {
                // The client area's place, which the move tells: the frame
                // around it is the desktop's, and may be another (or not
                // yet known) at the next start.
                mPreferredX = platform::PointParamX(lParam);
                mPreferredY = platform::PointParamY(lParam);
            }
        }
        return;
    case wm::kSize: {
        bool minimized = wParam == platform::kSizeMinimized;
        // Acts on a change of state alone, so the mute made when minimising is undone once. It is
        // a separate call from the one in UpdateFocusState, and each pair has to stay balanced.
        if (msg.mWindow == mHWnd && !mShutdown && minimized != mMinimized) {
            mMinimized = minimized;
            if (minimized) {
                if (mMuteOnLostFocus)
                    Mute(true);
            } else {
                if (mMuteOnLostFocus)
                    Unmute(true);
                mWidgetManager->MarkAllDirty();
            }
        }
        // Must come after mMinimized is updated, since the focus is worked out from it.
        UpdateFocusState();
        // Maximising is taken as a request for full screen.
        if (wParam == platform::kSizeMaximized)
            SwitchScreenModeWindowed(false);
        return;
    }
    case wm::kSysColorChange:
    case wm::kDisplayChange:
        mWidgetManager->SysColorChangedAll();
        mWidgetManager->MarkAllDirty();
        return;
    case wm::kActivateApp:
        if (msg.mWindow == mHWnd && !mCrashed && !mShutdown) {
            // Uses mActive, set when the message arrived, and not this message's wParam. If
            // activation was lost and regained before the queue was emptied, nothing changes and
            // no callback runs.
            UpdateFocusState();
            if (mActive && !mIsWindowed)
                mWidgetManager->MarkAllDirty();
            // Losing activation while an address is being opened is taken as the sign that the
            // browser has come to the front.
            if (mIsOpeningURL && !mActive)
                URLOpenSucceeded(mOpeningURL);
        }
        return;
    case wm::kKeyDown:
    case wm::kSysKeyDown: {
        // Borrows the time of the last timer message instead of reading the clock, so the value is
        // as fine as the timer's interval.
        mLastUserInputTick = mLastTimerTime;
        int key = int(wParam);
        // Alt+Enter switches the mode unless one is forced. The key goes no further, and the held
        // keys are cleared because the window that would see their release is gone.
        if (message == wm::kSysKeyDown && key == vk::kReturn && !mForceFullscreen && !mForceWindowed) {
            SwitchScreenModeWindowed(!mIsWindowed);
            ClearKeysDown();
            return;
        }
        // Reads the widget manager's key state, which follows the queue, and not mCtrlDown, which
        // may already be ahead of this message. After toggling, D still goes on as an ordinary
        // key.
        if (key == 'D' && mWidgetManager->IsKeyDown(vk::kControl) && mWidgetManager->IsKeyDown(vk::kMenu)) {
            platform::PlayConfirmationSound("c:\\windows\\media\\Windows XP Menu Command.wav");
            mDebugKeysEnabled = !mDebugKeysEnabled;
        }
        if (!(mDebugKeysEnabled && DebugKeyDown(key)))
            mWidgetManager->KeyDown(key);
        return;
    }
    case wm::kKeyUp:
    case wm::kSysKeyUp:
        mLastUserInputTick = mLastTimerTime;
        mWidgetManager->KeyUp(int(wParam));
        return;
    case wm::kChar:
        mLastUserInputTick = mLastTimerTime;
        mWidgetManager->KeyChar(char16_t(wParam));
        return;
    case wm::kTimer:
        if (mRunning && !mCrashed)
            HandleTimerMessage();
        return;
    case wm::kMouseWheel:
        mWidgetManager->MouseWheel(platform::WheelParamDelta(wParam) / 120);
        return;
    default:
        break;
    }

    if (!IsMouseMessage(message) || mCrashed)
        return;

    int x = platform::PointParamX(lParam);
    int y = platform::PointParamY(lParam);
    mWidgetManager->RemapMouse(x, y);
    mLastUserInputTick = mLastTimerTime;
    // The position is passed on before the button, so a press acts where the pointer is now.
    mWidgetManager->MousePosition(x, y);
    // The first mouse message counts as entering, without waiting for the poll in
    // HandleTimerMessage.
    if (!mMouseIn) {
        if (mRecordingDemoBuffer)
            PrepareDemoEvent(DEMO_MOUSE_ENTER);
        mMouseIn = true;
        EnforceCursor();
    }

    // A press whose release is already queued behind it (a frame slow
    // enough to take the whole click at once) is over: it takes no capture.
    bool released = false;
    // A zero result skips the search. With a left press in hand and a move and a left release
    // still queued for the same window, the loop passes over the move and sets released at the
    // release.
    if (const uint32_t release = ReleaseOfPress(message))
        for (const DeferredMessage& later : mDeferredMessages)
            if (later.mWindow == msg.mWindow && later.mMessage == release) {
                released = true;
                break;
            }
    PassMouseButton(*mWidgetManager, mHWnd, message, x, y, false, released);
}

void KorvoAppBase::HandleTimerMessage()
{
    uint32_t now = platform::TickCountMs();
    // More than half a second between two timer messages means the program itself was held up, so
    // the waiting times for opening an address cannot be trusted for a while.
    if (now - mLastTimerTime > 500)
        mLastBigDelayTime = now;
    mLastTimerTime = now;

    // With steady timers, an attempt begun at 0 counts as opened once 8000 ms have passed with the
    // program inactive, and as failed after 12000 ms with it still active. A hold-up noticed at
    // 7500 puts off either verdict until after 12500.
    if (mIsOpeningURL && now - mLastBigDelayTime > 5000) {
        if (now - mOpeningURLTime > 8000 && !mActive)
            URLOpenSucceeded(mOpeningURL);
        else if (now - mOpeningURLTime > 12000 && mActive)
            URLOpenFailed(mOpeningURL);
    }

    if (mHWnd == nullptr || mDDInterface == nullptr)
        return;
    int x = 0;
    int y = 0;
    // The pointer must be over this window and within the display's area, so the frame, the title
    // bar and a window lying on top all count as outside.
    bool inside = platform::PointerOverAppWindow(mHWnd) && platform::GetPointerInClient(mHWnd, x, y) && x >= 0 &&
                  y >= 0 && x < mDDInterface->mDisplayWidth && y < mDDInterface->mDisplayHeight;
    if (inside == mMouseIn)
        return;
    if (mRecordingDemoBuffer)
        PrepareDemoEvent(inside ? DEMO_MOUSE_ENTER : DEMO_MOUSE_EXIT);
    // Leaving is told to the widgets here. On entering they get the position with the next mouse
    // message.
    if (!inside) {
        mWidgetManager->RemapMouse(x, y);
        mWidgetManager->MouseExit();
    }
    mMouseIn = inside;
    EnforceCursor();
}

bool KorvoAppBase::OpenURL(const std::string& url, bool shutdownAfter)
{
    if (mIsOpeningURL && url == mOpeningURL)
        return true; // the running attempt goes on
    mShutdownOnURLOpen = shutdownAfter;
    // The state is set before the platform call because URLOpenFailed clears it again on failure.
    // True from here means no more than that the request was accepted; the timer or the loss of
    // activation decides whether it succeeded.
    mIsOpeningURL = true;
    mOpeningURL = url;
    mOpeningURLTime = platform::TickCountMs();
    if (platform::OpenURL(url))
        return true;
    URLOpenFailed(url);
    return false;
}

void KorvoAppBase::URLOpenFailed(const std::string& /*url*/)
{
    mIsOpeningURL = false;
}

void KorvoAppBase::URLOpenSucceeded(const std::string& /*url*/)
{
    mIsOpeningURL = false;
    if (mShutdownOnURLOpen)
        Shutdown();
}

// --- Demo events --------------------------------------------------------------------------------------

void KorvoAppBase::WriteDemoTimingBlock()
{
    // The distance since the last event has four bits, so at most 15. Longer gaps are bridged by
    // idle events of 10 bits each: a gap of 40 writes two of 15 and leaves 10 for the real event.
    while (mUpdateCount - mLastDemoUpdateCnt > 15) {
        mDemoBuffer.WriteNumBits(15, 4);
        mLastDemoUpdateCnt += 15;
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(DEMO_IDLE, 5);
        ++mDemoCmdOrder;
    }
    // Just the timing part of the header. The caller has to write the form bit and the command
    // right behind it.
    mDemoBuffer.WriteNumBits(uint32_t(mUpdateCount - mLastDemoUpdateCnt), 4);
    mLastDemoUpdateCnt = mUpdateCount;
    ++mDemoCmdOrder;
}

// Starts an event in the long form: timing, a 0 bit and a five-bit code, so codes must stay below
// 32. RecordMouseEvent writes the short form itself, a 1 bit and a one-bit command.
void KorvoAppBase::PrepareDemoEvent(int code)
{
    WriteDemoTimingBlock();
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(uint32_t(code), 5);
}

// True when the current command is due at this update. The header is read once and then kept:
// after a last count of 100 and a distance of 15, calls return false until mUpdateCount is 115. At
// the end of the stream it returns true with mDemoNeedsCommand still set.
bool KorvoAppBase::ReadDemoHeader()
{
    if (mDemoNeedsCommand) {
        // Fewer bits than the shortest event (a header of 10 bits) are the
        // padding of the last byte: the stream has ended, nothing follows,
        // and the playback holds where its last event was.
        if (mDemoBuffer.mDataBitSize - mDemoBuffer.mReadBitPos < 10)
            return true;
        mDemoCmdBitPos = mDemoBuffer.mReadBitPos;
        mLastDemoUpdateCnt += int(mDemoBuffer.ReadNumBits(4, false));
        // This bit decides how wide the command number is, so it must be read first.
        mDemoIsShortCmd = mDemoBuffer.ReadNumBits(1, false) == 1;
        mDemoCmdNum = int(mDemoBuffer.ReadNumBits(mDemoIsShortCmd ? 1 : 5, false));
        mDemoNeedsCommand = false;
        ++mDemoCmdOrder;
    }
    return mLastDemoUpdateCnt == mUpdateCount;
}

void KorvoAppBase::RecordMouseEvent(uint32_t message, intptr_t lParam)
{
    int x = platform::PointParamX(lParam);
    int y = platform::PointParamY(lParam);
    int lastX = 0;
    int lastY = 0;
    GetLastDemoMouse(lastX, lastY);
    int dx = x - lastX;
    int dy = y - lastY;

    if (message == wm::kMouseMove) {
        // Six signed bits hold -32 to 31, so steps of up to 31 either way take the short form of
        // 18 bits and larger ones the long form of 42.
        if (std::abs(dx) > 31 || std::abs(dy) > 31) {
            PrepareDemoEvent(DEMO_MOUSE_POSITION);
            // Signed 16 bits: a drag may leave the window to the left or
            // above, and a large screen is wider than 12 bits.
            mDemoBuffer.WriteNumBits(int32_t(uint32_t(x) & 0xFFFF), 16);
            mDemoBuffer.WriteNumBits(int32_t(uint32_t(y) & 0xFFFF), 16);
        } else {
            WriteDemoTimingBlock();
            mDemoBuffer.WriteNumBits(1, 1);
            mDemoBuffer.WriteNumBits(0, 1);
            // Negative steps are kept in two's complement: -5 is written as 0x3B.
            mDemoBuffer.WriteNumBits(uint32_t(dx) & 0x3F, 6);
            mDemoBuffer.WriteNumBits(uint32_t(dy) & 0x3F, 6);
        }
    } else {
        // The count also names the button: positive 1 and 2 are left, negative ones right, and 3
        // is the middle. In three bits -1 becomes 7 and -2 becomes 6, so the reader must extend
        // the sign.
        int clickCount = 0;
        bool down = false;
        switch (message) {
        case wm::kLButtonDown: clickCount = 1; down = true; break;
        case wm::kLButtonDblClk: clickCount = 2; down = true; break;
        case wm::kRButtonDown: clickCount = -1; down = true; break;
        case wm::kRButtonDblClk: clickCount = -2; down = true; break;
        case wm::kMButtonDown: clickCount = 3; down = true; break;
        case wm::kLButtonUp: clickCount = 1; break;
        case wm::kRButtonUp: clickCount = -1; break;
        case wm::kMButtonUp: clickCount = 3; break;
        default: break;
        }
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(down ? 1 : 0, 1);
        mDemoBuffer.WriteNumBits(uint32_t(clickCount) & 0x7, 3);
    }
    SetLastDemoMouse(x, y);
}

void KorvoAppBase::SetLastDemoMouse(int x, int y)
{
    // One store replaces both halves together, since the cursor thread reads the pair. The cast of
    // y to 32 bits matters: without it a negative y would spread into x. For x 2 and y -1 the
    // value is 0x00000002FFFFFFFF.
    mLastDemoMouse = uint64_t(uint32_t(x)) << 32 | uint32_t(y);
}

void KorvoAppBase::GetLastDemoMouse(int& x, int& y) const
{
    // Read once into a local, so that x and y come from the same stored pair.
    const uint64_t packed = mLastDemoMouse;
    x = int(uint32_t(packed >> 32));
    y = int(uint32_t(packed));
}

// --- Window and display --------------------------------------------------------------------------------

void KorvoAppBase::MakeWindow()
{
    // Also called to replace a window. The user data goes first, so messages sent during the
    // destruction no longer reach this object, and mCursorWindow is cleared so that the cursor
    // thread does not pick up a window that is going away.
    if (mHWnd != nullptr) {
        platform::SetAppWindowUserData(mHWnd, nullptr);
        mCursorWindow = nullptr;
        platform::DestroyAppWindow(mHWnd);
        mHWnd = nullptr;
        mWidgetManager->mImage = nullptr;
    }

    // Playback gets a framed window whatever the screen mode is.
    if (mPlayingDemoBuffer || (mIsWindowed && !mFullScreenWindow)) {
        uint32_t style = platform::ws::kCaption | platform::ws::kSysMenu | platform::ws::kMinimizeBox |
                         platform::ws::kClipChildren | platform::ws::kPopup;
        if (mEnableMaximizeButton)
            style |= platform::ws::kMaximizeBox;
        int left = 0;
        int top = 0;
        int right = mWidth;
        int bottom = mHeight;
        // Grows the client rectangle to the outer one, so left and top come out zero or negative.
        // With a left of -3 and a kept place of 100, the window goes to 97 and its client area
        // begins at 100.
        platform::AdjustRectForStyle(left, top, right, bottom, style);
        int windowWidth = right - left;
        int windowHeight = bottom - top;

        platform::ScreenRect work = platform::DesktopWorkArea();
        int x = 64;
        int y = 64;
        // A mPreferredX of -1 means that no place has been kept.
        if (mPreferredX != -1) {
            // The kept place is the client area's; the window's rectangle
            // takes its frame around it.
            x = mPreferredX + left;
            y = mPreferredY + top;
            x = std::max(x, work.left + 4);
            y = std::max(y, work.top + 4);
            // Keeps the window inside a margin of 4. With a right edge of 1920 and a width of 806,
            // x becomes 1109 and the window ends at 1915. These checks come after the left and top
            // ones, so they win when the window does not fit.
            if (x + windowWidth >= work.right - 4)
                x = work.right - 4 - windowWidth - 1;
            if (y + windowHeight >= work.bottom - 4)
                y = work.bottom - 4 - windowHeight - 1;
        }
        mHWnd = platform::CreateAppWindow("MainWindow", mTitle, style, 0, x, y, windowWidth, windowHeight);
        // With no kept place the window is centred across and set a little above the middle: of
        // 400 spare pixels in height, 152 go above it.
        if (mPreferredX == -1 && mHWnd != nullptr) {
            int cx = work.left + (work.Width() - windowWidth) / 2;
            int cy = work.top + int(0.382 * double(work.Height() - windowHeight));
            platform::MoveAppWindow(mHWnd, cx, cy, windowWidth, windowHeight, false);
        }
        mPhysWindowed = true;
    } else {
        mHWnd = platform::CreateAppWindow("MainWindow", mTitle, platform::ws::kPopup | platform::ws::kVisible,
                                          platform::ws::kExTopmost, 0, 0, mWidth, mHeight);
        mPhysWindowed = false;
    }
    if (mHWnd == nullptr) {
        PopupAnsi("Failed to create the main window");
        DoExit(1);
    }
    // From here on messages reach HandleWindowMessage; those sent during creation got the default
    // handling.
    platform::SetAppWindowUserData(mHWnd, this);
    mCursorWindow = mHWnd;

    // The display object is made once and outlives the windows. Later calls initialise it again
    // for the new window.
    if (mDDInterface == nullptr) {
        mDDInterface = new DDInterface(this);
        mCursorDisplay = mDDInterface;
        bool is3D = false;
        if (RegistryReadBoolean("Is3D", &is3D)) {
            // While the choice was still automatic, any stored answer settles it, even a no.
            // Otherwise only a stored yes marks 3D as chosen.
            if (mAutoEnable3D) {
                mAutoEnable3D = false;
                mIs3DChosen = true;
            }
            if (is3D)
                mIs3DChosen = true;
            mDDInterface->mIs3D = is3D;
        }
    }

    int result = InitDisplayInterface();
    if (mDDInterface->mD3DTested && mDDInterface->mNoStoredResult)
        RegistryEraseValue(u"Is3D");

    if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mForceWindowed) {
            Popup(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            DoExit(1);
        }
        // Set before the switch, because SwitchScreenMode reads it. The switch calls MakeWindow
        // again, and that inner call does the rest of the work, so this one returns.
        mForceFullscreen = true;
        SwitchScreenModeWindowed(false);
        return;
    }
    if (!mIsWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        // Set before the switch so that, should the window then fail on colour depth, the branch
        // above ends the program and does not turn back to full screen.
        mForceWindowed = true;
        SwitchScreenModeWindowed(true);
    } else if (result != DDInterface::RESULT_OK) {
        // A failure with 3D on leads to another attempt without it. Set3DAcceleration runs
        // InitDisplayInterface again and, if that works, renews the images and the screen image
        // itself.
        if (result == DDInterface::RESULT_3D_FAIL || mDDInterface->mIs3D) {
            Set3DAcceleration(false);
            return;
        }
        HandleFailedDisplayInit(result);
    }

    bool wasActive = mActive;
    // Asked from the system, since an activation sent while the window was being made did not
    // reach this object.
    mActive = platform::ActiveAppWindow() == mHWnd;
    mPhysMinimized = false;
    // The old window can no longer report being restored, so the mute made when it was minimised
    // is undone here.
    if (mMinimized) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mMinimized = false;
        UpdateFocusState();
    }
    if (mActive != wasActive)
        UpdateFocusState();

    ReInitImages();
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
    // The source of the timer messages that end in HandleTimerMessage. The timer belongs to the
    // window, so each new window needs its own.
    platform::SetAppWindowTimer(mHWnd, 100, uint32_t(mFrameTime));
}

// The end of the line, used when no fallback is left: it tells the user and leaves the program.
void KorvoAppBase::HandleFailedDisplayInit(int result)
{
    Popup(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
          WidenString(DDInterface::ResultToString(result) + " " + mDDInterface->mErrorText));
    DoExit(1);
}

int KorvoAppBase::InitDisplayInterface()
{
    PreDisplayInitHook();
    // The re-initialisation goes over every live picture: it drops their
    // display copies, gives pixels to a picture that has none, and
    // palettises and purges them again. A picture the loading thread is
    // decoding has no pixels until its decoder asks for them: both threads
    // would make them, one pointer written over the other (a full-screen
    // picture's pixels lost with what was decoded into them), and a picture
    // being prepared would be palettised and purged by both at once. So a
    // re-initialisation asked for while loading (Alt+Enter over the logos,
    // a display lost and restored) waits for loading to end, the window
    // still meanwhile.
    WaitForLoadingThread();
    DeleteNativeImageData();
    int result = mDDInterface->Init(mHWnd, mPhysWindowed);
    mSyncRefreshRate = mDDInterface->mRefreshRate;
    // Recorded before the result is looked at, so a failed attempt leaves an event too. The rate
    // has one byte and must stay below 256.
    if (mRecordingDemoBuffer) {
        PrepareDemoEvent(DEMO_VIDEO_DATA);
        mDemoBuffer.WriteByte(mIsWindowed ? 1 : 0);
        mDemoBuffer.WriteByte(uint8_t(mSyncRefreshRate));
    }
    // On failure the bounds and the widgets keep their former size.
    if (result != DDInterface::RESULT_OK)
        return result;

    // Centres the display on the program's area: a width of 800 on a display of 640 gives 80, and
    // on one of 1000 it gives -100.
    mScreenBounds.mX = (mWidth - mDDInterface->mWidth) / 2;
    mScreenBounds.mY = (mHeight - mDDInterface->mHeight) / 2;
    mScreenBounds.mWidth = mDDInterface->mWidth;
    mScreenBounds.mHeight = mDDInterface->mHeight;
    mWidgetManager->Resize(mScreenBounds, mDDInterface->mPresentationRect);
    PostDisplayInitHook();
    return DDInterface::RESULT_OK;
}

void KorvoAppBase::SwitchScreenMode(bool wantWindowed, bool is3D, bool force)
{
    if (mForceFullscreen)
        wantWindowed = false;
    // With the mode unchanged the window is kept, and at most the display is initialised again for
    // the 3D setting.
    if (wantWindowed == mIsWindowed && !force) {
        Set3DAcceleration(is3D);
        return;
    }
    // Told not to initialise, because the window is about to be replaced and MakeWindow
    // initialises the display for the new one.
    Set3DAcceleration(is3D, false);
    mIsWindowed = wantWindowed;
    MakeWindow();
    if (mHWnd != nullptr) {
        if (mIsOpeningURL) {
            // Shown without taking activation, so the browser being opened stays in front.
            platform::ShowAppWindow(mHWnd, platform::sw::kShowNoActivate);
        } else {
            platform::ShowAppWindow(mHWnd, platform::sw::kShowNormal);
            platform::SetForegroundAppWindow(mHWnd);
        }
    }
    // The sound system was tied to the old window, which no longer exists, and needs the new one.
    if (mSoundManager != nullptr)
        mSoundManager->SetCooperativeWindow(mHWnd, mIsWindowed);
    RestartFrameTiming();
    // Told once the new window is up. On the way the window was hidden (a
    // key pressed meanwhile reaches no window), and before that the desktop
    // may have shown it for a moment at the size it now has again: SDL
    // leaves full screen before it hides a window.
    platform::OutputDebugText(mIsWindowed ? "Screen mode: window\n" : "Screen mode: full screen\n");
}

void KorvoAppBase::SwitchScreenModeWindowed(bool wantWindowed)
{
    SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

void KorvoAppBase::SwitchScreenModeCurrent()
{
    // The last argument forces the window to be made anew although neither the mode nor the 3D
    // setting changes.
    SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true);
}

void KorvoAppBase::Set3DAcceleration(bool is3D, bool reinit)
{
    if (mDDInterface == nullptr || mDDInterface->mIs3D == is3D)
        return;
    mUserChanged3DSetting = true;
    mDDInterface->mIs3D = is3D;
    if (!reinit)
        return;
    int result = InitDisplayInterface();
    if (result != DDInterface::RESULT_OK) {
        // Falls back at most once: the inner call runs with 3D off, and its failure goes to
        // HandleFailedDisplayInit.
        if (is3D)
            Set3DAcceleration(false, true);
        else
            HandleFailedDisplayInit(result);
        return;
    }
    ReInitImages();
    // Initialising may have replaced the screen image, so the widget manager gets the current one
    // before anything is drawn.
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

void KorvoAppBase::SetDrawToVideoSurface(bool videoSurface)
{
    if (videoSurface == mDrawToVideoSurface)
        return;
    // Kept even when there is no display yet. With one, its screen image is made anew, so the
    // widget manager's old pointer has to be replaced as well.
    mDrawToVideoSurface = videoSurface;
    if (mDDInterface == nullptr)
        return;
    mDDInterface->RecreateScreenImage(videoSurface);
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

// --- Cursors ------------------------------------------------------------------------------------------------

void KorvoAppBase::SetCursor(int cursorKind)
{
    // Any number is accepted here; EnforceCursor checks the range before it looks up an image, and
    // CursorOfKind gives the arrow for kinds it does not know.
    mCursorNum = cursorKind;
    EnforceCursor();
}

void KorvoAppBase::SetCursorImage(int cursorKind, MemoryImage* image)
{
    if (cursorKind < 0 || cursorKind >= NUM_CURSORS)
        return;
    // Keeps the bare pointer, so the image must live for as long as it is set. Null takes it away
    // and brings back the system's cursor for that kind.
    mCursorImages[cursorKind] = image;
    EnforceCursor();
}

void KorvoAppBase::SetAlwaysCustomCursor(bool on)
{
    mCustomCursorsEnabled = on;
    EnforceCursor();
}

platform::Cursor* KorvoAppBase::CursorOfKind(int kind)
{
    using platform::SystemCursor;
    switch (kind) {
    case CURSOR_HAND: return mHandCursor;
    case CURSOR_DRAGGING: return mDraggingCursor;
    case CURSOR_TEXT: return platform::LoadSystemCursor(SystemCursor::IBeam);
    case CURSOR_CIRCLE_SLASH: return platform::LoadSystemCursor(SystemCursor::No);
    case CURSOR_SIZEALL: return platform::LoadSystemCursor(SystemCursor::SizeAll);
    case CURSOR_SIZENESW: return platform::LoadSystemCursor(SystemCursor::SizeNESW);
    case CURSOR_SIZENS: return platform::LoadSystemCursor(SystemCursor::SizeNS);
    case CURSOR_SIZENWSE: return platform::LoadSystemCursor(SystemCursor::SizeNWSE);
    case CURSOR_SIZEWE: return platform::LoadSystemCursor(SystemCursor::SizeWE);
    case CURSOR_WAIT: return platform::LoadSystemCursor(SystemCursor::Wait);
    case CURSOR_NONE:
    case CURSOR_CUSTOM: return nullptr;
    default: return platform::LoadSystemCursor(SystemCursor::Arrow);
    }
}

// Settles on one of three states: the arrow when the pointer is outside or after a crash, an image
// drawn by the display itself, or a system cursor. It has to run again after a change to anything
// it reads, as the setters above do.
void KorvoAppBase::EnforceCursor()
{
    if (mDDInterface == nullptr)
        return;

    if (mCrashed || !mMouseIn) {
        platform::SetCurrentCursor(platform::LoadSystemCursor(platform::SystemCursor::Arrow));
        mSysCursor = true;
        if (mCrashed) {
            // The crash reporter's thread, while the faulting thread waits
            // for the report and may hold the display lock: the display's
            // own image is dropped only when the lock is free (nothing is
            // drawn after a crash anyway).
            CritSectTryLock lock(mDDInterface->mCritSect);
            if (lock.Held() && mDDInterface->SetCursorImage(nullptr))
                mCustomCursorDirty = true;
        } else if (mDDInterface->SetCursorImage(nullptr)) {
            mCustomCursorDirty = true;
        }
        return;
    }

    bool validKind = mCursorNum >= 0 && mCursorNum < NUM_CURSORS;
    MemoryImage* image = validKind ? mCursorImages[mCursorNum] : nullptr;
    // An image set for a kind is not enough by itself: custom cursors must be on, a demo playing,
    // or the kind be CURSOR_CUSTOM.
    if (image != nullptr && (mPlayingDemoBuffer || mCustomCursorsEnabled || mCursorNum == CURSOR_CUSTOM)) {
        if (mDDInterface->SetCursorImage(image))
            mCustomCursorDirty = true;
        if (mPlayingDemoBuffer) {
            int x = 0;
            int y = 0;
            // In playback the drawn image stands for the recorded pointer, so the real one stays
            // visible beside it, as the No sign over the game and as an arrow elsewhere.
            bool overGame = platform::GetPointerInClient(mHWnd, x, y) && x >= mScreenBounds.mX &&
                            y >= mScreenBounds.mY && x < mScreenBounds.mX + mScreenBounds.mWidth &&
                            y < mScreenBounds.mY + mScreenBounds.mHeight;
            platform::SetCurrentCursor(
                platform::LoadSystemCursor(overGame ? platform::SystemCursor::No : platform::SystemCursor::Arrow));
        } else {
            // The display draws the image, so the system's cursor is hidden to avoid showing two.
            platform::SetCurrentCursor(nullptr);
        }
        mSysCursor = false;
        return;
    }

    // The override replaces the cursor of the kind, but it is not reached when an own image was
    // used above.
    platform::SetCurrentCursor(mOverrideCursor != nullptr ? mOverrideCursor : CursorOfKind(mCursorNum));
    if (mDDInterface->SetCursorImage(nullptr))
        mCustomCursorDirty = true;
    mSysCursor = true;
}

void KorvoAppBase::StartCursorThread()
{
    mCursorThreadRunning = true;
    // Assigning over a thread that has not been joined ends the program under the rules of
    // std::thread. The thread leaves its loop when mShutdown is set, so the join waits for that.
    if (mCursorThread.joinable())
        mCursorThread.join();
    mCursorThread = std::thread([this] { CursorThreadMain(); });
}

void KorvoAppBase::CursorThreadMain()
{
    platform::ThreadCrashStack crashStack;
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    while (!mShutdown) {
        CursorThreadStep();
        platform::SleepMs(10);
    }
    mCursorThreadRunning = false;
}

void KorvoAppBase::CursorThreadStep()
{
    int x = 0;
    int y = 0;
    bool known;
    // While the demo's window is not yet shown, the pointer comes from the recorded positions
    // instead of the system.
    if (mPlayingDemoBuffer && !mDemoWindowShown) {
        GetLastDemoMouse(x, y);
        known = true;
    } else {
        // Taken once into a local, because MakeWindow may clear the field on the other thread
        // between the test and the use.
        platform::AppWindow* window = mCursorWindow;
        known = window != nullptr && platform::GetPointerInClient(window, x, y);
    }
    DDInterface* display = mCursorDisplay;
    if (!known || display == nullptr || !mHasDrawn)
        return;
    // Against where the cursor was drawn, not where this thread last saw the
    // pointer: a position handed on for a frame that then never came is
    // still drawn once the frame is overdue.
    if (x == display->mCursorDrawnX && y == display->mCursorDrawnY)
        return;
    const uint32_t now = platform::TickCountMs();
    // The signed difference stays right when the tick count wraps. With a next draw at 1000 and 16
    // ms per frame, the thread draws the cursor itself from 1022 on.
    if (int32_t(now - (mNextDrawTick + uint32_t(display->mMillisecondsPerFrame) + 5)) > 0) {
        display->SetCursorPos(x, y);
    } else {
        // The frame is not overdue yet, so the position is just left for it to use.
        display->mCursorX = x;
        display->mCursorY = y;
    }
}

} // namespace Korvo
