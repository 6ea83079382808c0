// The sounds the game plays by name, read from its code, and each one found
// in the program folder: a silent sound shows up at build time rather than
// as nothing heard in play.
//
// A name is played when it stands, as a string literal or as a constant
// whose name holds "Sound" (such as `kSound = "collappear"`), among the
// arguments of one of the game's sound calls:
// - `PlayByName` and `PlaySoundByName`: the wave of that name through the
//   description "base" when the last argument is `true`, else the sound
//   description of that name;
// - `PlaySound` and `PlayGameSound` (the board's and the picture puzzles'
//   helpers): the sound description of that name;
// - `PlayWave` (the helpers of the jewel game and the in-game menu): the
//   wave of that name through "base".
// A description is found by its file in "sounddescr" in any letter case, as
// the sound library looks it up (its wave is CheckSoundDescriptions'
// business); a wave by "sounds/<name>.ogg" or ".wav", and it must decode.
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>
#include <vector>

namespace datalint {

enum class PlayedAs { Description, Wave };

struct PlayedSound {
    std::string name;
    PlayedAs as = PlayedAs::Description;
    std::string file; // the source file of its first play, as scanned
    int line = 0;
};

// Every name the code plays, each name and way once (at its first play in
// file order), sorted by name.
std::vector<PlayedSound> SoundsPlayedInCode(const std::vector<std::string>& codeDirs);

// Each sound the code plays is there: its description, or its wave and the
// description "base" that plays it. Faults are told at the play in the code.
void CheckPlayedSounds(const std::string& programDir, const std::vector<std::string>& codeDirs, Report& report);

} // namespace datalint
