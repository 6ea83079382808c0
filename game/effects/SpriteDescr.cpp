/*
 * Reads sprite descriptions from ini sections, draws one cell of their image, and keeps them in a
 * process-wide map. GetSprite and GetSpriteFromSection both go through FetchSprite, which reads a
 * description only when the key is new and otherwise hands back the cached one. The image pointer
 * is filled separately, by FetchSprite or ResolveImages, and until then CanDraw makes both draw
 * methods do nothing. Callers using the same key share one object, so changing its active
 * rectangle changes it for all of them.
 */
#include "game/effects/SpriteDescr.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/EffectsParse.h"
#include "game/base/ImagesManager.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Positions beyond this are far off any screen; clamping keeps the
// truncation to int defined.
constexpr float kCoordLimit = 1.0e7f;

// "%d,%d,%d,%d": as many of the four as match; the rest stay 0.
Korvo::Rect ReadRect(const std::string& item)
{
    // A short item keeps the numbers read so far: "10,20,30" ends before a fourth comma and gives
    // the rectangle (10, 20, 30, 0). The loop relies on ScanInt moving p past the number.
    int v[4] = {0, 0, 0, 0};
    const char* p = item.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != ',')
                break;
            ++p;
        }
        if (!effects::ScanInt(p, v[i]))
            break;
    }
    return Korvo::Rect(v[0], v[1], v[2], v[3]);
}

} // namespace

bool SpriteDescr::LoadFromSection(IniSection* section)
{
    section->GetString("ImageFile", "", imageFile);
    section->GetString("AlphaFile", "", alphaFile);
    section->GetString("Attributes", "", attributes);
    const int colCount = section->GetInt("ColCount", 0);
    const int rowCount = section->GetInt("RowCount", 0);
    std::string rectsText;
    section->GetString("Rects", "", rectsText);

    std::vector<std::string> items;
    Korvo::SplitString(rectsText.c_str(), ';', items);
    // Cells are appended without clearing, so loading expects a fresh description, as FetchSprite
    // passes; a second load would add to the first one's cells.
    for (const std::string& item : items) {
        if (static_cast<int>(cells.size()) >= kMaxCells)
            break;
        cells.push_back(ReadRect(item));
    }

    // With a first rectangle 0,0,32,32, ColCount 3 and RowCount 2, this adds (32,0), (64,0),
    // (0,32), (32,32) and (64,32), six cells in all. If Rects lists several, the grid cells follow
    // after all of them.
    if (!cells.empty() && colCount > 0 && rowCount > 0) {
        // A copy, not a reference: emplace_back below may reallocate the vector.
        const Korvo::Rect cell0 = cells[0];
        for (int i = 0; i < rowCount && static_cast<int>(cells.size()) < kMaxCells; ++i) {
            for (int j = 0; j < colCount && static_cast<int>(cells.size()) < kMaxCells; ++j) {
                if (i == 0 && j == 0)
                    continue;
                // In 64 bits: a file may give any numbers. The conversion
                // back wraps, which only gives a cell outside the image.
                const int64_t cx = int64_t(cell0.mX) + int64_t(j) * cell0.mWidth;
                const int64_t cy = int64_t(cell0.mY) + int64_t(i) * cell0.mHeight;
                cells.emplace_back(static_cast<int>(cx), static_cast<int>(cy), cell0.mWidth, cell0.mHeight);
            }
        }
    }

    const int active = section->GetInt("ActiveRect", 0);
    if (active >= 0 && active < static_cast<int>(cells.size()))
        activeRect = cells[static_cast<size_t>(active)];
    else
        activeRect = Korvo::Rect();
    return true;
}

bool SpriteDescr::LoadFromFile(const std::string& fileName)
{
    IniFile_t ini;
    ini.LoadFromFile(fileName, true);
    if (ini.GetSectionCount() == 0)
        return false;
    return LoadFromSection(ini.GetSection("Main"));
}

void SpriteDescr::Assign(const SpriteDescr& other)
{
    // The image is shared by pointer while the cells and active rectangle are copied, so the copy
    // can change its active cell without touching the source.
    image = other.image;
    cells = other.cells;
    activeRect = other.activeRect;
    name = other.name;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
}

void SpriteDescr::SetRects(int n, const Korvo::Rect& rect)
{
    // The negative case is cut off before the cast, which would turn it into a huge size. The
    // active rectangle stays as it was.
    cells.assign(static_cast<size_t>(std::max(n, 0)), rect);
}

bool SpriteDescr::CanDraw() const
{
    if (image == nullptr || activeRect.mWidth <= 0 || activeRect.mHeight <= 0)
        return false;
    // Summed in 64 bits because a file may give an x near the int limit. Both ends are exclusive,
    // so a cell at x 32, 32 wide, still fits an image 64 wide.
    const int64_t right = int64_t(activeRect.mX) + activeRect.mWidth;
    const int64_t bottom = int64_t(activeRect.mY) + activeRect.mHeight;
    return activeRect.mX >= 0 && activeRect.mY >= 0 && right <= image->GetWidth() && bottom <= image->GetHeight();
}

namespace {

// The top left corner of a rectangle placed at (x, y), or centred on it
// (integer halves), before it is cut to whole pixels.
std::pair<float, float> Corner(float x, float y, int width, int height, bool centred)
{
    if (centred) {
        x -= static_cast<float>(width / 2);
        y -= static_cast<float>(height / 2);
    }
    return {effects::ClampFinite(x, kCoordLimit), effects::ClampFinite(y, kCoordLimit)};
}

} // namespace

Korvo::Point SpriteDescr::PlacedCorner(float x, float y, int width, int height, bool centred)
{
    const auto [cx, cy] = Corner(x, y, width, height, centred);
    // Truncates toward zero: x 10.5 centred with width 33 gives 10.5 - 16 = -5.5 and lands on -5,
    // while the 3D road in Draw keeps -5.5.
    return Korvo::Point{static_cast<int>(cx), static_cast<int>(cy)};
}

void SpriteDescr::Draw(Korvo::Graphics& g, float x, float y, bool centred)
{
    if (!CanDraw())
        return;
    if (effects::Is3D()) {
        const auto [cx, cy] = Corner(x, y, activeRect.mWidth, activeRect.mHeight, centred);
        g.DrawImageF(image, cx, cy, activeRect);
    } else {
        const Korvo::Point corner = PlacedCorner(x, y, activeRect.mWidth, activeRect.mHeight, centred);
        g.DrawImage(image, corner.mX, corner.mY, activeRect);
    }
}

void SpriteDescr::DrawTransformed(Korvo::Graphics& g, const Korvo::Transform2D& transform)
{
    if (!CanDraw())
        return;
    if (effects::Is3D())
        g.DrawImageTransformF(image, transform, activeRect, static_cast<float>(offsetX),
                              static_cast<float>(offsetY));
    else
        g.DrawImageTransform(image, transform, activeRect, offsetX, offsetY);
}

// --- The cache -------------------------------------------------------------------------------------

namespace {

// The cache owns its descriptions: whatever DeleteAll has not taken goes
// with the cache itself at the end of the process.
struct CacheStore {
    SpriteCache::Map map;
    ~CacheStore()
    {
        // DeleteAll empties the map after deleting, so nothing is deleted twice here.
        for (auto& [key, descr] : map)
            delete descr;
    }
};

} // namespace

SpriteCache::Map& SpriteCache::Entries()
{
    // Built on the first call, so the cache also works when another file's static initialiser asks
    // for a sprite.
    static CacheStore store;
    return store.map;
}

SpriteDescr* SpriteCache::Find(const std::string& key)
{
    Map& map = Entries();
    // find rather than operator[], which would insert a null description that FetchSprite would
    // later take for a cached one and dereference.
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

void SpriteCache::ResolveImages()
{
    // An image that cannot be found yet leaves the pointer null, and the next call tries again.
    for (auto& [key, descr] : Entries())
        if (descr != nullptr && descr->image == nullptr)
            descr->image = ImagesManager::FindImage(descr->imageFile);
}

void SpriteCache::DeleteAll()
{
    // Pointers handed out earlier by Find or GetSprite dangle after this, so their holders must
    // drop them first.
    Map& map = Entries();
    for (auto& [key, descr] : map)
        delete descr;
    map.clear();
}

namespace {

// The steps GetSprite and GetSpriteFromSection share; read fills a new
// description and says whether it succeeded.
template <class Reader>
SpriteDescr* FetchSprite(const std::string& key, bool loadImage, bool registerImage, Reader read)
{
    SpriteCache::Map& map = SpriteCache::Entries();
    SpriteDescr* descr = nullptr;
    auto it = map.find(key);
    if (it == map.end()) {
        auto* fresh = new SpriteDescr();
        // The description enters the map only after a successful read, so a failed key is read
        // afresh on the next request.
        if (!read(*fresh)) {
            delete fresh;
            return nullptr;
        }
        map[key] = fresh;
        fresh->name = key;
        descr = fresh;
        if (registerImage)
            ImagesManager::AddSpriteImage(descr->imageFile, descr->alphaFile, descr->attributes);
    } else {
        // The reader is not run for a cached key: a different section passed under the same key is
        // ignored, and the first description stays.
        descr = it->second;
        // Registered again on every request while the image is missing,
        // whatever registerImage says: the first request may have come
        // before the images manager existed.
        if (descr->image == nullptr)
            ImagesManager::AddSpriteImage(descr->imageFile, descr->alphaFile, descr->attributes);
    }
    if (loadImage && descr->image == nullptr)
        descr->image = ImagesManager::FindImage(descr->imageFile);
    return descr;
}

} // namespace

SpriteDescr* GetSprite(const std::string& name, bool loadImage, bool registerImage)
{
    return FetchSprite(name, loadImage, registerImage,
                       [&name](SpriteDescr& d) { return d.LoadFromFile(name); });
}

SpriteDescr* GetSpriteFromSection(const std::string& key, IniSection* section, bool loadImage,
                                  bool registerImage)
{
    // A null section fails only for a new key; a cached description is returned even then.
    return FetchSprite(key, loadImage, registerImage,
                       [section](SpriteDescr& d) { return section != nullptr && d.LoadFromSection(section); });
}
