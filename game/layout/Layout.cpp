// The layout's data model: construction, the layout file and its loader, the
// screen geometry and hit test, the counters, and the two whole-layout
// operations (a second layout placed underneath, the appear order).
#include "game/layout/Layout.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"
#include "game/effects/Picture.h"
#include "game/effects/SpriteDescr.h"
#include "platform/system/CRand.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

// The tile's picture, centred on (x, y).
void PlacePicture(Picture& picture, float x, float y)
{
    picture.centred = true;
    picture.x = x;
    picture.y = y;
}

// A source rectangle of zero size stands for the whole image.
void UseWholeImage(Picture& picture)
{
    picture.srcRect.mWidth = 0;
    picture.srcRect.mHeight = 0;
}

// The picture shows the whole of an image (or nothing).
void ShowImage(Picture& picture, Korvo::MemoryImage* image)
{
    picture.SetImage(image);
    UseWholeImage(picture);
}

// Face record k of the current tileset; null without one.
const TileFace* CurrentRecord(int record)
{
    if (gTilesetManager == nullptr)
        return nullptr;
    const Tileset* tileset = gTilesetManager->GetCurrent();
    if (tileset == nullptr || record < 0 || record >= tileset->GetFaceCount())
        return nullptr;
    return &tileset->GetFace(record);
}

// Same bounds as CurrentRecord, but for a tileset the caller names. Record -1, which a tile with
// face 0 leads to, gives null and so an empty picture.
const TileFace* RecordOf(const Tileset& tileset, int record)
{
    if (record < 0 || record >= tileset.GetFaceCount())
        return nullptr;
    return &tileset.GetFace(record);
}

// One tile line of a layout file, "layer;row;col;kind;group": each field an
// optionally signed decimal number after optional blanks, the fields joined
// by ';'. Anything after the fifth number is ignored. False for a line that
// does not hold five numbers, or a number beyond the int range.
bool ParseTileLine(const std::string& text, int out[5])
{
    const char* p = text.c_str();
    for (int field = 0; field < 5; ++field) {
        if (field > 0) {
            // The separator must follow the digits directly: blanks are skipped only after it, so
            // "1; 2" reads on while "1 ;2" is refused.
            if (*p != ';')
                return false;
            ++p;
        }
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        long long value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p - '0');
            // Stopping here keeps a long run of digits from overflowing the sum. One more than
            // INT_MAX is let through because "-2147483648" needs it; without the minus sign the
            // range test below refuses it.
            if (value > static_cast<long long>(INT_MAX) + 1)
                return false;
            ++p;
        }
        if (negative)
            value = -value;
        if (value > INT_MAX || value < INT_MIN)
            return false;
        out[field] = static_cast<int>(value);
    }
    return true;
}

} // namespace

int gFaceTable[Layout_t::kFaceTableSize];

// Lists each face as often as it has copies: 108 + 4 + 16 + 4 + 12 = 144 entries, which the table
// must have room for, since add does not test n. Each call writes from the start again, so
// repeating it is harmless.
void BuildFaceTable()
{
    int n = 0;
    auto add = [&n](int first, int last, int copies) {
        for (int face = first; face <= last; ++face)
            for (int c = 0; c < copies; ++c)
                gFaceTable[n++] = face;
    };
    add(1, 27, 4);
    add(28, 31, 1);
    add(32, 35, 4);
    add(36, 39, 1);
    add(40, 42, 4);
}

// --- LayoutItem ----------------------------------------------------------------------------------

void LayoutItem::SetActive(bool active)
{
    // The active flag, the picture and the owned object are kept on the tile's first cell. Setting
    // the state it already has does nothing.
    LayoutCell& first = q[0];
    if (first.active == active)
        return;
    // Switching off destroys the owned object but keeps the picture, so a tile switched on again
    // shows the image it had. A picture is made only the first time a slot is used.
    if (!active) {
        delete first.ownedObject;
        first.ownedObject = nullptr;
    } else if (first.picture == nullptr) {
        first.picture = new Picture();
    }
    first.active = active;
}

// --- Construction --------------------------------------------------------------------------------

Layout_t::Layout_t() : mSelectAnim(new AnimObject2()), mHoverAnim(new AnimObject2()), mBlockedShade(new Picture())
{
    std::memset(mGrid, 0, sizeof(mGrid));
    // All four cells of a tile carry the index of the tile, not one of their own.
    for (int i = 0; i < kMaxItems; ++i)
        for (LayoutCell& cell : mItems[i].q)
            cell.index = i;
}

Layout_t::~Layout_t()
{
    // Every slot is visited, not just the first mItemCount: ClearItems and shorter layouts leave
    // pictures behind in slots past the count. The effect pointer is only cleared, not deleted.
    for (LayoutItem& item : mItems) {
        delete item.q[0].ownedObject;
        item.q[0].ownedObject = nullptr;
        delete item.q[0].picture;
        item.q[0].picture = nullptr;
        item.q[0].effect = nullptr;
    }
}

void Layout_t::SetRandSeed(uint32_t seed)
{
    // The generator's state lives inside the function object and wraps at 32 bits, so one seed
    // gives the same sequence each time. The result is bits 16 to 30, from 0 to 32767: seed 1
    // makes the state 1103527590 and returns 16838.
    mRand = [state = seed]() mutable {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
}

int Layout_t::Rand()
{
    // Until SetRandSeed has been called the numbers come from the platform's generator.
    return mRand ? mRand() : platform::CRand();
}

void Layout_t::InitGraphics()
{
    ++mGraphicsInitCount;
    ResetItems();
    // The position table has to be filled before tiles are placed: PlaceItem reads their screen
    // coordinates from it.
    FillPositions();
    BuildFaceTable();
    mSelectAnim->LoadFromFile("data/over.anim");
    mHoverAnim->LoadFromFile("data/over.anim");
    if (mHoverAnim->sprite != nullptr && GetImageById(IMAGE_OVER) != nullptr) {
        // Both animations got the one cached description of the file: the
        // hover takes a copy of its own before its picture changes, so the
        // selection keeps the file's picture and the two look apart.
        mHoverAnim->SetSpriteCopy(mHoverAnim->sprite);
        mHoverAnim->sprite->image = GetImageById(IMAGE_OVER);
    }
    // The image is resolved when the resources are there; the sprite file
    // only registers it now.
    GetSprite("data/shadow.spr", false, true);
}

// Empties the grid and moves each cell to row 0, column 0. Layers, faces, pictures and active
// flags stay as they are, so LoadLayout switches the old tiles off itself.
void Layout_t::ResetItems()
{
    std::memset(mGrid, 0, sizeof(mGrid));
    for (int i = 0; i < kMaxItems; ++i)
        for (LayoutCell& cell : mItems[i].q) {
            cell.index = i;
            cell.col = 0;
            cell.row = 0;
        }
}

// The count bounds the loop and so is zeroed last. The grid is not touched; RebuildGrid brings it
// in line.
void Layout_t::ClearItems()
{
    for (int i = 0; i < mItemCount; ++i)
        mItems[i].SetActive(false);
    mItemCount = 0;
}

// Tabulates the top left corner of a tile at each cell: a column is 24 wide, a row 31 high, and
// each layer shifts 6 right and 5 up. Layer 2, row 3, column 4 gives x = 51 + 96 + 12 = 159 and y
// = 85 + 93 - 10 = 168. ItemAtPoint inverts these same numbers, so both must change together.
void Layout_t::FillPositions()
{
    std::memset(mPositions, 0, sizeof(mPositions));
    for (int layer = 0; layer < kLayers; ++layer)
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col)
                mPositions[layer][row][col] = {51 + 24 * col + 6 * layer, 85 + 31 * row - 5 * layer};
    mPositionsFilled = true;
}

Layout_t::Position Layout_t::PositionOf(int layer, int row, int col) const
{
    if (layer < 0 || layer >= kLayers || row < 0 || row > kRows || col < 0 || col > kCols)
        return {};
    return mPositions[layer][row][col];
}

// The index is the pointer's distance from the start of mItems. A slot at or past mItemCount gives
// -1 although it exists.
int Layout_t::IndexOf(const LayoutItem* item) const
{
    if (item < mItems || item >= mItems + mItemCount)
        return -1;
    return static_cast<int>(item - mItems);
}

// Unlike ClearItems, this leaves the tiles active and counted.
void Layout_t::DeleteOwnedObjects()
{
    for (int i = 0; i < mItemCount; ++i) {
        delete mItems[i].q[0].ownedObject;
        mItems[i].q[0].ownedObject = nullptr;
    }
}

// Must run again whenever a tile's layer, row or column changes, as the position depends on all
// three. The table holds the corner, while the picture is centred, hence the added half-size
// offsets.
void Layout_t::PlaceItem(int index)
{
    LayoutCell& first = mItems[index].q[0];
    const Position p = PositionOf(first.layer, first.row, first.col);
    const float x = static_cast<float>(p.x + kCentreX);
    const float y = static_cast<float>(p.y + kCentreY);
    if (first.picture != nullptr)
        PlacePicture(*first.picture, x, y);
    first.x = x;
    first.y = y;
}

void Layout_t::ShowItemPicture(int index, bool visible)
{
    Picture* picture = mItems[index].q[0].picture;
    if (picture != nullptr)
        picture->visible = visible;
}

// --- Faces ---------------------------------------------------------------------------------------

int Layout_t::FixedFaceForKind(int kind)
{
    // These are record numbers, counted from 0, while faces count from 1, with 0 for none. Kind 3
    // has record 46, so FaceForKind turns it into face 47.
    static const int records[6] = {44, 43, 46, 45, 48, 47};
    return kind >= 1 && kind <= 6 ? records[kind - 1] : 0;
}

int Layout_t::FaceForKind(int kind)
{
    // A plain tile gets its face from the deal, not from its kind, and SetItemFace ignores the 0
    // returned here.
    if (kind == 0)
        return 0;
    return kind >= 1 && kind <= 6 ? FixedFaceForKind(kind) + 1 : kNeutralFace;
}

bool Layout_t::FacesToCompare(int a, int b, bool areFaces, int& faceA, int& faceB) const
{
    // With areFaces the arguments are faces themselves, otherwise tile indices. On failure the
    // outputs still hold the raw arguments, so the caller must look at the result first.
    faceA = a;
    faceB = b;
    if (areFaces)
        return true;
    if (a < 0 || a >= kMaxItems || b < 0 || b >= kMaxItems)
        return false;
    faceA = mItems[a].q[0].face;
    faceB = mItems[b].q[0].face;
    return true;
}

// Kinds 1 to 6 have the faces 44 to 49, which all match one another: 44 goes with 49, but 12 goes
// only with 12. A face of 0 matches nothing, not even another 0, so tiles without a face do not
// pair.
bool Layout_t::EqualOrBothSpecial(int a, int b, bool areFaces) const
{
    int faceA = 0, faceB = 0;
    if (!FacesToCompare(a, b, areFaces, faceA, faceB) || faceA <= 0 || faceB <= 0)
        return false;
    return (faceA >= 44 && faceB >= 44) || faceA == faceB;
}

// A record that does not exist answers 0, the same as one whose group is 0.
int Layout_t::RecordGroup(int record)
{
    const TileFace* face = CurrentRecord(record);
    return face != nullptr ? face->mGroup : 0;
}

// Face 0 is ignored here; ClearItemFace is the way to take a face off. The number goes to all four
// cells, the record and image to the first. The number is stored even without a tileset, so
// ApplyTilesetFaces can look it up later.
void Layout_t::SetItemFace(int index, int face)
{
    if (face == 0 || index < 0 || index >= kMaxItems)
        return;
    LayoutCell& first = mItems[index].q[0];
    first.faceRecord = CurrentRecord(face - 1);
    if (first.picture != nullptr)
        first.picture->SetImage(first.faceRecord != nullptr ? first.faceRecord->mImage : nullptr);
    for (LayoutCell& cell : mItems[index].q)
        cell.face = face;
}

void Layout_t::ClearItemFace(int index)
{
    if (index < 0 || index >= kMaxItems)
        return;
    LayoutCell& first = mItems[index].q[0];
    first.faceRecord = nullptr;
    if (first.picture != nullptr)
        first.picture->SetImage(nullptr);
    for (LayoutCell& cell : mItems[index].q)
        cell.face = 0;
}

void Layout_t::ApplyTilesetFaces(const Tileset& tileset)
{
    for (int i = 0; i < mItemCount; ++i) {
        LayoutCell& first = mItems[i].q[0];
        // Inactive tiles that have a picture are updated too, so one brought back later shows the
        // new tileset.
        if (first.picture == nullptr)
            continue;
        // A plain tile that no deal reached has no face to show.
        const int record = (first.kind == 0 ? first.face : FaceForKind(first.kind)) - 1;
        // Special tiles go by their kind rather than the stored face. Face 0 becomes record -1,
        // which has no image.
        first.faceRecord = RecordOf(tileset, record);
        ShowImage(*first.picture, first.faceRecord != nullptr ? first.faceRecord->mImage : nullptr);
    }
}

void Layout_t::ShowPreviewFaces()
{
    // Only the images change. Faces and records stay, so ApplyTilesetFaces can put the real
    // pictures back.
    const TileFace* neutral = CurrentRecord(42);
    for (int i = 0; i < mItemCount; ++i) {
        LayoutCell& first = mItems[i].q[0];
        if (!first.active || first.picture == nullptr)
            continue;
        first.picture->SetImage(neutral != nullptr ? neutral->mImage : nullptr);
    }
}

// --- Grid and geometry ---------------------------------------------------------------------------

void Layout_t::SetCell(int layer, int row, int col, int value)
{
    // Cells off the board are dropped without a word. MergeLayoutBelow relies on this while it
    // rebuilds the grid, when raised tiles can lie above the top layer.
    if (layer < 0 || layer >= kLayers || row < 0 || row >= kRows || col < 0 || col >= kCols)
        return;
    mGrid[layer][row][col] = value;
}

// A tile covers two rows by two columns, with its first cell at the top left.
void Layout_t::SetItemCells(int index, int value)
{
    const LayoutCell& first = mItems[index].q[0];
    SetCell(first.layer, first.row, first.col, value);
    SetCell(first.layer, first.row, first.col + 1, value);
    SetCell(first.layer, first.row + 1, first.col, value);
    SetCell(first.layer, first.row + 1, first.col + 1, value);
}

// Starts from an empty grid, so cells of tiles that moved or were switched off do not linger.
void Layout_t::RebuildGrid()
{
    std::memset(mGrid, 0, sizeof(mGrid));
    for (int i = 0; i < mItemCount; ++i)
        if (mItems[i].q[0].active)
            SetItemCells(i, 1);
}

// Looks through the tiles' own cells rather than the grid, so all four cells must be kept up to
// date when a tile moves. Inactive tiles are found as well; a caller that minds must test the
// flag. A full search compares up to 12000 cells for 3000 tiles.
int Layout_t::FindItemAt(int layer, int row, int col) const
{
    for (int i = 0; i < mItemCount; ++i)
        for (const LayoutCell& cell : mItems[i].q)
            if (cell.layer == layer && cell.row == row && cell.col == col)
                return i;
    return -1;
}

bool Layout_t::HitsItemAtCell(int layer, int row, int col, int x, int y) const
{
    // The grid test comes first because it spares the linear search for empty cells.
    if (!CellOccupied(layer, row, col))
        return false;
    const int t = FindItemAt(layer, row, col);
    if (t < 0 || !mItems[t].q[0].active)
        return false;
    const LayoutCell& first = mItems[t].q[0];
    const Position p = PositionOf(first.layer, first.row, first.col);
    // The box is that of the whole tile, measured from its first cell, so the point may lie
    // outside the cell asked about. Left and top edges belong to the tile, right and bottom edges
    // do not.
    return p.x <= x && x < p.x + kTileWidth && p.y <= y && y < p.y + kTileHeight;
}

namespace {

// Screen points far beyond the board give the same answers as the board's
// own edge; clamping keeps the arithmetic below in range.
int ClampCoord(long long v)
{
    return static_cast<int>(std::clamp(v, -1000000LL, 1000000LL));
}

int FloorDiv(int a, int b)
{
    // C++ division rounds toward zero, which would put points just left of or above the board into
    // cell 0. For -10 / 24 the quotient is 0 and is corrected to -1.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

int Layout_t::ItemAtPoint(int px, int py)
{
    const int x = ClampCoord(px);
    const int y = ClampCoord(py);
    // LoadLayout puts no upper limit on the row and column counts of a file, so they are clamped
    // here before they bound the scan.
    const int layers = std::clamp(mLayerCount, 0, kLayers);
    const int rows = std::clamp(mRowCount, 0, kRows);
    const int cols = std::clamp(mColCount, 0, kCols);
    // Layers go from the top down, so the tile lying uppermost at the point wins.
    for (int layer = layers - 1; layer >= 0; --layer) {
        int rowFrom = 0, rowTo = rows - 1, colFrom = 0, colTo = cols - 1;
        if (mPositionsFilled) {
            // Only the cells of tiles whose box can hold the point: a tile's
            // box reaches less than three cells right of and below its
            // corner. The scan order within the window is the full scan's.
            const int c0 = FloorDiv(x - 51 - 6 * layer, 24);
            // On layer 0, the point (100, 100) gives c0 = 49 / 24 = 2 and r0 = 15 / 31 = 0, so
            // after the limits below columns 0 to 3 and rows 0 to 1 are scanned.
            const int r0 = FloorDiv(y - 85 + 5 * layer, 31);
            colFrom = std::max(colFrom, c0 - 3);
            colTo = std::min(colTo, c0 + 1);
            rowFrom = std::max(rowFrom, r0 - 3);
            rowTo = std::min(rowTo, r0 + 1);
        }
        // Where the boxes of neighbours on one layer overlap, the first hit by row and then by
        // column is returned.
        for (int row = rowFrom; row <= rowTo; ++row)
            for (int col = colFrom; col <= colTo; ++col)
                if (HitsItemAtCell(layer, row, col, x, y))
                    return FindItemAt(layer, row, col);
    }
    return -1;
}

bool Layout_t::IsBoxClearOfTiles(int x, int y, int w, int h, bool centred)
{
    // The sums are formed in 64 bits, so coordinates near the int limits cannot overflow before
    // they are clamped.
    const long long lx = x, ly = y, lw = w, lh = h;
    int x0 = ClampCoord(lx), y0 = ClampCoord(ly), x1 = ClampCoord(lx + lw), y1 = ClampCoord(ly + lh);
    // With centred, x and y are the middle of the box: x = 100 and w = 30 probe at 85 and 115. An
    // odd size loses its half, so w = 31 gives the same two.
    if (centred) {
        x0 = ClampCoord(lx - lw / 2);
        y0 = ClampCoord(ly - lh / 2);
        x1 = ClampCoord(lx + lw / 2);
        y1 = ClampCoord(ly + lh / 2);
    }
    return ItemAtPoint(x0, y0) < 0 && ItemAtPoint(x1, y1) < 0;
}

// --- Counters ------------------------------------------------------------------------------------

int Layout_t::CountActive() const
{
    int n = 0;
    for (int i = 0; i < mItemCount; ++i)
        n += mItems[i].q[0].active ? 1 : 0;
    return n;
}

// Active tiles of kinds 1 to 5 are left out here but counted by CountNonGoal, which leaves out
// kind 6 instead. For active tiles of kinds 0, 0, 3 and 6 both return 3, and CountActive returns
// 4.
int Layout_t::CountRemovable() const
{
    int n = 0;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        n += c.active && (c.kind == 0 || c.kind == 6) ? 1 : 0;
    }
    return n;
}

int Layout_t::CountNonGoal() const
{
    int n = 0;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        n += c.active && c.kind != 6 ? 1 : 0;
    }
    return n;
}

// --- Loading -------------------------------------------------------------------------------------

bool Layout_t::LoadLayout(const std::string& name)
{
    // Runs before the file is read, so a refused load resets the selection too, though the tiles
    // stay.
    ResetSelection();

    IniFile_t file;
    std::string path = kLayoutsFolder;
    path += name;
    mLoadError.clear();
    // Records the reason with the path in front and returns false, so each check can end in a
    // single return.
    auto refuse = [this, &path](const std::string& why) {
        mLoadError = path + ": " + why;
        return false;
    };
    if (!file.LoadFromFile(path, true) || file.GetSectionCount() == 0)
        return refuse("no such layout, or it is empty");

    // Everything is read and checked before anything changes, so a file the
    // engine cannot hold leaves the previous tiles as a missing file does.
    IniSection* info = file.GetSection("info");
    std::string layoutName;
    info->GetString("LAYOUTNAME", "", layoutName);
    const int itemCount = info->GetInt("ITEMSCOUNT", 0);
    const int layerCount = info->GetInt("LAYERCOUNT", 0);
    const int rowCount = info->GetInt("ROWCOUNT", 0);
    const int colCount = info->GetInt("COLCOUNT", 0);
    if (itemCount < 0 || itemCount > kMaxItems || layerCount < 0 || layerCount > kLayers || rowCount < 0 ||
        colCount < 0)
        return refuse("its counts are beyond the board (3000 tiles, 10 layers)");

    std::vector<FileTile> tiles(static_cast<size_t>(itemCount));
    // One byte per board cell, marked as tiles claim it, to find tiles that overlap.
    std::vector<unsigned char> taken(static_cast<size_t>(kLayers * kRows * kCols), 0);
    for (int i = 0; i < itemCount; ++i) {
        std::string line;
        info->GetString(std::to_string(i), "", line);
        int v[5];
        if (!ParseTileLine(line, v))
            return refuse("tile " + std::to_string(i) + " is not five numbers layer;row;col;kind;group");
        FileTile& t = tiles[static_cast<size_t>(i)];
        // Kinds count from 1 in the file and from 0 in memory: a 1 in the file is a plain tile.
        t = {v[0], v[1], v[2], v[3] - 1, v[4]};
        // The corner must leave room for the tile's second row and column, so the last row and the
        // last column cannot hold one. The deal group has to be below the file's layer count.
        if (t.layer < 0 || t.layer >= kLayers || t.row < 0 || t.row + 1 >= kRows || t.col < 0 ||
            t.col + 1 >= kCols || v[3] < 1 || t.group < 0 || t.group >= layerCount)
            return refuse("tile " + std::to_string(i) + " lies off the board or has no kind or deal group");
        for (int dr = 0; dr < 2; ++dr)
            for (int dc = 0; dc < 2; ++dc) {
                // Tiles with corners at (0, 0) and (1, 1) on one layer both claim cell (1, 1), so
                // the second is refused.
                unsigned char& cell = taken[static_cast<size_t>((t.layer * kRows + t.row + dr) * kCols + t.col + dc)];
                if (cell != 0)
                    return refuse("tile " + std::to_string(i) + " shares a cell with another tile");
                cell = 1;
            }
    }
    std::string why;
    // The last check that can refuse the file; from here on the members are overwritten and the
    // load goes through.
    if (!AcceptsTiles(tiles, why))
        return refuse(why);

    mLayoutName = layoutName;
    mItemCount = itemCount;
    mLayerCount = layerCount;
    mRowCount = rowCount;
    mColCount = colCount;

    ResetItems();
    // All slots are switched off, since mItemCount already holds the new count and the previous
    // layout may have had more tiles. It also lets SetActive(true) below do its work, which it
    // skips for a tile still marked active.
    for (LayoutItem& item : mItems) {
        LayoutCell& first = item.q[0];
        if (first.active) {
            delete first.ownedObject;
            first.ownedObject = nullptr;
            first.active = false;
        }
    }

    for (int i = 0; i < itemCount; ++i) {
        const FileTile& t = tiles[static_cast<size_t>(i)];
        LayoutItem& item = mItems[i];
        for (int k = 0; k < 4; ++k) {
            LayoutCell& cell = item.q[k];
            cell.group = t.group;
            cell.layer = t.layer;
            cell.kind = t.kind;
            // Bit 0 of k picks the column and bit 1 the row: k = 0 is the corner, k = 1 the cell
            // to its right, k = 2 the one below, k = 3 the one diagonally opposite.
            cell.col = t.col + (k & 1);
            cell.row = t.row + (k >> 1);
        }
        // Has to come before the placing and UseWholeImage: it makes the picture of a slot used
        // for the first time, and the latter dereferences it.
        item.SetActive(true);
        PlaceItem(i);
        UseWholeImage(*item.q[0].picture);
        // A special tile shows its face from the load on, as a dealt tile
        // does from the deal: an owner that never applies a tileset of its
        // own still shows every tile.
        if (t.kind != 0)
            SetItemFace(i, FaceForKind(t.kind));
    }

    // Undo steps and tile indices from the previous layout would refer to different tiles now.
    mUndoSteps.clear();
    mHintIndex = mHovered = mSelected = -1;
    RebuildGrid();
    BuildDrawLists();
    UpdateVisibleFlags();
    return true;
}

// --- Whole-layout operations ---------------------------------------------------------------------

void Layout_t::MergeLayoutBelow(Layout_t* other)
{
    if (other == nullptr || other == this)
        return;
    // Starting from -1 makes the shift 0 when the other layout has no tiles.
    int highest = -1;
    for (int j = 0; j < other->mItemCount; ++j)
        highest = std::max(highest, other->mItems[j].q[0].layer);
    // With the other layout on layers 0 to 2 the shift is 3, and a tile of this layout on layer 1
    // moves to 4. Its old layer is kept as the lowest it may sink back to.
    const int h = highest + 1;

    for (int i = 0; i < mItemCount; ++i) {
        mItems[i].q[0].placed = false;
        for (LayoutCell& cell : mItems[i].q) {
            cell.originalLayer = cell.layer;
            cell.layer += h;
        }
    }

    // Only as many tiles as there are slots left come over.
    const int copied = std::min(other->mItemCount, kMaxItems - mItemCount);
    for (int j = 0; j < copied; ++j) {
        const int index = mItemCount + j;
        LayoutItem& item = mItems[index];
        const LayoutItem& from = other->mItems[j];
        for (int k = 0; k < 4; ++k) {
            // The cells' index is not copied, as it names the slot in this layout. The picture is
            // not shared either: SetActive provides one where the slot has none.
            item.q[k].col = from.q[k].col;
            item.q[k].row = from.q[k].row;
            item.q[k].layer = from.q[k].layer;
            item.q[k].face = from.q[k].face;
            item.q[k].kind = from.q[k].kind;
        }
        // Marks the copy as settled, so the sinking pass below passes over it.
        item.q[0].placed = true;
        item.SetActive(true);
        if (item.q[0].kind == 6) {
            item.q[0].faceRecord = nullptr;
        } else {
            item.q[0].faceRecord = CurrentRecord(item.q[0].face - 1);
            ShowImage(*item.q[0].picture, item.q[0].faceRecord != nullptr ? item.q[0].faceRecord->mImage : nullptr);
        }
        PlaceItem(index);
    }
    const int oldLayerCount = mLayerCount;
    mItemCount += copied;

    const int rows = std::clamp(std::max(mRowCount, other->mRowCount), 0, kRows);
    const int cols = std::clamp(std::max(mColCount, other->mColCount), 0, kCols);
    // Raised layers are handled from the lowest up, so each tile sinks onto tiles that have
    // already settled. The grid is rebuilt per layer to show where those ended up; within a layer
    // tiles share no cells and cannot block each other.
    for (int l = h; l < h + oldLayerCount && l < kLayers; ++l) {
        RebuildGrid();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (!CellOccupied(l, r, c))
                    continue;
                const int t = FindItemAt(l, r, c);
                // The grid still shows a tile's old cells after it has sunk, so its remaining
                // cells find no tile here; a tile that stayed where it was is recognised by its
                // placed flag.
                if (t < 0 || mItems[t].q[0].placed)
                    continue;
                LayoutItem& item = mItems[t];
                item.q[0].placed = true;
                const LayoutCell& first = item.q[0];
                int drop = 0;
                // Counts the free layers directly underneath, stopping at the first where any of
                // the four cells is taken.
                for (int below = first.layer - 1; below >= 0; --below) {
                    if (CellOccupied(below, first.row, first.col) || CellOccupied(below, first.row, first.col + 1) ||
                        CellOccupied(below, first.row + 1, first.col) ||
                        CellOccupied(below, first.row + 1, first.col + 1))
                        break;
                    ++drop;
                }
                // A tile raised from layer 2 to 5 with layers 4 and 3 free and 2 taken drops 2, to
                // layer 3. With nothing at all below, the drop of 5 is cut short at its original
                // layer 2.
                const int newLayer = std::max(first.layer - drop, first.originalLayer);
                for (LayoutCell& cell : item.q)
                    cell.layer = newLayer;
                PlaceItem(t);
            }
    }

    RebuildGrid();
    int top = -1;
    for (int i = 0; i < mItemCount; ++i)
        if (mItems[i].q[0].active)
            top = std::max(top, mItems[i].q[0].layer);
    // Counted from the topmost active tile, since sinking may have emptied upper layers; without
    // active tiles it is 0.
    mLayerCount = top + 1;
    mRowCount = std::max(mRowCount, other->mRowCount);
    mColCount = std::max(mColCount, other->mColCount);
    mHovered = mSelected = mUnderPointer = -1;
    if (mListener != nullptr) {
        mListener->OnSelectionChanged(nullptr);
        mListener->OnHoverChanged(nullptr);
    }
    RebuildGrid();
    RebuildPairs();
    // The tiles changed layers and new ones came in: without new lists the
    // copied tiles would be clickable but never drawn.
    BuildDrawLists();
    UpdateVisibleFlags();
}

void Layout_t::BuildAppearOrder()
{
    mAppearOrder.clear();
    // The scan crosses off cells as it goes, so it works on a copy and leaves mGrid intact.
    std::vector<unsigned char> grid(static_cast<size_t>(kLayers * kRows * kCols));
    auto at = [&grid](int l, int r, int c) -> unsigned char& {
        return grid[static_cast<size_t>((l * kRows + r) * kCols + c)];
    };
    for (int l = 0; l < kLayers; ++l)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                at(l, r, c) = mGrid[l][r][c] != 0 ? 1 : 0;
    auto clear = [&](int l, int r, int c) {
        if (r >= 0 && r < kRows && c >= 0 && c < kCols)
            at(l, r, c) = 0;
    };
    const int layers = std::clamp(mLayerCount, 0, kLayers);
    const int rows = std::clamp(mRowCount, 0, kRows);
    const int cols = std::clamp(mColCount, 0, kCols);
    // Tiles are listed from the bottom layer up, by rows from the top, and within a row from right
    // to left.
    for (int l = 0; l < layers; ++l)
        for (int r = 0; r < rows; ++r)
            for (int c = cols - 1; c >= 0; --c) {
                if (at(l, r, c) == 0)
                    continue;
                const int t = FindItemAt(l, r, c);
                if (t >= 0 && mItems[t].q[0].active)
                    mAppearOrder.push_back(t);
                // Coming from the right, the scan meets a tile at its upper right cell, so the
                // other three lie to the left and below. A tile with its corner at row 2, column 4
                // is met at column 5, and clearing columns 4 and 5 of rows 2 and 3 keeps it from
                // being listed again.
                clear(l, r, c);
                clear(l, r + 1, c);
                clear(l, r + 1, c - 1);
                clear(l, r, c - 1);
            }
}
