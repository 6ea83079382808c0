#include "game/base/GameSound.h"

#include "audio/SoundLib.h"

namespace gamesound {

uint32_t PlayByName(const std::string& name, bool asBaseWave)
{
    if (asBaseWave)
        return Sound::PlaySoundDescrWithWave("base", name, 0);
    return Sound::PlaySoundDescr(name, 0);
}

void FadeOutMusic() { Sound::StopMusic(500); }

void FadeOutEffectSounds() { Sound::StopSoundGroup(kEffectsGroup, 300); }

} // namespace gamesound
