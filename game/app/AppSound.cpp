#include "game/app/AppSound.h"

#include "audio/SoundLib.h"
#include "core/storage/FileStg.h"
#include "game/app/LateMusic.h"
#include "game/base/GameSound.h"
#include "platform/system/OsVersion.h"

void AppSound::OpenStorages(const std::string& programFolder)
{
    if (programFolder.empty())
        return;
    mDescrStorage = new FileStg_t(nullptr, programFolder + "/sounddescr", false);
    mWaveStorage = new FileStg_t(nullptr, programFolder + "/sounds", false);
}

void AppSound::UseStorages()
{
    Sound::SetWaveStorage(mWaveStorage);
    Sound::SetDescrStorage(mDescrStorage);
}

void AppSound::ReleaseStorages()
{
    if (Sound::GetWaveStorage() == mWaveStorage)
        Sound::SetWaveStorage(nullptr);
    if (Sound::GetDescrStorage() == mDescrStorage)
        Sound::SetDescrStorage(nullptr);
    for (Stg_t** storage : {&mWaveStorage, &mDescrStorage}) {
        if (*storage != nullptr)
            (*storage)->Release();
        *storage = nullptr;
    }
}

bool AppSound::Open(const platform::AppWindow* window)
{
    platform::OsVersionInfo version;
    const bool noStreaming = platform::GetOsVersion(version, false) && version.majorVersion > 5;
    // The library reports broken descriptions and a device that will not be
    // set up by throwing; the game then runs without sound.
    try {
        return Sound::SoundInit(window, noStreaming);
    } catch (...) {
        try {
            Sound::SoundShutdown();
        } catch (...) {
        }
        return false;
    }
}

bool AppSound::Keep()
{
    if (!Sound::IsSoundInitialized())
        return false;
    try {
        // Every sound is read now, at the start: none in the middle of play.
        // So is the menu's tune, and the files of the other tracks, which
        // are decoded behind the menu.
        Sound::KeepWaves("base");
        Sound::KeepMusic(gamesound::kMenuMusic);
        mLateMusic.ReadTracks();
        return true;
    } catch (...) {
        try {
            Sound::SoundShutdown();
        } catch (...) {
        }
        return false;
    }
}

void AppSound::OpenEarly(const platform::AppWindow* window)
{
    mOpenedEarly = Open(window);
    mRunning = mOpenedEarly;
}

bool AppSound::StartAfterLoading(const std::function<bool()>& start, double effectsVolume, double musicVolume)
{
    // Opened behind the logos, the library has its sounds from the loading
    // thread; otherwise it starts now.
    mRunning = (mOpenedEarly ? Sound::IsSoundInitialized() : start()) && Sound::IsSoundInitialized();
    if (mRunning) {
        Sound::SetGroupVolume(gamesound::kEffectsGroup, int(effectsVolume * 100));
        Sound::SetGroupVolume(gamesound::kMusicGroup, int(musicVolume * 100));
    }
    return mRunning;
}

void AppSound::OnFocusReturned(double effectsVolume)
{
    if (!mRunning || !Sound::IsSoundInitialized())
        return;
    Sound::SetGroupVolume(gamesound::kEffectsGroup, int(effectsVolume * 100));
    mNudgeVolume = Sound::GetGroupVolume(gamesound::kMusicGroup);
    if (mNudgeVolume > 0) {
        mNudgeCount = 2;
        mNudgeStep = 1;
    }
}

void AppSound::NudgeMusic(int updateCount)
{
    // Streamed music takes its volume again only when the volume changes:
    // one step up, then back.
    if (updateCount % 25 != 0 || mNudgeCount <= 0)
        return;
    int volume = Sound::GetGroupVolume(gamesound::kMusicGroup);
    --mNudgeCount;
    volume += mNudgeStep;
    mNudgeStep = -mNudgeStep;
    if (mNudgeCount == 0)
        volume = mNudgeVolume;
    Sound::SetGroupVolume(gamesound::kMusicGroup, volume);
}

void AppSound::Shutdown()
{
    Sound::SoundShutdown();
    mRunning = false;
}

void AppSound::ShutdownIfRunning()
{
    if (mRunning)
        Shutdown();
}
