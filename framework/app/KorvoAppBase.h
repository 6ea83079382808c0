// The one application object of a program built on the framework. It owns the
// main window and an invisible one, the display, the widget manager and the
// sound objects; it starts the program up, runs the fixed-step main loop,
// queues window messages and hands them to the widgets one per loop step,
// keeps the standing settings in the settings store, runs the loading thread
// and tears everything down in order.
//
// A program derives its own class, sets its defaults in its constructor and
// overrides the hooks; the entry point makes the object, calls Init, then
// Start, and deletes it when Start returns.
#pragma once

#include "core/Buffer.h"
#include "core/CritSect.h"
#include "core/Profiler.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/SharedImageRef.h"
#include "graphics/display/DisplayApp.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
struct Module;
class AppWindow;
struct Cursor;
class NamedInstanceLock;
} // namespace platform

namespace Korvo {

class DDImage;
class Dialog;
class Font;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class Widget;

// Cursor kinds.
enum {
    CURSOR_POINTER = 0,
    CURSOR_HAND = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
    CURSOR_CIRCLE_SLASH = 4,
    CURSOR_SIZEALL = 5,
    CURSOR_SIZENESW = 6,
    CURSOR_SIZENS = 7,
    CURSOR_SIZENWSE = 8,
    CURSOR_SIZEWE = 9,
    CURSOR_WAIT = 10,
    CURSOR_NONE = 11,
    CURSOR_CUSTOM = 12,
    NUM_CURSORS = 13,
};

// Demo event codes of the window and settings events.
enum {
    DEMO_MOUSE_POSITION = 0,
    DEMO_ACTIVATE_APP = 1,
    DEMO_SIZE = 2,
    DEMO_KEY_DOWN = 3,
    DEMO_KEY_UP = 4,
    DEMO_KEY_CHAR = 5,
    DEMO_CLOSE = 6,
    DEMO_MOUSE_ENTER = 7,
    DEMO_MOUSE_EXIT = 8,
    DEMO_LOADING_COMPLETE = 9,
    DEMO_REGISTRY_GETSUBKEYS = 10,
    DEMO_REGISTRY_READ = 11,
    DEMO_REGISTRY_WRITE = 12,
    DEMO_REGISTRY_ERASE = 13,
    DEMO_FILE_EXISTS = 14,
    DEMO_FILE_READ = 15,
    DEMO_FILE_WRITE = 16,
    DEMO_HTTP_RESULT = 17,
    DEMO_SYNC = 18,
    DEMO_MOUSE_WHEEL = 21,
    DEMO_VIDEO_DATA = 23,
    DEMO_IDLE = 31,
};

struct DeferredMessage {
    platform::AppWindow* mWindow = nullptr;
    uint32_t mMessage = 0;
    uintptr_t mWParam = 0;
    intptr_t mLParam = 0;
};

struct SafeDeleteEntry {
    int mUpdateAppDepth = 0;
    Widget* mWidget = nullptr;
};

struct DemoMarker {
    std::u16string mName;
    int mUpdateCnt = 0;
};

using SharedImageMap = std::map<std::pair<std::string, std::string>, SharedImage>;
using StringWStringMap = std::map<std::string, std::u16string>;

class KorvoAppBase : public DisplayApp, public ButtonListener, public DialogListener {
public:
    KorvoAppBase();
    ~KorvoAppBase() override;

    // --- Button and dialog listeners -------------------------------------------
    void ButtonPressClicks(int id, int clickCount) override;
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // --- Main loop ------------------------------------------------------------------
    virtual bool Process(bool allowSleep = true);
    virtual void UpdateFrames();
    virtual bool DoUpdateFrames();
    virtual void DoUpdateFramesF(float fraction);
    virtual void Start();
    virtual void DoMainLoop();
    virtual bool UpdateAppStep(bool* updated = nullptr);
    virtual bool UpdateApp();
    virtual bool DrawDirtyStuff();
    // Shows the frame, or only the part clipRect of it; areas, when given,
    // are the only parts of clipRect that changed.
    virtual void Redraw(const Rect* clipRect = nullptr, const std::vector<Rect>* areas = nullptr);
    virtual void SafeDeleteWidget(Widget* widget);

    // --- Window, display and cursors -----------------------------------------------
    virtual void MakeWindow();
    virtual void EnforceCursor();
    virtual void SwitchScreenMode(bool wantWindowed, bool is3D, bool force = false);
    virtual void SwitchScreenModeWindowed(bool wantWindowed);
    virtual void SwitchScreenModeCurrent();
    virtual void SetDrawToVideoSurface(bool videoSurface);
    virtual void PreDisplayInitHook() {}
    virtual void PostDisplayInitHook() {}
    int InitDisplayInterface();
    void Set3DAcceleration(bool is3D, bool reinit = true);
    void SetCursor(int cursorKind);
    int GetCursor() const { return mCursorNum; }
    void SetCursorImage(int cursorKind, MemoryImage* image);
    void SetAlwaysCustomCursor(bool on);
    virtual void StartCursorThread();

    // --- Images -------------------------------------------------------------------------
    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void Remove3DData(MemoryImage* image) override;
    bool Is3DAccelerated() override;
    SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant) override;
    // isNew: whether this call made the image (the first request, or a
    // request after a failed load, which is tried again).
    SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew);
    NativeDisplay* GetNativeDisplay() override;
    bool DownloadTexture(MemoryImage* image, uint32_t* bits) override;
    virtual void ReInitImages();
    virtual void DeleteNativeImageData();
    virtual void DeleteExtraImageData();
    virtual DDImage* GetImage(const std::string& fileName, bool commitBits = true);
    // New images the caller owns: a rectangle of an image, or all of it.
    DDImage* CopyImageRect(MemoryImage* image, const Rect& rect);
    DDImage* CopyImage(MemoryImage* image);
    // Whether the display's 3D capability test ran and found 3D usable, and
    // usable without reservations.
    bool Is3DAccelerationSupported();
    bool Is3DAccelerationRecommended();
    // Colours and the byte-scaled HSL of the colour-cycling animations: hue,
    // saturation and lightness 0 to 255, packed hue in the low byte, then
    // saturation, then lightness, 0xFF on top.
    static uint32_t HSLToRGB(int hue, int saturation, int lightness);
    static uint32_t RGBToHSL(int red, int green, int blue);

    // --- Screenshots and the image dump --------------------------------------------------
    // Writes what the display shows to "_screenshots/imageN.png" in the
    // application-data folder, N one above the highest number there; nothing
    // without a display or its draw surface.
    void TakeScreenshot();
    // Replaces the folder "_dump" of the application-data folder with every
    // live image as a PNG file and a 64 x 64 JPEG thumbnail, and the report
    // "imagelist.html" listing them by the memory they hold, largest first.
    void DumpImages();

    // --- Loading thread and shut-down -------------------------------------------------
    virtual void LoadingThreadCompleted() {}
    virtual void LoadingThreadProc() {}
    virtual double GetLoadingThreadProgress();
    void StartLoadingThread();
    void WaitForLoadingThread();
    virtual void Shutdown();
    virtual void ShutdownHook() {}
    virtual void PreTerminate() {}
    // Called by the crash reporter on its own thread while the faulting
    // thread waits, perhaps holding the display lock: silences the music,
    // hides the window, sets the crashed flag and shows the arrow, without
    // waiting for a lock that thread may hold. An override must not either.
    virtual void CrashOccurred();
    [[noreturn]] void DoExit(int code);

    // --- Start-up ---------------------------------------------------------------------------
    virtual void Init();
    virtual void InitHook() {}
    virtual void PreInitHook() {}
    virtual void PreDisplayHook() {}
    virtual void ParseCommandLine();
    virtual void ParseCommandLineText(const std::string& text);
    virtual void HandleCommandLineParam(const std::string& name, const std::string& value);
    virtual bool HandleAlreadyRunning();
    virtual void HandleNotifyMessage(uintptr_t wParam, intptr_t lParam);
    virtual bool ChangeDirHook(const std::string& folder);
    // Makes the sound manager when there is none yet: with the main window,
    // or with none (a silent manager) when no sound is needed.
    virtual void CreateSoundManager();
    // The silent player when no sound is needed, else the library-backed one.
    virtual MusicInterface* CreateMusicInterface(platform::AppWindow* window);

    // --- Messages -------------------------------------------------------------------------
    // The one window procedure of both window classes.
    static intptr_t WindowProc(platform::AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t HandleWindowMessage(platform::AppWindow* window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam);
    bool ProcessDeferredMessages(bool singleMessage);
    virtual bool IsAltKeyUsed(char16_t c);
    virtual bool DebugKeyDown(int key);
    virtual bool DebugKeyDownAsync(int key, bool ctrlDown, bool altDown);
    // The debug overlay's images: the frames per second (refreshed once a
    // second) and the mouse position.
    virtual void DrawFpsOverlay();
    virtual void DrawMouseOverlay(int x, int y);
    // The "Video Stats" box, and its text.
    virtual void ShowVideoStats();
    std::string VideoStatsText();
    virtual void CloseRequestAsync() {}
    virtual bool AppCanRestore();
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    void UpdateFocusState();
    // Asks the system's browser to open the address; false when it refused
    // at once. Whether the browser came up is judged later from the focus
    // (URLOpenSucceeded or URLOpenFailed); the program then shuts down when
    // shutdownAfter was set. A second call for the address being opened only
    // answers true.
    virtual bool OpenURL(const std::string& url, bool shutdownAfter);
    virtual void URLOpenFailed(const std::string& url);
    virtual void URLOpenSucceeded(const std::string& url);
    void ClearKeysDown();
    void ToggleSilence();
    void RestartFrameTiming();

    // --- Demo events of the window and settings code ------------------------------------
    void WriteDemoTimingBlock();
    void PrepareDemoEvent(int code);
    bool ReadDemoHeader();
    void RecordMouseEvent(uint32_t message, intptr_t lParam);
    // Loads the demo file for playback; false with the reason in error.
    bool ReadDemoFile(std::string& error);
    // Writes the recording to the demo file name; false when not recording
    // or when the file could not be written.
    bool WriteDemoFile();
    // Values from outside that a recording stores and a playback replays:
    // live, the value is recorded and kept; in playback the recorded one
    // replaces it.
    void SyncData(Buffer& buffer);
    void SyncString(std::string& text);
    // One boolean through SyncData: a live run keeps 0 or 1.
    void SyncByte(uint8_t& value);
    // Whole-file reads and writes that a recording stores and a playback
    // replays, so saved games and scores come out the same in a replay.
    // Reads through the pack layer into buffer; false when the file cannot be
    // read. With doNotSync the disk is read and nothing recorded, also in
    // playback.
    bool ReadBufferFromFile(const std::string& fileName, Buffer& buffer, bool doNotSync = false);
    // Whether the file can be opened (pack layer first).
    bool FileExists(const std::string& fileName);
    // Creates the folders of the path and replaces the file whole (never half
    // written); false when it could not be written. Nothing is written in
    // playback. The file keeps the access rights the system gives it.
    bool WriteBytesToFile(const std::string& fileName, const uint8_t* data, int length);
    bool WriteBufferToFile(const std::string& fileName, const Buffer& buffer);
    // Feeds the recorded events due at this update to the program.
    virtual void ProcessDemo();
    // The time left until the end of the demo at normal speed, "hh:mm:ss".
    std::u16string DemoTimeLeftText() const;
    // Redraws the demo time image at most once a second of demo time.
    virtual void DrawDemoTimeOverlay();
    // The highest number among the files prefix<N>.dmo of the current folder
    // (0 when none); with deleteOldest and keep or more of them, deletes the
    // lowest-numbered one.
    int RotateDemoFiles(const std::string& prefix, int keep, bool deleteOldest);
    // Where the numbered demo files are, as a prefix for RotateDemoFiles:
    // the demo file prefix in the application-data folder (the prefix alone
    // when it names its own folder). Recording and playback of numbered
    // files both look there.
    std::string GetNumberedDemoStem();
    // The playback windows, run modally over the game until they close: the
    // demo's markers ahead of playback, and a time before the end of the
    // demo. 1 when the demo jump target was set, 0 when the window closed
    // without a change, -1 when it could not be shown (no screen, one of
    // them already open, or shut down). Frame timing restarts afterwards.
    virtual int ShowDemoMarkerList();
    virtual int ShowDemoJumpToTime();
    bool CanShowDemoWindow();

    // --- Settings store -------------------------------------------------------------------
    bool RegistryWrite(const std::string& valueName, uint32_t type, const uint8_t* value, uint32_t length);
    bool RegistryWriteString(const std::string& valueName, const std::string& value) override;
    std::string GetRegistryKey() const override { return mRegKey; }
    bool RegistryWriteInteger(const std::string& valueName, int value);
    bool RegistryWriteBoolean(const std::string& valueName, bool value);
    bool RegistryWriteData(const std::string& valueName, const uint8_t* value, uint32_t length);
    bool RegistryRead(const std::string& valueName, uint32_t* type, uint8_t* value, uint32_t* length);
    bool RegistryReadString(const std::string& valueName, std::string* value);
    bool RegistryReadInteger(const std::string& valueName, int* value);
    bool RegistryReadBoolean(const std::string& valueName, bool* value);
    bool RegistryReadData(const std::string& valueName, uint8_t* value, uint32_t* length);
    bool RegistryEraseKey(const std::u16string& keyName);
    void RegistryEraseValue(const std::u16string& valueName);
    virtual void WriteToRegistry();
    virtual void ReadFromRegistry();

    // --- Sound front ------------------------------------------------------------------------
    // Volumes are 0 to 1. While any mute is open the music and the effects
    // get 0; the stored volumes stay as they are.
    virtual void PlaySample(int soundId);
    // pan: -10000 (left) to 10000 (right).
    virtual void PlaySampleWithPan(int soundId, int pan);
    // The system's wave-out volume; the sound manager must exist.
    virtual double GetMasterVolume();
    virtual void SetMasterVolume(double volume);
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual bool IsMuted();
    virtual void Mute(bool autoMute = false);
    virtual void Unmute(bool autoMute = false);

    // --- Strings --------------------------------------------------------------------------------
    std::u16string GetString(const std::string& id, const std::u16string& defaultText);
    void SetString(const std::string& id, const std::u16string& text);

    // The clipboard's text (empty while a demo plays back: the recorded
    // text is returned instead).
    std::string GetClipboard();
    // Puts the 8-bit text on the clipboard; nothing while a demo plays back
    // or when the clipboard cannot be taken.
    virtual void CopyToClipboard(const std::string& text);

    // --- Product version and crash information -----------------------------------------------
    // The product version of a program file, "" when it has none or the
    // version library is missing. The constructor stores the program's own.
    virtual std::string GetProductVersion(const std::string& path);
    // The application's lines of a crash report: product, version, run time,
    // screen mode and main thread.
    virtual std::string GetCrashInfoText();
    // Form fields a crash upload adds (name to value); the base adds none.
    virtual void GetCrashReportFields(std::map<std::string, std::string>& fields);
    // A demo file for the crash reporter to attach; the base has none.
    virtual std::string GetCrashDemoFileName();
    // The application-data folder Init names below the system's per-user
    // data folder: the company's folder, and the product's in it.
    std::string AppDataFolderUnder(const std::string& base) const;
    // One step of the passes over the desktop's top-level windows around a
    // change of the desktop's mode: remembers where a shown, not minimised
    // window is, or moves a remembered one back there (always, with
    // restoreOnly; otherwise only windows remembered before). Always true,
    // so that the pass goes on. The remembered places last for the process.
    static bool RememberWindowRect(platform::AppWindow* window, bool restoreOnly);

    // --- Dialogs and message boxes ---------------------------------------------------------------
    // A framework dialog with these values, not registered.
    virtual Dialog* NewDialog(int id, bool isModal, const std::u16string& header, const std::u16string& lines,
                              const std::u16string& footer, int buttonMode);
    // Replaces any dialog of the id with a new one and registers it.
    virtual Dialog* DoDialog(int id, bool isModal, const std::u16string& header, const std::u16string& lines,
                             const std::u16string& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void AddDialogWidget(Dialog* dialog);
    // Registers the dialog under the id (killing a dialog the id had), places
    // one of width 0 on the screen, adds it to the widget manager and, when
    // it is modal, makes it the modal layer.
    virtual void AddDialog(int id, Dialog* dialog);
    virtual bool KillDialogWidget(Dialog* dialog);
    virtual bool KillDialog(int id);
    // Unregisters the dialog of the id; false when there is none. With
    // deleteWidget it is deleted after the current update, never at once.
    virtual bool KillDialogEx(int id, bool removeWidget, bool deleteWidget);
    virtual int GetDialogCount();
    virtual void ModalOpen() {}
    virtual void ModalClose() {}
    // The system's message box (flags and answers as the system's); in
    // screensaver mode the text goes to the error log and the answer is OK.
    virtual int MsgBox(const std::u16string& text, const std::u16string& caption, uint32_t flags = 0);
    virtual int MsgBoxAnsi(const std::string& text, const std::string& caption, uint32_t flags = 0);
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual void Popup(const std::u16string& text);
    void PopupAnsi(const std::string& text) override;
    // Shows the resource manager's error text; with exit set the program
    // then ends with a failure code. Returns exit.
    virtual bool ShowResourceError(bool exit = false);
    // Reads "properties\resources.xml" into the resource manager; a manifest
    // that cannot be read shows its error and ends the program.
    void LoadResourceManifest();
    // One line in "ScrError.txt" beside the program: emptied by the first
    // line of the run, appended to after.
    virtual void LogScreenSaverError(const std::string& text);

    // --- Identity, folders and screen ---------------------------------------------------------
    uint32_t mRandSeed = 0;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::u16string mTitle = u"KorvoApp";
    std::string mRegKey;
    // Where the system parts the program needs can be had; named by the
    // start-up message when they are missing.
    std::u16string mSystemPartsUrl = u"https://www.debian.org/distrib/packages";
    std::string mChangeDirTo;
    int mNoCatchupCountdown = 0;
    // Where the window's client area stands on the desktop (kept in the
    // settings); -1: not chosen yet, the window is centred.
    int mPreferredX = -1;
    int mPreferredY = -1;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    double mDemoMusicVolume = 0;
    double mDemoSfxVolume = 0;
    bool mNoSoundNeeded = false;
    bool mWantFMod = false;
    bool mCmdLineParsed = false;
    bool mAllowExtendedChars = true;
    std::unique_ptr<platform::NamedInstanceLock> mMutex;
    bool mOnlyAllowOneCopyToRun = true;
    uint32_t mNotifyGameMessage = 0;
    CritSect mCritSect;

    WidgetManager* mWidgetManager = nullptr;
    std::atomic<uint32_t> mPrimaryThreadId{0};
    bool mCrashed = false;
    std::atomic<bool> mShutdown{false};
    std::atomic<bool> mExitToTop{false};
    bool mPhysWindowed = true;
    bool mFullScreenWindow = false; // the desktop mode is switched for full screen
    bool mForceFullscreen = false;
    bool mForceWindowed = false;
    bool mInitialized = false;
    uint32_t mTimeLoaded = 0;
    platform::AppWindow* mHWnd = nullptr;
    platform::AppWindow* mInvisHWnd = nullptr;
    bool mIsScreenSaver = false;
    bool mAllowMonitorPowersave = true;
    std::list<DeferredMessage> mDeferredMessages;
    bool mTabletPC = false;
    MusicInterface* mMusicInterface = nullptr;
    SoundManager* mSoundManager = nullptr;
    ResourceManager* mResourceManager = nullptr;
    bool mDrawToVideoSurface = false;
    bool mReadFromRegistry = false;
    std::string mProductVersion;
    MemoryImage* mCursorImages[NUM_CURSORS] = {};
    platform::Cursor* mOverrideCursor = nullptr;
    bool mIsOpeningURL = false;
    bool mShutdownOnURLOpen = false;
    std::string mOpeningURL;
    uint32_t mOpeningURLTime = 0;
    uint32_t mLastTimerTime = 0;
    uint32_t mLastBigDelayTime = 0;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mDemoMute = false;
    bool mMuteOnLostFocus = true;
    std::set<MemoryImage*> mMemoryImageSet;
    SharedImageMap mSharedImageMap;

    // --- Frame timing and statistics ---------------------------------------------------------
    int mNonDrawCount = 0;
    int mFrameTime = 10;
    // Drawn but not yet presented: the whole screen, or only this area.
    bool mPresentWhole = true;
    Rect mPresentArea;
    std::vector<Rect> mPresentAreas; // a few areas within mPresentArea
    bool mIsDrawing = false;
    bool mLastDrawWasEmpty = false;
    bool mHasPendingDraw = true;
    double mPendingUpdatesAcc = 0;
    double mUpdateFTimeAcc = 0;
    uint32_t mLastTimeCheck = 0;
    uint32_t mLastUserInputTick = 0;
    int mSleepCount = 0;
    int mDrawCount = 0;
    int mUpdateCount = 0;
    int mUpdateAppState = 0;
    int mUpdateAppDepth = 0;
    double mUpdateMultiplier = 1.0;
    // The updates a developer's fast forward (Alt+F10) runs for
    // every one of the clock.
    static constexpr double kFastForwardMultiplier = 8.0;
    bool mPaused = false;
    int mFastForwardToUpdateNum = 0;
    bool mFastForwardToMarker = false;
    bool mFastForwardStep = false;
    uint32_t mLastDrawTick = 0;
    std::atomic<uint32_t> mNextDrawTick{0}; // read by the cursor thread
    int mStepMode = 0;
    int mCursorNum = CURSOR_POINTER;
    platform::Cursor* mHandCursor = nullptr;
    platform::Cursor* mDraggingCursor = nullptr;
    std::list<SafeDeleteEntry> mSafeDeleteList;
    bool mMouseIn = false;
    bool mRunning = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mPhysMinimized = false;
    bool mIsDisabled = false;
    bool mHasFocus = true;
    int mDrawTime = 0;
    int mScreenBltTime = 0;
    bool mAutoStartLoadingThread = true;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadCompleted{false};
    bool mLoaded = false; // the completion has been seen
    std::atomic<bool> mLoadingThreadRunning{false};
    // While the loading thread runs the loop gives it time: a sleep after
    // each update and a frame at most every 50 ms. An application that
    // loads behind a moving screen clears it for that screen's frames.
    bool mYieldToLoadingThread = true;
    std::atomic<bool> mYieldMainThread{false}; // shut-down asked from another thread
    std::atomic<bool> mCursorThreadRunning{false};
    bool mSysCursor = true;
    bool mCustomCursorsEnabled = false;
    bool mCustomCursorDirty = false;
    bool mLastShutdownWasGraceful = true;
    // Counted by the loading thread, read by the main thread's progress.
    std::atomic<int> mNumLoadingThreadTasks{0};
    std::atomic<int> mCompletedLoadingThreadTasks{0};
    bool mRecordingDemoBuffer = false;
    std::atomic<bool> mPlayingDemoBuffer{false}; // read by the cursor thread
    bool mManualShutdown = false;
    std::string mDemoPrefix = "korvoapp";
    std::string mDemoFileName;
    Buffer mDemoBuffer;
    int mDemoLength = 0;
    // The format of the demo played back (the reader's); recordings are
    // written in the newest.
    int mDemoVersion = kDemoFileVersion;
    static constexpr int kDemoFileVersion = 3;
    // The last mouse position of the demo, x and y in one word: the cursor
    // thread never pairs the x of one position with the y of another.
    std::atomic<uint64_t> mLastDemoMouse{0};
    void SetLastDemoMouse(int x, int y);
    void GetLastDemoMouse(int& x, int& y) const;
    int mLastDemoUpdateCnt = 0;
    bool mDemoNeedsCommand = true;
    bool mDemoIsShortCmd = false;
    int mDemoCmdNum = 0;
    int mDemoCmdOrder = -1;
    int mDemoCmdBitPos = 0;
    bool mDemoLoadingComplete = false;
    std::list<DemoMarker> mDemoMarkerList;
    // Set while a playback window is open: the live pointer and keys are
    // its own (read by the cursor thread).
    std::atomic<bool> mDemoWindowShown{false};
    bool mDebugKeysEnabled = false;
    // The debug overlay is shown (during playback the time left with it).
    bool mOverlayShown = false;
    DDImage* mDemoTimeImage = nullptr;
    Font* mDemoTimeFont = nullptr;
    uint32_t mDemoTimeDrawTick = 0;
    // 0: frames per second, 1: mouse position.
    int mOverlayMode = 0;
    // The image of the frames-per-second and mouse overlays, its font and
    // the text it shows.
    DDImage* mOverlayImage = nullptr;
    Font* mOverlayFont = nullptr;
    std::u16string mOverlayText;
    // Frames drawn since the rate was last shown, over the time on the timer;
    // the first showing after the overlay is switched on reads 0.
    PerfTimer mFPSTimer;
    int mFPSFrameCount = 0;
    int mFPSShown = 0;
    bool mFPSResetRequest = false;
    bool mEnableMaximizeButton = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int mSyncRefreshRate = 100;
    bool mVSyncUpdates = false;
    std::atomic<bool> mVSyncBroken{false};
    int mVSyncBrokenCount = 0;
    uint32_t mVSyncBrokenTestStartTick = 0;
    // The fixed steps the updates of the batch stood for (more than one each
    // under vsync pacing at a refresh below 100 Hz).
    double mVSyncBrokenTestSteps = 0;
    bool mSoftVSyncWait = true;
    bool mUserChanged3DSetting = false;
    bool mIs3DChosen = false;
    StringWStringMap mStringProperties;
    // The registered dialogs by id, and in the order of registration.
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;

    // Set by the loop: the last present failed, and the system screen saver
    // should be allowed to start.
    static std::atomic<bool> sDisplayLost;
    static std::atomic<bool> sScreenSaverIdle;

    // Ids of the buttons of a dialog's footer, and the offsets at which the
    // application hears them.
    enum { DIALOG_FOOTER_YES = 1000, DIALOG_FOOTER_NO = 1001 };

protected:
    void ProcessSafeDeleteList();
    // Takes every registered dialog out of the tree and deletes it, with the
    // widgets waiting for deletion. A derived application calls it before it
    // frees what its dialogs use.
    void DeleteAllDialogs();
    // What follows an update that ran: the whole steps still owed, then the
    // fractional update; countTowardsDraw counts them against the draw cap.
    void CompleteUpdate(double updateFraction, bool countTowardsDraw);
    void HandlePlaybackKey(char16_t key);
    // The playback action of the event whose header was read last.
    void PlayDemoEvent();
    void RecordDeferredMessage(const DeferredMessage& message);
    void HandleDeferredMessage(const DeferredMessage& message);
    void HandleTimerMessage();
    // The screensaver mode's filter; true when it handled the message.
    bool ScreenSaverFilter(platform::AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                           intptr_t& result);
    platform::Cursor* CursorOfKind(int kind);
    void UpdateFTimeAcc();
    void ScreenSaverCheck(uint32_t now);
    // A recorded success bit of the settings events, and its recording.
    bool ReadRecordedSuccess();
    void RecordSuccess(int code, bool success);
    bool ReadFromRegistryHelper(const std::string& valueName, uint32_t* type, uint8_t* value, uint32_t* length);
    void HandleFailedDisplayInit(int result);

    std::thread mLoadingThread;
    std::thread mCursorThread;
    uint32_t mLastDisplayRecoveryTick = 0;
    uint32_t mLastMonitorPowerTick = 0;
    // What the cursor thread reads of the window, the display and the draws.
    std::atomic<platform::AppWindow*> mCursorWindow{nullptr};
    std::atomic<DDInterface*> mCursorDisplay{nullptr};
    std::atomic<bool> mHasDrawn{false};
    // One look of the cursor thread at the pointer: when it is not where the
    // display last drew the cursor, the cursor follows it, on the screen at
    // once when no frame is due, else in the next frame.
    void CursorThreadStep();
    uint32_t mLastScreenSaverCheck = 0;
    uint32_t mLastBatchDrawTick = 0;
    uint32_t mRunStartTick = 0;

private:
    void LoadingThreadMain();
    void CursorThreadMain();
    // The display's lock, or one of our own while there is no display.
    CritSect& DisplayLock();

    platform::Module* mVersionModule = nullptr;
    platform::Module* mDSoundModule = nullptr;
    platform::Module* mUser32Module = nullptr;
    void (*mGetLastInputInfo)() = nullptr;
    // The version library's entry points, looked up on first use.
    bool mVersionProcsLooked = false;
    void (*mGetFileVersionInfoSize)() = nullptr;
    void (*mGetFileVersionInfo)() = nullptr;
    void (*mVerQueryValue)() = nullptr;
};

// The one application object, or null.
extern KorvoAppBase* gKorvoAppBase;

// The whole file through the pack layer, as ReadBufferFromFile reads it but
// without a demo taking part (for readers that run without an application);
// false when it cannot be opened or read, or is too large for a Buffer.
bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes);

} // namespace Korvo
