// Every game sound plays by name through the game's sound library: a sound
// description of that name, or a plain wave played through the description
// "base" (the interface sounds).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gamesound {

// The sound groups of the game's sound library.
inline constexpr int kEffectsGroup = 1;
inline constexpr int kMusicGroup = 3;

// Plays the sound description of that name, or with asBaseWave the wave of
// that name through the description "base". The sound's handle, 0 when none
// plays.
uint32_t PlayByName(const std::string& name, bool asBaseWave = false);

// The menus' tune (main menu, stage map, level list, clothes, high scores,
// the ending's pages)
// and the tune of the picture puzzles and the memory game.
inline constexpr const char* kMenuMusic = "music/mainmenu";
inline constexpr const char* kPuzzleMusic = "music/puzzle";

// Hears the name of every sound PlayByName is asked for, as it is asked,
// whether or not a device plays it: what a screen makes heard, and when, for
// the tests that follow it. One watcher at a time; an empty one stops.
using PlayWatcher = std::function<void(const std::string& name, bool asBaseWave)>;
void SetPlayWatcher(PlayWatcher watcher);

// The music fades out over 500 ms.
void FadeOutMusic();
// The menus' tune, unless it is playing already: what plays fades out and
// the tune fades in over 2 s (what it replaces fades out over 1 s). A tune
// once stopped starts again, though its name is still the music's last.
void PlayMenuMusic();
// The effect sounds fade out over 300 ms.
void FadeOutEffectSounds();

} // namespace gamesound
