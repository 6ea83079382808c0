/*
 * Carries the application from construction to exit: default texts and libraries, start-up in
 * Init, the loading thread, and an ordered tear-down. Init reads the stored settings, then the
 * command line, and only then sets the current folder and creates windows, sound and music,
 * because each step uses values the earlier ones may change. Shutdown stops the running parts and
 * saves the settings; the destructor calls it first and then frees objects, threads and libraries.
 * Volumes are kept apart from the mute count, so muting does not lose them. The main and loading
 * threads meet through the started and completed flags, and the main thread must go on serving
 * message boxes while it waits.
 */
#include "framework/app/KorvoAppBase.h"

#include "audio/BassMusicInterface.h"
#include "audio/DSoundManager.h"
#include "audio/FModMusicInterface.h"
#include "audio/MusicInterface.h"
#include "core/MTRandom.h"
#include "core/PakInterface.h"
#include "core/StringUtil.h"
#include "framework/crash/CrashCatcher.h"
#include "framework/widgets/Dialog.h"
#include "framework/resources/ResourceManager.h"
#include "graphics/ImageLib.h"
#include "graphics/Font.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "platform/files/AppData.h"
#include "platform/system/CRand.h"
#include "platform/window/Clipboard.h"
#include "platform/system/Clock.h"
#include "platform/crash/CrashCapture.h"
#include "platform/system/DebugOutput.h"
#include "platform/display/DirectDraw.h"
#include "platform/window/MessageBox.h"
#include "platform/system/Modules.h"
#include "platform/system/Process.h"
#include "platform/system/ProgramImage.h"
#include "platform/system/SingleInstance.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstring>

namespace Korvo {

KorvoAppBase* gKorvoAppBase = nullptr;

std::atomic<bool> KorvoAppBase::sDisplayLost{false};
std::atomic<bool> KorvoAppBase::sScreenSaverIdle{false};

namespace {

using SharedFolderFn = int32_t (*)(const void*, int, const void*, uint32_t, char*);

// The shell's folder lookup of a library, with the library's handle; both
// null when the library is missing or lacks the entry point.
struct SharedFolderLookup {
    platform::Module* module = nullptr;
    SharedFolderFn fn = nullptr;
};

// On success the caller holds the library and must free it, but not before its last call of fn,
// which points into that library. On failure nothing stays loaded.
SharedFolderLookup FindSharedFolderLookup(const char* library)
{
    SharedFolderLookup lookup;
    lookup.module = platform::LoadModule(library);
    if (lookup.module == nullptr)
        return lookup;
    lookup.fn = reinterpret_cast<SharedFolderFn>(platform::GetModuleProc(lookup.module, "SHGetFolderPathA"));
    if (lookup.fn == nullptr) {
        platform::FreeModule(lookup.module);
        lookup.module = nullptr;
    }
    return lookup;
}

// A demo file name counts as absolute with a drive letter or a root.
bool IsAbsoluteDemoName(const std::string& name)
{
    // Guards the look at the second character below; a single character is therefore never
    // absolute.
    if (name.size() < 2)
        return false;
    if (name[1] == ':' || (name.size() > 2 && name[2] == '\\'))
        return true;
    // Our own absolute paths.
    return name[0] == '/';
}

// The program's two cursors, drawn as text: '#' black, '.' white, ' ' clear.
// 32 x 32, hot spots (11, 4) for the hand and (15, 10) for the drag hand.
const char* const kHandShape[] = {
    "                                ", "                                ",
    "                                ", "          ##                    ",
    "         #..#                   ", "         #..#                   ",
    "         #..#                   ", "         #..#                   ",
    "         #..###                 ", "         #..#..###              ",
    "         #..#..#..##            ", "         #..#..#..#.#           ",
    "      ## #........#..#          ", "     #..##...........#          ",
    "     #...#...........#          ", "      #..............#          ",
    "       #.............#          ", "       #............#           ",
    "        #...........#           ", "        #..........#            ",
    "         #.........#            ", "         #.........#            ",
    "         ###########            ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};
const char* const kDragShape[] = {
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "            ## ## ##            ", "           #..#..#..##          ",
    "           #..#..#..#.#         ", "         ##.........#..#        ",
    "        #..#...........#        ", "        #..............#        ",
    "         #.............#        ", "          #............#        ",
    "          #...........#         ", "           #..........#         ",
    "           #.........#          ", "            #........#          ",
    "            ##########          ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

// Needs 32 rows of 32 characters each; a shorter row would be read past its end.
platform::Cursor* MakeShapeCursor(const char* const* rows, int hotX, int hotY)
{
    uint8_t andMask[32 * 4];
    uint8_t xorMask[32 * 4];
    // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is, so the cursor starts out
    // fully clear. Black clears the AND bit, and white clears it and sets the XOR bit.
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0, sizeof xorMask);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            char c = rows[y][x];
            // The leftmost pixel is the highest bit of its byte. The hand's first '#', at x 10 and
            // y 3, clears bit 0x20 of byte 3 * 4 + 1 = 13.
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            if (c == '#' || c == '.')
                andMask[y * 4 + x / 8] &= uint8_t(~bit);
            if (c == '.')
                xorMask[y * 4 + x / 8] |= bit;
        }
    }
    return platform::CreateMonoCursor(hotX, hotY, 32, 32, andMask, xorMask);
}

} // namespace

// --- Construction ---------------------------------------------------------------

KorvoAppBase::KorvoAppBase()
{
    // Published before the rest of the constructor, so code called from here on can already find
    // the application.
    gKorvoAppBase = this;
    gAppServices = this;
    CrashCatcher::SetApplication(this);

    mVersionModule = platform::LoadModule("version.dll");
    mDSoundModule = platform::LoadModule("dsound.dll");
    // "ddraw.dll" is held by the display settings' own constructor.
    platform::Module* user32 = platform::LoadModule("user32.dll");
    if (user32 != nullptr) {
        mGetLastInputInfo = platform::GetModuleProc(user32, "GetLastInputInfo");
        // The library is kept only when the function was found, because the pointer is valid only
        // while the library stays loaded; the destructor lets it go.
        if (mGetLastInputInfo == nullptr)
            platform::FreeModule(user32);
        else
            mUser32Module = user32;
    }

    std::string programPath = platform::ProgramPath();
    mProductVersion = GetProductVersion(programPath);
    if (programPath.size() > 256)
        programPath.resize(256);
    mChangeDirTo = GetFileDir(programPath);

    mTimeLoaded = platform::TickCountMs();
    mLastDrawTick = mTimeLoaded;
    mNextDrawTick = mTimeLoaded;
    mWidth = 640;
    mHeight = 480;
    mFullScreenBitDepth = 16;
    mIsWindowed = true;

    // Defaults, which a later SetString with the same id replaces. Since they are present, the
    // default text a caller gives GetString is not used for these ids.
    SetString("DIALOG_BUTTON_OK", u"OK");
    SetString("DIALOG_BUTTON_CANCEL", u"CANCEL");
    SetString("UPDATE_CHECK_TITLE", u"Update Check");
    SetString("UPDATE_CHECK_BODY", u"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", u"Up to Date");
    SetString("UP_TO_DATE_BODY", u"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", u"New Version");
    SetString("NEW_VERSION_BODY",
              u"There is an update available for this product.  Would you like to visit the web site to download it?");

    // Still a bare name. Init puts the application-data folder in front of it once that folder is
    // known, unless the name is absolute.
    mDemoFileName = mDemoPrefix + ".dmo";
    LoadJ2KCodecLibrary();
    mWidgetManager = new WidgetManager(this);
    mResourceManager = new ResourceManager(this);
    // A tablet PC would copy instead of flipping; this platform has none.
    mTabletPC = false;
}

KorvoAppBase::~KorvoAppBase()
{
    // A crash from here on must not reach an object that is going away.
    if (CrashCatcher::Application() == this)
        CrashCatcher::SetApplication(nullptr);
    // Returns at once when the application was already shut down, so calling Shutdown before
    // deleting the object does no harm.
    Shutdown();

    if (mUserChanged3DSetting && mDDInterface != nullptr) {
        // The capability test never runs on this display, so without a stored
        // choice 3D that is off is not written, and 3D that is on is kept.
        bool stored = false;
        if (RegistryReadBoolean("Is3D", &stored) || mDDInterface->mIs3D)
            RegistryWriteBoolean("Is3D", mDDInterface->mIs3D);
    }

    DeleteAllDialogs();

    if (mInvisHWnd != nullptr) {
        // Destroying a window still sends it messages, so its link to this object is cut first.
        platform::SetAppWindowUserData(mInvisHWnd, nullptr);
        platform::DestroyAppWindow(mInvisHWnd);
        mInvisHWnd = nullptr;
    }

    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;

    {
        // The block ends, and the lock is released, before mDDInterface is deleted further down;
        // the lock lives inside that object.
        CritSectLock lock(DisplayLock());
        for (auto& [key, shared] : mSharedImageMap) {
            delete shared.mImage;
            shared.mImage = nullptr;
        }
        mSharedImageMap.clear();
    }

    delete mDemoTimeImage;
    mDemoTimeImage = nullptr;
    delete mDemoTimeFont;
    mDemoTimeFont = nullptr;
    delete mOverlayImage;
    mOverlayImage = nullptr;
    delete mOverlayFont;
    mOverlayFont = nullptr;
    mCursorDisplay = nullptr;
    delete mDDInterface;
    mDDInterface = nullptr;
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    if (mHWnd != nullptr) {
        platform::SetAppWindowUserData(mHWnd, nullptr);
        platform::DestroyAppWindow(mHWnd);
        mHWnd = nullptr;
    }

    // Waiting comes before joining because the loading thread may be asking for a message box,
    // which this wait shows; a bare join would then hang.
    WaitForLoadingThread();
    if (mLoadingThread.joinable())
        mLoadingThread.join();
    // A std::thread destroyed while still joinable ends the program, so both threads are joined
    // even when their work is long done.
    if (mCursorThread.joinable())
        mCursorThread.join();

    platform::DestroyCursor(mHandCursor);
    platform::DestroyCursor(mDraggingCursor);
    mHandCursor = nullptr;
    mDraggingCursor = nullptr;

    // Cleared only when it still names this object, so that another instance which has taken the
    // place stays registered.
    if (gKorvoAppBase == this)
        gKorvoAppBase = nullptr;
    if (gAppServices == this)
        gAppServices = nullptr;

    WriteDemoFile();

    // Held until this late, so a copy started during the tear-down still finds this one running.
    mMutex.reset();

    if (mDSoundModule != nullptr)
        platform::FreeModule(mDSoundModule);
    if (mVersionModule != nullptr)
        platform::FreeModule(mVersionModule);
    if (mUser32Module != nullptr)
        platform::FreeModule(mUser32Module);
}

CritSect& KorvoAppBase::DisplayLock()
{
    // Serves while there is no display. The lock returned changes when the display is created or
    // deleted, so it must not be held across either.
    static CritSect sNoDisplayLock;
    return mDDInterface != nullptr ? mDDInterface->mCritSect : sNoDisplayLock;
}

// --- Listeners -----------------------------------------------------------------------

void KorvoAppBase::ButtonPressClicks(int id, int /*clickCount*/)
{
    ButtonPress(id);
}

void KorvoAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    // The dialog's answer becomes an ordinary button id: for dialog 5, yes is 2005 and no is 3005,
    // and other buttons are ignored. Dialog ids must stay below 1000, or yes of dialog 1000 would
    // equal no of dialog 0.
    if (buttonId == DIALOG_FOOTER_YES)
        ButtonPress(2000 + dialogId);
    else if (buttonId == DIALOG_FOOTER_NO)
        ButtonPress(3000 + dialogId);
}

void KorvoAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    // Uses the same id ranges as the press, so a listener can pair the two.
    if (buttonId == DIALOG_FOOTER_YES)
        ButtonDepress(2000 + dialogId);
    else if (buttonId == DIALOG_FOOTER_NO)
        ButtonDepress(3000 + dialogId);
}

// --- Strings -------------------------------------------------------------------------------

std::u16string KorvoAppBase::GetString(const std::string& id, const std::u16string& defaultText)
{
    // Uses find and not the index operator, which would insert an empty text for an unknown id and
    // hide the default next time.
    auto it = mStringProperties.find(id);
    return it != mStringProperties.end() ? it->second : defaultText;
}

void KorvoAppBase::SetString(const std::string& id, const std::u16string& text)
{
    mStringProperties[id] = text;
}

std::string KorvoAppBase::GetClipboard()
{
    std::string text;
    // Playback must not depend on what happens to be on the clipboard, so the real one is not read
    // then.
    if (!mPlayingDemoBuffer)
        text = platform::ClipboardText();
    // A recorded string holds at most 65,535 bytes.
    if (text.size() > 0xFFFF)
        text.resize(0xFFFF);
    SyncString(text);
    return text;
}

// --- Sound front ---------------------------------------------------------------------------------

double KorvoAppBase::GetMusicVolume()
{
    return mMusicVolume;
}

double KorvoAppBase::GetSfxVolume()
{
    return mSfxVolume;
}

void KorvoAppBase::SetMusicVolume(double volume)
{
    // The wanted volume is stored even while muted or before the music exists. The interface gets
    // 0 while muted, and Init sends the stored value once the interface is created.
    mMusicVolume = volume;
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : mMusicVolume);
}

void KorvoAppBase::SetSfxVolume(double volume)
{
    // Same scheme as for the music: what is stored is the wanted volume, not the one in effect.
    mSfxVolume = volume;
    if (mSoundManager != nullptr)
        mSoundManager->SetVolume(mMuteCount > 0 ? 0.0 : mSfxVolume);
}

void KorvoAppBase::PlaySample(int soundId)
{
    if (mSoundManager == nullptr)
        return;
    // When no instance is to be had, the sound is dropped without an error.
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(unsigned(soundId)))
        instance->Play(false, true);
}

void KorvoAppBase::PlaySampleWithPan(int soundId, int pan)
{
    if (mSoundManager == nullptr)
        return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(unsigned(soundId))) {
        // Set before playing, so the sound starts at its place instead of jumping there.
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

double KorvoAppBase::GetMasterVolume()
{
    return mSoundManager != nullptr ? mSoundManager->GetMasterVolume() : 0.0;
}

void KorvoAppBase::SetMasterVolume(double volume)
{
    if (mSoundManager != nullptr)
        mSoundManager->SetMasterVolume(volume);
    // The effects volume follows the system volume, so the stored setting
    // matches what is heard.
    mSfxVolume = volume;
}

bool KorvoAppBase::IsMuted()
{
    return mMuteCount > 0;
}

void KorvoAppBase::Mute(bool autoMute)
{
    // Mutes nest: after two calls of Mute and one of Unmute the count is 1 and the sound stays
    // off. The count must change before the setters below run, since they choose between 0 and the
    // stored volume by it.
    ++mMuteCount;
    if (autoMute)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void KorvoAppBase::Unmute(bool autoMute)
{
    // A surplus Unmute changes no count. Each call should pass the same autoMute as the Mute it
    // undoes, or the two counts drift apart.
    if (mMuteCount > 0) {
        --mMuteCount;
        if (autoMute)
            --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void KorvoAppBase::CreateSoundManager()
{
    // An existing manager is kept. The main window is handed over here, so Init calls this after
    // MakeWindow.
    if (mSoundManager == nullptr)
        mSoundManager = new DSoundManager(mNoSoundNeeded ? nullptr : mHWnd, mWantFMod);
}

MusicInterface* KorvoAppBase::CreateMusicInterface(platform::AppWindow* window)
{
    // A plain MusicInterface rather than null, so Init can go on the same way without sound. The
    // destructor deletes whichever object is returned.
    if (mNoSoundNeeded)
        return new MusicInterface();
    if (mWantFMod)
        return new FModMusicInterface(window);
    return new BassMusicInterface(window);
}

// --- Start-up ------------------------------------------------------------------------------------------

void KorvoAppBase::Init()
{
    // Shutdown compares against this id to tell the main thread from others, so Init has to run on
    // the main thread.
    mPrimaryThreadId = platform::CurrentThreadId();
    if (mShutdown)
        return;

    if (mDDrawModule == nullptr || mDSoundModule == nullptr) {
        platform::ShowMessageBox(
            NarrowString(GetString("APP_REQUIRES_DIRECTX",
                                   std::u16string(u"This application requires DirectX to run.  You can get DirectX at ") +
                                       mSystemPartsUrl)),
            NarrowString(GetString("YOU_NEED_DIRECTX", u"You need DirectX")), platform::MessageBoxIcon::Error);
        DoExit(1);
    }

    PreInitHook();
    // Read before the command line is parsed, so an option there wins over a stored setting.
    ReadFromRegistry();

    SharedFolderLookup lookup = FindSharedFolderLookup("shell32.dll");
    if (lookup.fn == nullptr)
        lookup = FindSharedFolderLookup("shfolder.dll");
    if (lookup.fn != nullptr) {
        std::string path(platform::kMaxPathLength, '\0');
        // Without a folder from the system there is no application-data
        // folder: a bare "\Company\Product" would name a folder at the root.
        if (lookup.fn(nullptr, 0x23, nullptr, 0, path.data()) == 0 && path[0] != '\0') {
            // The call leaves a zero-terminated text in a longer buffer; without the cut, the
            // padding zeros would become part of every path built from it.
            path.resize(std::strlen(path.c_str()));
            // Has to precede the command line: -recnum, -playnum and -demofile build their file
            // names from this folder.
            SetAppDataFolder(AppDataFolderUnder(path));
            if (!IsAbsoluteDemoName(mDemoFileName))
                mDemoFileName = GetAppDataFolder() + mDemoFileName;
        }
        platform::FreeModule(lookup.module);
    }

    if (!mCmdLineParsed)
        ParseCommandLine();
    // Comes after the parsing, because -screensaver sets the flag, and before the instance check,
    // which reads mOnlyAllowOneCopyToRun.
    if (mIsScreenSaver)
        mOnlyAllowOneCopyToRun = false;

    // The folder may come from -changedir. A hook that returns true has changed the folder itself.
    // The pack below is named without a path, so this step comes first.
    if (!ChangeDirHook(mChangeDirTo))
        platform::SetCurrentFolder(mChangeDirTo);

    // A missing pack is no error: the files are then read from the folders.
    if (gPakInterface != nullptr)
        gPakInterface->AddPakFile("main.pak");

    std::u16string product = WidenString(mProductName);
    // The name contains the product, so copies of one product share the message while other
    // products get their own.
    mNotifyGameMessage = platform::RegisterMessageName(u"Notify" + product);

    bool alreadyHeld = false;
    mMutex = platform::NamedInstanceLock::Acquire(product + u"Mutex", alreadyHeld);
    // Ends the process when only one copy is allowed; otherwise it returns and this copy starts
    // without listening for nudges.
    if (alreadyHeld)
        HandleAlreadyRunning();
    else if (mMutex && mOnlyAllowOneCopyToRun) {
        // A second copy's nudge arrives while the main thread pumps messages
        // and goes to every top-level window as the notify message.
        platform::SetNudgeDelivery(
            [](uint32_t message) { platform::PostAppMessage(platform::kBroadcastWindow, message, 0, 0); });
        platform::SetMessagePumpHook(&platform::PollInstanceNudges);
        mMutex->ListenForNudges(mNotifyGameMessage);
    }

    mRandSeed = platform::TickCountMs();
    SeedRandom(mRandSeed);

    if (mPlayingDemoBuffer) {
        std::string error;
        if (!ReadDemoFile(error)) {
            mPlayingDemoBuffer = false;
            PopupAnsi(error);
            DoExit(1);
        }
    }

    // The game's own random numbers come from the C library's generator: a
    // recording and its playback seed it alike, or a replay would deal
    // other tiles than the run it replays.
    if (mRecordingDemoBuffer || mPlayingDemoBuffer)
        platform::CSRand(mRandSeed);
    else
        platform::CSRand(platform::TickCountMs());

    platform::RegisterAppWindowClass("MainWindow", &KorvoAppBase::WindowProc, platform::kClassDoubleClicks);
    platform::RegisterAppWindowClass("InvisWindow", &KorvoAppBase::WindowProc, 0);
    // A window without size; the music is created on it below, not on the main window.
    mInvisHWnd = platform::CreateAppWindow("InvisWindow", mTitle, 0, 0, 0, 0, 0, 0);
    platform::SetAppWindowUserData(mInvisHWnd, this);

    mHandCursor = MakeShapeCursor(kHandShape, 11, 4);
    mDraggingCursor = MakeShapeCursor(kDragShape, 15, 10);

    PreDisplayHook();
    // Comes after PreDisplayHook, so a screen size set by the hook is taken up.
    mWidgetManager->Resize(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));

    if (mIsWindowed && !mFullScreenWindow) {
        int fullWidth = 0;
        int fullHeight = 0;
        platform::FullScreenClientSize(fullWidth, fullHeight);
        // A window that reaches the available size in either direction is turned into full screen:
        // 640 x 480 stays a window where 1024 x 768 is available, but not where 640 x 480 is.
        if (mWidth >= fullWidth || mHeight >= fullHeight) {
            mIsWindowed = false;
            mForceFullscreen = true;
        }
    }

    if (mFullScreenWindow) {
        // The desktop's own mode is never changed here: full screen always
        // shows the logical screen scaled on the desktop mode.
        mFullScreenWindow = false;
        mIsWindowed = false;
    }

    MakeWindow();

    if (mPlayingDemoBuffer && mDemoBuffer.GetDataLen() > 0) {
        // Any other event stays read for the one it belongs to.
        if (ReadDemoHeader() && !mDemoNeedsCommand && !mDemoIsShortCmd && mDemoCmdNum == DEMO_VIDEO_DATA) {
            // Two bytes in a fixed order, the window mode and then the refresh rate. Afterwards
            // the event is marked as used up, so that the next header is read.
            mIsWindowed = mDemoBuffer.ReadByte() != 0;
            mSyncRefreshRate = mDemoBuffer.ReadByte();
            mDemoNeedsCommand = true;
        }
    }

    CreateSoundManager();
    // Volumes set before the manager existed were merely stored; this sends the stored one to it.
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mInvisHWnd);
    SetMusicVolume(mMusicVolume);

    if (mIsScreenSaver) {
        mCursorNum = CURSOR_NONE;
        EnforceCursor();
    }

    InitHook();
    // Set after InitHook returns, so code run by the hook still sees the application as not
    // initialised.
    mInitialized = true;
}

bool KorvoAppBase::ChangeDirHook(const std::string& /*folder*/)
{
    return false;
}

void KorvoAppBase::ParseCommandLine()
{
    // Set before the early returns, so a line without parameters also counts as parsed.
    mCmdLineParsed = true;
    std::string line = platform::CommandLine();
    std::size_t pathEnd;
    // Skips the program's own path, which may hold spaces when quoted: from "C:\My Games\g.exe"
    // -play, with the quotes, the text "-play" is left. An unclosed quote or no space means no
    // parameters.
    if (!line.empty() && line[0] == '"') {
        pathEnd = line.find('"', 1);
        if (pathEnd == std::string::npos)
            return;
    } else {
        pathEnd = line.find(' ');
        if (pathEnd == std::string::npos)
            return;
    }
    std::size_t space = line.find(' ', pathEnd);
    if (space == std::string::npos)
        return;
    ParseCommandLineText(line.substr(space + 1));
}

// Splits the text into name and value pairs. For -demofile="my run.dmo" -play the '=' switches to
// the value, the quote protects the space, and the closing quote ends the parameter. The space
// after it ends an empty one, which is dropped, and then -play follows.
void KorvoAppBase::ParseCommandLineText(const std::string& text)
{
    std::string name;
    std::string value;
    bool inQuote = false;
    bool onValue = false;
    auto endParam = [&]() {
        if (!name.empty())
            HandleCommandLineParam(name, value);
        name.clear();
        value.clear();
        onValue = false;
    };
    for (char c : text) {
        if (c == '"') {
            inQuote = !inQuote;
            if (!inQuote)
                endParam();
        } else if (c == ' ' && !inQuote) {
            endParam();
        } else if (c == '=') {
            onValue = true;
        } else if (onValue) {
            value += c;
        } else {
            name += c;
        }
    }
    // The last parameter has no space behind it and would be lost without this call.
    endParam();
}

void KorvoAppBase::HandleCommandLineParam(const std::string& name, const std::string& value)
{
    // Playing and recording exclude each other; each of these options sets one flag and clears the
    // other, so the last one given wins.
    if (name == "-play") {
        mPlayingDemoBuffer = true;
        mRecordingDemoBuffer = false;
    } else if (name == "-recnum") {
        // Starts at 0, so a value that yields no positive number falls back to 5.
        int keep = 0;
        StringToInt(value, keep);
        if (keep <= 0)
            keep = 5;
        // The rotation, the new recording and -playnum all use one folder.
        const std::string stem = GetNumberedDemoStem();
        // The new recording takes the number after the one returned: 7 gives 8. The sum is made in
        // a wider type, so the largest int does not overflow.
        long long number = static_cast<long long>(RotateDemoFiles(stem, keep, true)) + 1;
        mDemoFileName = stem + std::to_string(number) + ".dmo";
        mRecordingDemoBuffer = true;
        mPlayingDemoBuffer = false;
    } else if (name == "-playnum") {
        int back = 0;
        StringToInt(value, back);
        if (back < 1)
            back = 1;
        const std::string stem = GetNumberedDemoStem();
        // Counts back from the number returned, where 1 means that recording itself: with 7,
        // -playnum=3 plays number 5.
        long long number = static_cast<long long>(RotateDemoFiles(stem, 0, false)) - (back - 1);
        mDemoFileName = stem + std::to_string(number) + ".dmo";
        mPlayingDemoBuffer = true;
        mRecordingDemoBuffer = false;
    } else if (name == "-record") {
        mRecordingDemoBuffer = true;
        mPlayingDemoBuffer = false;
    } else if (name == "-demofile") {
        mDemoFileName = value;
        if (!IsAbsoluteDemoName(mDemoFileName))
            mDemoFileName = GetAppDataFolder() + mDemoFileName;
    } else if (name == "-crash") {
        // A deliberate memory-access fault, for the crash reporter: a store
        // into the first page, which is never mapped. Not through a null
        // pointer, which a checking build stops before it faults.
        volatile int* volatile nowhere = reinterpret_cast<volatile int*>(uintptr_t(16));
        *nowhere = 0;
    } else if (name == "-screensaver") {
        mIsScreenSaver = true;
    } else if (name == "-changedir") {
        mChangeDirTo = value;
    } else {
        // A name not known here stops the start, so an option needs its own branch above.
        Popup(GetString("INVALID_COMMANDLINE_PARAM", u"Invalid command line parameter: ") + WidenString(name));
        DoExit(1);
    }
}

std::string KorvoAppBase::GetNumberedDemoStem()
{
    if (IsAbsoluteDemoName(mDemoPrefix))
        return mDemoPrefix;
    return GetAppDataFolder() + mDemoPrefix;
}

bool KorvoAppBase::HandleAlreadyRunning()
{
    if (mOnlyAllowOneCopyToRun) {
        // The name must be put together exactly as the lock name in Init, or the running copy is
        // not reached.
        if (mNotifyGameMessage != 0)
            platform::NudgeInstance(WidenString(mProductName) + u"Mutex");
        DoExit(0);
    }
    return false;
}

void KorvoAppBase::HandleNotifyMessage(uintptr_t wParam, intptr_t /*lParam*/)
{
    // The nudge is posted with wParam 0, so other values are not meant for this. Without a main
    // window there is nothing to bring forward yet.
    if (wParam != 0 || mHWnd == nullptr)
        return;
    // Restored first, since bringing a minimised window to the foreground would not by itself show
    // its content.
    if (platform::IsAppWindowMinimized(mHWnd))
        platform::ShowAppWindow(mHWnd, platform::sw::kRestore);
    platform::SetForegroundAppWindow(mHWnd);
}

// --- Loading thread, shut-down and exit ---------------------------------------------------------

void KorvoAppBase::StartLoadingThread()
{
    if (mLoadingThreadStarted)
        return;
    // The flags are set before the thread exists, so a wait or a progress query right after this
    // call already counts the loading as started.
    mLoadingThreadRunning = true;
    // Raises the calling thread, not the new one, so the main thread is favoured over the loading.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    mLoadingThreadStarted = true;
    mLoadingThread = std::thread([this] { LoadingThreadMain(); });
}

void KorvoAppBase::LoadingThreadMain()
{
    // A stack overflow while loading is reported like any other crash.
    platform::ThreadCrashStack crashStack;
    LoadingThreadProc();
    // Counted from the application's construction, not from the start of this thread.
    platform::OutputDebugText(
        StrFormat("Resource Loading Time: %d\r\n", int(platform::TickCountMs() - mTimeLoaded)));
    // Must stay the last step: once it is set, WaitForLoadingThread returns and the main thread
    // may go on to tear things down.
    mLoadingThreadCompleted = true;
}

void KorvoAppBase::WaitForLoadingThread()
{
    // A box the loading thread asks for meanwhile (a damaged font) waits for
    // the main thread: it is shown from here, or the two would wait for each
    // other.
    while (mLoadingThreadStarted && !mLoadingThreadCompleted) {
        platform::ServiceMessageBoxRequests();
        platform::SleepMs(20);
    }
}

double KorvoAppBase::GetLoadingThreadProgress()
{
    if (mLoaded)
        return 1.0;
    if (!mLoadingThreadStarted)
        return 0.0;
    // Each counter read once: the loading thread may move them meanwhile.
    const int total = mNumLoadingThreadTasks;
    const int completed = mCompletedLoadingThreadTasks;
    // No tasks announced yet; this also avoids dividing by zero.
    if (total == 0)
        return 0.0;
    // More tasks may be completed than were announced: 12 of 10 still gives 1.0.
    return std::min(double(completed) / double(total), 1.0);
}

void KorvoAppBase::Shutdown()
{
    // Another thread only leaves a request and returns; the shut-down itself is not done there.
    // Before Init the id is 0 and the call goes through from whichever thread makes it.
    if (mPrimaryThreadId != 0 && platform::CurrentThreadId() != mPrimaryThreadId) {
        mYieldMainThread = true;
        return;
    }
    if (mShutdown)
        return;

    mExitToTop = true;
    // Set before the hook runs, so a Shutdown called from within the hook returns at once instead
    // of starting over.
    mShutdown = true;
    ShutdownHook();

    if (mPlayingDemoBuffer) {
        // Done before WriteToRegistry, so that the settings saved after a playback carry these
        // volumes and not the ones the playback left behind.
        SetMusicVolume(mDemoMusicVolume);
        SetSfxVolume(mDemoSfxVolume);
    }

    // The cursor thread has to finish before the display mode and the window are touched; it is
    // joined later, in the destructor.
    while (mCursorThreadRunning)
        platform::SleepMs(10);

    if (mMusicInterface != nullptr)
        mMusicInterface->StopAllMusic();

    if (!mIsWindowed && mDDInterface != nullptr && mDDInterface->mDD != nullptr)
        mDDInterface->mDD->RestoreDisplayMode();

    if (mHWnd != nullptr)
        platform::ShowAppWindow(mHWnd, platform::sw::kHide);

    // Settings that were never read are not written, or the defaults would replace what the user
    // has stored.
    if (mReadFromRegistry)
        WriteToRegistry();

    FreeJ2KCodecLibrary();
}

void KorvoAppBase::DoExit(int code)
{
    mFullScreenWindow = false;
    // Callers such as Init carry on without a return after DoExit, so they rely on this call not
    // coming back.
    platform::ExitProcess(code);
}

void KorvoAppBase::CrashOccurred()
{
    mMusicVolume = 0;
    SetMusicVolume(0);
    // Hides the window in the crashed state; the effects volume is left as it is.
    if (mHWnd != nullptr)
        platform::ShowAppWindow(mHWnd, platform::sw::kHide);
    // Set before EnforceCursor, so the cursor is chosen with the crash already known.
    mCrashed = true;
    EnforceCursor();
}

} // namespace Korvo
