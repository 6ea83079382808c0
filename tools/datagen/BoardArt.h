// The pictures of the board that the data files name by file: the tile
// faces of both tilesets, the tile shadow, the character's portrait
// and map picture, and the frame strips of the hover, selection and shuffle
// highlights.
#pragma once

#include "tools/datagen/Art.h"

#include <string>
#include <vector>

namespace datagen {

// A tile picture: the face, and the tile's thickness toward the lower left.
constexpr int kTileWidth = 58;
constexpr int kTileHeight = 69;
constexpr int kFaceCount = 49;
// The tile's shadow ("data/shadow.spr"): the tile with a margin all round,
// drawn centred on the tile.
constexpr int kShadowMargin = 8;
constexpr int kShadowWidth = kTileWidth + 2 * kShadowMargin;
constexpr int kShadowHeight = kTileHeight + 2 * kShadowMargin;

// The highlight strips: cells side by side in one row. The hover cell is the
// tile with a margin all round, so both centre on the same point.
constexpr int kHoverMargin = 11;
constexpr int kHoverCellWidth = kTileWidth + 2 * kHoverMargin;
constexpr int kHoverCellHeight = kTileHeight + 2 * kHoverMargin;
constexpr int kHoverFrames = 8;
// The selection's strip ("images/selected.png") has cells of the hover's
// size, as many: the selection goes on from the hover's frame.
constexpr int kSelectFrames = kHoverFrames;
// The hint's glow ("images/hint.png"): cells of the hover's size.
constexpr int kHintFrames = 8;
constexpr int kShuffleCell = 72;
constexpr int kShuffleFrames = 8;

// The veil over a tile that cannot be taken yet ("COLLGRAY"): the tile's
// size, drawn centred on it.
void BlockedVeil(Canvas& c);
void HoverFrames(Canvas& c);
void ShuffleFrames(Canvas& c);

// Every picture the tileset, the sprite files and the character catalog
// name; the glyphs come from the DejaVu fonts in fontDir.
std::vector<ImageSpec> BoardImages(const std::string& fontDir);

} // namespace datagen
