/*
 * Prepares music in two steps: ReadTracks fills a list of read files, then KeepOneTrack takes them
 * off the front and hands each to the sound library. The thread begun by Start and a caller of
 * KeepNow may both run that second step, sharing the list and the count of tracks in hand under
 * mLock. ReadTracks has to come first, since an empty list ends either loop at once.
 */
#include "game/app/LateMusic.h"

#include "audio/SoundDescr.h"
#include "audio/SoundLib.h"
#include "game/base/GameSound.h"
#include "game/catalogs/MusicList.h"
#include "platform/system/Process.h"

#include <algorithm>
#include <utility>

LateMusic::LateMusic(std::function<void(const std::string&)> record, std::function<bool()> soundRunning,
                     std::function<void()> work)
    : mRecord(std::move(record)), mSoundRunning(std::move(soundRunning)), mWork(std::move(work))
{
}

LateMusic::~LateMusic() { Stop(); }

void LateMusic::ReadTracks()
{
    // The puzzle tune leads the list, so it is kept first. A track named in two playlists is read
    // once.
    std::vector<std::string> tracks = {gamesound::kPuzzleMusic};
    for (const MusicPlaylist& list : gMusicPlaylists)
        for (const std::string& track : list)
            if (std::find(tracks.begin(), tracks.end(), "music/" + track) == tracks.end())
                tracks.push_back("music/" + track);
    std::vector<std::unique_ptr<Sound::SoundDescr_t>> read;
    for (const std::string& track : tracks)
        if (auto file = Sound::ReadMusicAside(track))
            read.push_back(std::move(file));
    const std::lock_guard<std::mutex> lock(mLock);
    mTracks = std::move(read);
}

bool LateMusic::KeepOneTrack()
{
    std::unique_ptr<Sound::SoundDescr_t> track;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        if (mTracks.empty())
            return false;
        track = std::move(mTracks.front());
        mTracks.erase(mTracks.begin());
        // Counted under the lock that removed the track, so KeepNow can't find the list empty and
        // the count 0 while a track is still in hand.
        ++mKeeping;
    }
    // Done outside the lock, so the other thread can take the next track meanwhile.
    Sound::KeepReadMusic(std::move(track));
    {
        const std::lock_guard<std::mutex> lock(mLock);
        --mKeeping;
    }
    mTrackKept.notify_all();
    return true;
}

void LateMusic::KeepTracks()
{
    while (!mStop && KeepOneTrack()) {
    }
    if (!mStop)
        mRecord("music kept");
}

bool LateMusic::SoundRunning() const { return mSoundRunning() && Sound::IsSoundInitialized(); }

void LateMusic::KeepNow()
{
    // Without the library nothing is kept, as the thread would keep nothing.
    if (!SoundRunning())
        return;
    // The thread, below the main thread's priority, may not have begun on a
    // busy machine.
    while (KeepOneTrack()) {
    }
    std::unique_lock<std::mutex> lock(mLock);
    mTrackKept.wait(lock, [this] { return mKeeping == 0; });
}

void LateMusic::Start()
{
    // A thread that has finished its work stays joinable until Stop joins it, so a second Start
    // before that does nothing.
    if (mThread.joinable() || !SoundRunning())
        return;
    // Cleared before the thread exists, or a flag left by an earlier Stop would end KeepTracks at
    // once.
    mStop = false;
    mThread = std::thread([this] {
        // Behind the menu: its frames and its music come first.
        platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
        mWork();
    });
}

void LateMusic::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}
