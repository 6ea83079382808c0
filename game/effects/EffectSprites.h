// The sprites of the animations the board's effects load by fixed name.
// Sprite images are loaded with the game's other pictures at start-up, so
// these are registered before the loading starts; an effect made later
// finds its sprite, picture and all, in the sprite cache.
#pragma once

namespace effects {

// Reads each effect animation's sprite into the sprite cache and registers
// its image with the images manager. Missing files register nothing.
void RegisterEffectSprites();

} // namespace effects
