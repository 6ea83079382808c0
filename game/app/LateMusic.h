// The music that is not needed before the menu: the puzzles' tune and every
// track of the board's playlists. Their files are read with the other sounds
// (no frame of play reads a file); a thread of their own, below the main
// thread's priority, decodes and keeps them behind the menu, so that no
// music decodes when it starts in play. A level that starts before the
// thread is done keeps what is left at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Sound {
class SoundDescr_t;
} // namespace Sound

class LateMusic {
public:
    // record: a line of the start-up record ("music kept", from the thread).
    // soundRunning: whether the game's sound library runs; without it nothing
    // is kept, neither by the thread nor at once.
    // work: what the thread runs, normally KeepTracks (the application lets a
    // test hold it, as a slow machine would).
    LateMusic(std::function<void(const std::string&)> record, std::function<bool()> soundRunning,
              std::function<void()> work);
    // Stops the thread, as Stop does.
    ~LateMusic();
    LateMusic(const LateMusic&) = delete;
    LateMusic& operator=(const LateMusic&) = delete;

    // The tracks' files, read now, replacing what was read before.
    void ReadTracks();
    // The thread's work: the tracks one by one, until none is left or it is
    // stopped.
    void KeepTracks();
    // The thread begins, once per run, when the sound library runs.
    void Start();
    // What the thread has not taken is kept here, at once, and the tracks the
    // thread is keeping are waited for.
    void KeepNow();
    // Stops the thread (between two tracks) and waits for it.
    void Stop();

private:
    bool KeepOneTrack();

    bool SoundRunning() const;

    std::function<void(const std::string&)> mRecord;
    std::function<bool()> mSoundRunning;
    std::function<void()> mWork;
    // Guards the list and the count of tracks being kept.
    std::mutex mLock;
    std::condition_variable mTrackKept;
    std::vector<std::unique_ptr<Sound::SoundDescr_t>> mTracks;
    int mKeeping = 0;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};
