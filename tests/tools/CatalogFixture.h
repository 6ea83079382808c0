// A small, clean set of the board's catalogs in a scratch folder: one
// tileset of 49 faces sharing one tile picture, the board's animation and
// sprite files over one strip picture, a music list of one track, both
// stage lists and one character. The catalog checks find nothing in it.
//
// Line numbers the tests rely on:
// - "tilesets/a.set": face f's header, sprite and group are lines 3f-2, 3f-1, 3f;
// - "data/over.anim": 1 [Main], 2 Sprite, 3 Frames, 4 FrameDelay, 5 [Strip],
//   6 ImageFile, 7 Rects, 8 ColCount, 9 RowCount;
// - "data/Shuffle.anim": 1 [Main], 2 Sprite, 3 NeverEnding, 4 Frames;
// - "sounds/music/music.txt": 1 [Playlists], 2 "1=calm";
// - "stages/stages.txt": 1 [Stages], 2 "01=stages/s1.txt".
#pragma once

#include <string>

namespace catalogfixture {

// Writes the catalogs below the folder (which exists).
void WriteCatalogs(const std::string& dir);

// The tileset file's text with `faces` faces and the given group for one face
// (0 for none).
std::string TilesetText(int faces, int oddFace = 0, int oddGroup = 0);

} // namespace catalogfixture
