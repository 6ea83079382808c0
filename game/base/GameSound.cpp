#include "game/base/GameSound.h"

#include "audio/SoundLib.h"

#include <utility>

namespace gamesound {

namespace {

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

void FadeOutEffectSounds() { Sound::StopSoundGroup(kEffectsGroup, 300); }

} // namespace gamesound
