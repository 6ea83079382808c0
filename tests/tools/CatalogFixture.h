// A small, clean set of the board's catalogs in a scratch folder: one
// tileset of 49 faces sharing one tile picture, the board's animation and
// sprite files over one strip picture, a music list of one track, both
// stage lists, one character, one background, two jewel kinds and two
// clothes items. The catalog checks find nothing in it.
//
// Line numbers the tests rely on:
// - "tilesets/a.set": face f's header, sprite and group are lines 3f-2, 3f-1, 3f;
// - "data/over.anim": 1 [Main], 2 Sprite, 3 Frames, 4 FrameDelay, 5 [Strip],
//   6 ImageFile, 7 Rects, 8 ColCount, 9 RowCount;
// - "data/Shuffle.anim": 1 [Main], 2 Sprite, 3 NeverEnding, 4 Frames;
// - "sounds/music/music.txt": 1 [Playlists], 2 "1=calm";
// - "stages/stages.txt": 1 [Stages], 2 "01=stages/s1.txt";
// - "stages/s2.txt": 1 [Main], 2 Name, 3 Back, 4 Jewels, 5 Clothes;
// - "data/backs.txt": 1 [p], 2 Image, 3 Points;
// - "data/jewels.txt": 1 [gem], 2 Image, 3 [ring], 4 Image;
// - "data/clothes.txt": 1 [Main], 4 [girl], 5 Category, 6 ImageRoom,
//   7 DrawInfo, 8 [hat], 9 Category, 10 ImageRoom, 11 DrawInfo,
//   12 DeleteItems, 13 Count.
#pragma once

#include <string>

namespace catalogfixture {

// Writes the catalogs below the folder (which exists).
void WriteCatalogs(const std::string& dir);

// The tileset file's text with `faces` faces and the given group for one face
// (0 for none).
std::string TilesetText(int faces, int oddFace = 0, int oddGroup = 0);

} // namespace catalogfixture
