// Music through "fmod.dll": tracker modules, single samples decoded from
// ".ogg" files (kept as WAV files in the application-data folder's cache so
// later runs skip the decoding), and samples joined from an intro and a loop.
// A sample song plays on the library's channel whose number is its song id.
// The library is loaded when the player is made (a missing one ends the
// program); the sound manager initialises it when it decodes through it too.
#pragma once

#include "audio/MusicInterface.h"

#include <map>

namespace Korvo {

struct FSOUND_SAMPLE;
struct FMUSIC_MODULE;

struct FModMusicInfo {
    FSOUND_SAMPLE* mHSample = nullptr; // null for a module
    FMUSIC_MODULE* mHMusic = nullptr;  // null for a sample
    double mVolume = 0.0;
    double mVolumeAdd = 0.0;
    double mVolumeCap = 1.0;
    bool mStopOnFade = false;
    bool mRepeats = false; // a sample's loop mode
};

class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(const void* window);
    ~FModMusicInterface() override;
    FModMusicInterface(const FModMusicInterface&) = delete;
    FModMusicInterface& operator=(const FModMusicInterface&) = delete;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;

    // One sample made of an intro played once and a loop repeated after it;
    // both must have the same rate and mode.
    virtual bool LoadMusicIntroLoop(int songId, const std::string& introName, const std::string& loopName,
                                    bool repeat);
    // A sample from "<name>.ogg", through the cache.
    virtual bool LoadSampleMusic(int songId, const std::string& fileName, bool repeat);

    // The decoded sample of "<name>.ogg": from the cache file of the name's
    // base name when the library loads it, else decoded and then cached.
    FSOUND_SAMPLE* LoadCachedSample(const std::string& fileName);

    const FModMusicInfo* FindSong(int songId) const;

    std::map<int, FModMusicInfo> mMusicMap;
    double mMasterVolume = 1.0;
    int mMaxMusicVolume = 100;
    int mMaxSampleVolume = 100;

private:
    void SetLevel(int songId, const FModMusicInfo& info);
};

} // namespace Korvo
