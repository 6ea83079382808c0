// Sprite descriptions and the global sprite cache.
//
// A description names an image and lists cell rectangles inside it; one of
// them, the active rectangle, is what Draw shows. Descriptions come from a
// sprite file (its section "Main") or from a section of an animation file:
//
//   ImageFile=...      image file; also the id it is registered under
//   AlphaFile=...      separate alpha image (optional)
//   Attributes=...     image flags as free text (see ImagesManager)
//   Rects=x,y,w,h;...  cell rectangles
//   ColCount, RowCount a grid of cells repeating the first rectangle
//   ActiveRect=n       the cell that starts as the active rectangle
//
// The cache owns its descriptions; they stay valid until
// SpriteCache::DeleteAll, so users may keep the pointers.
#pragma once

#include "core/Transform2D.h"
#include "graphics/Rect.h"

#include <map>
#include <string>
#include <vector>

class IniSection;

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class SpriteDescr {
public:
    // Files may list at most this many cells (listed and grid cells
    // together); the rest are dropped. Far beyond any real sheet, and it
    // keeps a hostile "ColCount" x "RowCount" from exhausting memory.
    static constexpr int kMaxCells = 4096;

    // Reads the keys above; always true. A section without any rectangle
    // has no cells (no grid can be derived), and an "ActiveRect" that names
    // no cell leaves the active rectangle empty, so nothing is drawn.
    bool LoadFromSection(IniSection* section);
    // Reads the section "Main" of the file; false when the file gave no
    // section.
    bool LoadFromFile(const std::string& fileName);
    // Copies image, cells, active rectangle, name and offsets; not the three
    // file strings.
    void Assign(const SpriteDescr& other);
    // n cells, every one equal to rect (n below 0 counts as 0).
    void SetRects(int n, const Korvo::Rect& rect);

    // Draws the active rectangle at (x, y), or centred on it (integer
    // halves). Nothing without an image or when the active rectangle is empty
    // or reaches outside the image.
    void Draw(Korvo::Graphics& g, float x, float y, bool centred);
    // Where Draw puts the top left corner of a rectangle width x height on
    // the 2D road, in whole pixels.
    static Korvo::Point PlacedCorner(float x, float y, int width, int height, bool centred);
    // Draws the active rectangle through the transform at (offsetX, offsetY).
    void DrawTransformed(Korvo::Graphics& g, const Korvo::Transform2D& transform);

    // Whether the active rectangle is a non-empty part of the image.
    bool CanDraw() const;

    std::string imageFile;
    std::string alphaFile;
    std::string attributes;
    Korvo::MemoryImage* image = nullptr; // never owned
    std::vector<Korvo::Rect> cells;
    Korvo::Rect activeRect;
    std::string name; // the cache key
    int offsetX = 0;
    int offsetY = 0;
};

// The one map from a key (a sprite file or animation file name) to its
// description.
class SpriteCache {
public:
    using Map = std::map<std::string, SpriteDescr*>;

    // The description cached under the key, or null; loads nothing.
    static SpriteDescr* Find(const std::string& key);
    // Looks up the image of every description that has none yet.
    static void ResolveImages();
    // Deletes every description and empties the map, so no entry is left
    // pointing at a deleted description.
    static void DeleteAll();
    static Map& Entries();
};

// The description of a sprite file, cached under its name; read on the
// first call. When registerImage is set the image is registered with the
// images manager; when loadImage is set (and the image is still missing) it
// is looked up. Null when the file cannot be read; nothing is cached then.
SpriteDescr* GetSprite(const std::string& name, bool loadImage, bool registerImage);
// As GetSprite, but a new description is read from the section.
SpriteDescr* GetSpriteFromSection(const std::string& key, IniSection* section, bool loadImage,
                                  bool registerImage);
