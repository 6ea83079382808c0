/*
 * Loads two animation files into temporary objects, keeping only what the loading itself leaves
 * behind in the sprite cache.
 */
#include "game/effects/EffectSprites.h"

#include "game/effects/AnimObject2.h"
#include "game/effects/EffectMode.h"
#include "game/effects/HintEffect.h"

namespace effects {

void RegisterEffectSprites()
{
    for (const char* file : {HintEffect::kAnimFile, EffectMode::kAnimFile}) {
        AnimObject2 anim;
        anim.LoadFromFile(file);
    }
}

} // namespace effects
