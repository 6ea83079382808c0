// The particle scenes of a program folder ("particles/*.ini"), read with
// the game's own curve and line readers.
//
// What is checked:
// - Every scene the game opens by name is there.
// - Every other file of the folder with Item sections reads as a scene (a
//   flat particle file, whose keys are in [Default], is left alone).
// - Every "Image" and "ShapeName" is a picture resource id of the game
//   (IMAGE_...) or a picture file that decodes; a TextRect lies inside its
//   picture file.
// - Every emitter has a picture, a NUMBER and an ALPHA (else it shows
//   nothing) and ends (NeverEnding would keep the board waiting for ever).
// - Every curve item reads as "t,value" (COLOR: "t,colour"), and a curve
//   whose last point lies before t = 1 is reported: from there the curve
//   gives its first value again, which is seldom what was meant.
// - Every LineIndex names a line; every line is of a known Type and has the
//   points it needs.
// - "Time" of [Main] is above 0.
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>
#include <vector>

namespace datalint {

// The scenes the game opens by name, as "particles/NAME.ini".
std::vector<std::string> GameSceneNames();

// The scenes under "particles", and those the game names.
void CheckParticleScenes(const std::string& programDir, Report& report);
// One scene; rel is its name inside the program folder.
void CheckParticleScene(const std::string& programDir, const std::string& rel, Report& report);

} // namespace datalint
