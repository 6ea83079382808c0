// Music through "bass.dll": tracker modules, and ".wav", ".ogg" and ".mp3"
// files streamed from disk. The library is loaded when the player is made
// (a missing one ends the program) and freed when it goes.
#pragma once

#include "audio/MusicInterface.h"

#include <cstdint>
#include <map>

namespace Korvo {

struct BassMusicInfo {
    uint32_t mHMusic = 0;  // module handle, 0 for a stream
    uint32_t mHStream = 0; // stream handle, 0 for a module
    double mVolume = 0.0;
    double mVolumeAdd = 0.0; // added by every Update while not 0
    double mVolumeCap = 1.0;
    bool mStopOnFade = false;

    // The channel every channel call goes to.
    uint32_t GetHandle() const { return mHMusic != 0 ? mHMusic : mHStream; }
};

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(const void* window);
    ~BassMusicInterface() override;
    BassMusicInterface(const BassMusicInterface&) = delete;
    BassMusicInterface& operator=(const BassMusicInterface&) = delete;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplify) override;
    void Update() override;

    // The song's record, or null.
    const BassMusicInfo* FindSong(int songId) const;

    std::map<int, BassMusicInfo> mMusicMap;
    int mMaxMusicVolume = 40; // the overall scale of the older library

private:
    void SetLevel(const BassMusicInfo& info);
};

} // namespace Korvo
