/*
 * Passes the game's sound requests on to the sound library with the fade times used throughout.
 * PlayByName tells the watcher first, then plays.
 */
#include "game/base/GameSound.h"

#include "audio/SoundLib.h"

#include <utility>

namespace gamesound {

namespace {

// Built on first use, so a watcher can be set at any point, even during static initialisation.
PlayWatcher& Watcher()
{
    static PlayWatcher watcher;
    return watcher;
}

} // namespace

void SetPlayWatcher(PlayWatcher watcher) { Watcher() = std::move(watcher); }

uint32_t PlayByName(const std::string& name, bool asBaseWave)
{
    if (const PlayWatcher& watcher = Watcher())
        watcher(name, asBaseWave);
    if (asBaseWave)
        return Sound::PlaySoundDescrWithWave("base", name, 0);
    return Sound::PlaySoundDescr(name, 0);
}

void FadeOutMusic() { Sound::StopMusic(500); }

void PlayMenuMusic()
{
    if (!Sound::IsSoundInitialized())
        return;
    const uint32_t playing = Sound::GetCurrentMusicHandle();
    // The name alone is not enough: it can outlast the sound, so the handle must still be playing
    // too.
    if (Sound::GetCurrentMusicName() == kMenuMusic && playing != 0 && Sound::IsSoundPlaying(playing))
        return;
    FadeOutMusic();
    Sound::PlayMusic(kMenuMusic, 2000, 1000);
}

void FadeOutEffectSounds() { Sound::StopSoundGroup(kEffectsGroup, 300); }

} // namespace gamesound
