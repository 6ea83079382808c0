// The tile layouts of a program folder ("Layouts/", every file in it) and the
// layouts the stage files name.
//
// What is checked in a layout file (section [info]):
// - Its lines end in CR LF (the ini reader keeps a lone CR or LF as text).
// - ITEMSCOUNT is 1 to 256 (a saved board stores tile numbers in a byte),
//   LAYERCOUNT 1 to 10, ROWCOUNT 1 to 24 and COLCOUNT 1 to 38 (the board's
//   grid; the hit test walks ROWCOUNT x COLCOUNT cells of it).
// - Every key "0" .. ITEMSCOUNT - 1 is there and reads as five integers
//   "layer;row;col;kind;group", kind 1 or more.
// - Every tile lies on a layer below LAYERCOUNT, with row + 2 <= 23 and
//   col + 2 <= 37 (so that every neighbour and cover test stays inside the
//   grid), its top-left quarter inside ROWCOUNT x COLCOUNT (else the pointer
//   never finds it), and col - row + 1 within -COLCOUNT .. COLCOUNT - 1 (else
//   it is in no draw list and never drawn).
// - Every tile shows whole between the board's frames where the board draws
//   it (its picture's top-left at 51 + 24 col + 6 layer, 85 + 31 row -
//   5 layer, 58 x 69): y 85 to 670, x 0 to 1024.
// - No two tiles of a layer share a half cell; a tile above layer 0 stands on
//   at least one occupied cell of the layer below.
// - Deal groups lie below LAYERCOUNT (the deal has lists for those only) and
//   each holds an even number of plain tiles (the deal gives pairs); at most
//   144 plain tiles in all (the deal's face table); an even number of goal
//   tiles (they pair only with each other, and the level ends when they are
//   all gone).
// - A chain (ends of kind c >= 8 in the file, bridge tiles of kind c + 1) has
//   exactly two ends and its bridge is complete on the full board: a
//   horizontal chain lists every tile between its two ends in the file as a
//   bridge tile, a vertical one has a bridge tile on every half row between
//   its ends. Otherwise it never opens.
// - A warning for special tiles (kind 4) on a board with remover tiles
//   (kind 5): the last pair of special tiles takes every remover tile.
//
// - What the layout is made for: the memory game's files "mem001.lay" to
//   "mem009.lay", or the game type in the key GAMETYPE (0 usual, the
//   default; 1 collection swap; 2 layer by layer). The game takes the type
//   from the level; a level whose "Type" differs from its layout's is an
//   error. A collection-swap layout holds plain and bonus tiles only, an
//   even number of plain tiles, and no deal-group rule; a layer-by-layer
//   layout plain tiles only, 2 to 42 on every layer up to its top; a memory
//   layout plain tiles only.
//
// How the layouts play (their deals, searched and played) is checked apart,
// in LayoutSolver.h.
// In the stage files ("stages/stages.txt" and "stages/stagessimple.txt",
// section [Stages], each key a stage file), every section whose name holds
// "Level" names in "Layout" a file that exists under "Layouts/".
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>
#include <vector>

class IniSection;

namespace datalint {

// What a layout is made for.
enum class LayoutUse { Usual = 0, SwapColl = 1, OneColl = 2, Memory = 3 };

// By its file name and its [info] section; by the file at the path.
LayoutUse UseOfLayout(const std::string& fileName, IniSection& info);
LayoutUse UseOfLayoutFile(const std::string& path);

// The files of the folder "Layouts" of the program folder, by name, as
// "<folder>/<file>" with the folder written as it is on disk.
std::vector<std::string> LayoutFiles(const std::string& programDir);
// Every file under the folder "Layouts" of the program folder, then the
// stage files' layout names.
void CheckLayouts(const std::string& programDir, Report& report);
// One layout file; rel is its name inside the program folder.
void CheckLayoutFile(const std::string& programDir, const std::string& rel, Report& report);
// The layout names of the levels of both stage lists that exist.
void CheckStageLayouts(const std::string& programDir, Report& report);

} // namespace datalint
