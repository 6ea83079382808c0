// The framework's music player by song id. This base is the silent player:
// every operation does nothing, and loading and the playing test answer
// false. The two library-backed players derive from it.
//
// Volumes and fade speeds are fractions: 1.0 is full level, and a fade speed
// is the change of volume per Update (the main loop calls it 100 times a
// second). An offset of -1 means "from the current position".
#pragma once

#include <string>

namespace Korvo {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    virtual bool LoadMusic(int songId, const std::string& fileName);
    virtual void PlayMusic(int songId, int offset, bool noLoop);
    virtual void StopMusic(int songId);
    virtual void PauseMusic(int songId);
    virtual void ResumeMusic(int songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int songId, int offset, double speed, bool noLoop);
    virtual void FadeOut(int songId, bool stopWhenSilent, double speed);
    virtual void FadeOutAll(bool stopWhenSilent, double speed);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongMaxVolume(int songId, double volume);
    virtual bool IsPlaying(int songId);
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(int songId, double amplify);
    virtual void Update();
};

} // namespace Korvo
