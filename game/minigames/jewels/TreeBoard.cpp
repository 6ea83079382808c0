/*
 * Runs the board from a parsed description to the finished puzzle. Build creates the pieces with
 * top-left coordinates, and LoadPictures must follow, since LayOut turns those into the centres
 * that dragging, hit tests and drawing rely on. From then on Pick chooses a piece, Drag moves it
 * and Drop either settles a stone on a place or sends it home. The store owns the pieces, while
 * the lists, the occupants and the dragged pointer refer to them without owning. The order of
 * those lists matters: one is searched backwards for the piece under the pointer, the other sets
 * which jewel is drawn on top.
 */
#include "game/minigames/jewels/TreeBoard.h"

#include "game/minigames/jewels/JewelsXml.h"
#include "graphics/MemoryImage.h"

#include <algorithm>

// Each fade-in step is 255 / 50 = 5.1.
TreeBoard::TreeBoard()
    : stoneFade(0.0f, kStoneAlpha, kStoneAlpha / kFadeInTicks), jewelFade(0.0f, kJewelAlpha, kJewelAlpha / kFadeInTicks)
{
}

void TreeBoard::Build(const JewelsXmlBoard& description)
{
    // These raw pointers lead into mStore, so they are dropped before the pieces they point to are
    // destroyed.
    dragged = nullptr;
    jewels.clear();
    pieces.clear();
    mStore.clear();
    complete = false;
    for (const JewelsXmlJewel& source : description.jewels) {
        // Each piece is allocated on its own, so its address holds while the vector grows; the
        // lists, parent and occupants depend on that.
        mStore.push_back(std::make_unique<TreePiece>());
        TreeJewel* jewel = mStore.back().get();
        jewel->isJewel = 1;
        jewel->centreX = jewel->homeX = source.x;
        jewel->centreY = jewel->homeY = source.y;
        jewel->imageName = source.image;
        jewel->movable = source.movable;
        for (const JewelsXmlPlace& place : source.places)
            jewel->places.push_back({place.x, place.y});
        // A stone closes before its jewel does.
        for (const JewelsXmlStone& from : source.stones) {
            mStore.push_back(std::make_unique<TreePiece>());
            TreeStone* stone = mStore.back().get();
            stone->centreX = stone->homeX = from.x;
            stone->centreY = stone->homeY = from.y;
            stone->imageName = from.image;
            stone->parent = jewel;
            for (const JewelsXmlPlace& place : from.places)
                stone->places.push_back({place.x, place.y});
            jewel->stones.push_back(stone);
            pieces.push_back(stone);
        }
        // Sized once the places are in, so that occupants[i] belongs to places[i] from here on.
        jewel->occupants.assign(jewel->places.size(), nullptr);
        jewels.push_back(jewel);
        pieces.push_back(jewel);
    }
}

// A failed picture doesn't stop the loop, but missing keeps the first name. LayOut is then
// skipped, so the coordinates remain top-left corners.
bool TreeBoard::LoadPictures(const std::string& folder, std::string& missing)
{
    missing.clear();
    for (TreePiece* piece : pieces) {
        piece->picture.Load(folder + piece->imageName);
        if (piece->picture.GetImage() == nullptr && missing.empty())
            missing = folder + piece->imageName;
    }
    if (!missing.empty())
        return false;
    LayOut();
    return true;
}

void TreeBoard::ReleasePictures()
{
    for (TreePiece* piece : pieces)
        piece->picture.ReleaseImage();
}

// Runs once per Build: a second run would add half the size again and shift every piece. A
// top-left of 100 with a width of 41 gives the centre 120.
void TreeBoard::LayOut()
{
    for (TreePiece* piece : pieces) {
        Korvo::MemoryImage* image = piece->picture.GetImage();
        const Korvo::Rect& src = piece->picture.srcRect;
        // A source rectangle with a real size means the picture shows a part of its image, so the
        // piece takes that size and not the whole image's.
        if (src.mWidth >= 1 && src.mHeight >= 1) {
            piece->width = src.mWidth;
            piece->height = src.mHeight;
        } else {
            piece->width = image != nullptr ? image->GetWidth() : 0;
            piece->height = image != nullptr ? image->GetHeight() : 0;
        }
        // The file gives the top-left; from here on the centre counts.
        piece->centreX += piece->width / 2;
        piece->centreY += piece->height / 2;
        piece->homeX = piece->centreX;
        piece->homeY = piece->centreY;
        piece->picture.centred = true;
        MovePiece(*piece, piece->centreX, piece->centreY);
        if (piece->isJewel) {
            centreX = piece->centreX;
            centreY = piece->centreY;
            width = piece->width;
            height = piece->height;
        }
    }
    // The jewels' frames are half transparent; the fades take over from the
    // first update, so nothing shows in full before it.
    for (TreePiece* piece : pieces)
        piece->picture.SetWhiteAlpha(piece->isJewel ? static_cast<int>(jewelFade.value) : static_cast<int>(stoneFade.value));
}

// Keeps the picture in step with the centre. LayOut marks the picture as centred, so both take the
// same coordinates.
void TreeBoard::MovePiece(TreePiece& piece, int x, int y)
{
    piece.centreX = x;
    piece.centreY = y;
    piece.picture.x = static_cast<float>(x);
    piece.picture.y = static_cast<float>(y);
}

bool TreeBoard::PixelTest(TreePiece& piece, int px, int py)
{
    // Halves the size with the same rounding as LayOut, so the corner comes back exactly: centre
    // 120 and width 41 give 100, and px from 100 to 140 is inside.
    const int left = piece.centreX - piece.width / 2;
    const int top = piece.centreY - piece.height / 2;
    if (px < left || px >= left + piece.width || py < top || py >= top + piece.height)
        return false;
    Korvo::MemoryImage* image = piece.picture.GetImage();
    if (image == nullptr)
        return false;
    const Korvo::Rect& src = piece.picture.srcRect;
    const int ix = px - left + (src.mWidth >= 1 ? src.mX : 0);
    const int iy = py - top + (src.mHeight >= 1 ? src.mY : 0);
    if (ix < 0 || iy < 0 || ix >= image->GetWidth() || iy >= image->GetHeight())
        return false;
    const uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    // Rows are as long as the image is wide, which may be more than the piece's width. The top
    // byte is the alpha, and anything above zero counts as a hit.
    return (bits[static_cast<std::size_t>(iy) * static_cast<std::size_t>(image->GetWidth()) + ix] >> 24) != 0;
}

// Only the jewel's shift counts, so it doesn't matter that places are corners and the jewel's
// position is a centre. With home 300, centre 340 and a place at 120, the result is 160.
TreePlace TreeBoard::PlaceNow(const TreeJewel& jewel, const TreePlace& place)
{
    return {place.x + jewel.centreX - jewel.homeX, place.y + jewel.centreY - jewel.homeY};
}

// A board without stones counts as all placed.
bool TreeBoard::AllPlaced() const
{
    for (const TreeJewel* jewel : jewels)
        for (const TreeStone* stone : jewel->stones)
            if (!stone->placed)
                return false;
    return true;
}

void TreeBoard::Pick(int x, int y)
{
    dragged = nullptr;
    TreePiece* hit = nullptr;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        // Jewels that can't be moved are passed over, so a press on one reaches whatever lies
        // under it.
        if ((*it)->movable && PixelTest(**it, x, y)) {
            hit = *it;
            break;
        }
    }
    if (hit == nullptr)
        return;
    if (hit->isJewel) {
        dragged = hit;
        // Pressing at 130 on a piece centred at 120 stores 10; moving the pointer to 150 then puts
        // the centre at 140, without a jump.
        hit->grabX = x - hit->centreX;
        hit->grabY = y - hit->centreY;
        // The listener must not rebuild the board here, because hit is still used below.
        if (listener != nullptr)
            listener->OnPartSelected();
        jewels.erase(std::find(jewels.begin(), jewels.end(), hit));
        jewels.push_back(hit);
        return;
    }
    // A placed stone stays, and hides what lies below it.
    if (hit->placed)
        return;
    dragged = hit;
    hit->grabX = x - hit->centreX;
    hit->grabY = y - hit->centreY;
    if (listener != nullptr)
        listener->OnPartSelected();
    pieces.erase(std::find(pieces.begin(), pieces.end(), hit));
    // At the end of the list, the stone is the first one tested by the next press.
    pieces.push_back(hit);
}

void TreeBoard::Drag(int x, int y)
{
    if (dragged == nullptr)
        return;
    const int dx = x - dragged->grabX - dragged->centreX;
    const int dy = y - dragged->grabY - dragged->centreY;
    MovePiece(*dragged, dragged->centreX + dx, dragged->centreY + dy);
    if (dragged->isJewel) {
        // Stones resting on the jewel move by the same step; its loose stones stay where they are.
        for (TreeStone* stone : dragged->occupants)
            if (stone != nullptr)
                MovePiece(*stone, stone->centreX + dx, stone->centreY + dy);
    }
}

// The place is a top-left corner, hence the half size. The caller records the occupant, without
// which the stone would not follow its jewel.
void TreeBoard::PutOnPlace(TreeStone& stone, const TreePlace& at)
{
    stone.placed = true;
    MovePiece(stone, at.x + stone.width / 2, at.y + stone.height / 2);
}

// Call after PutOnPlace, as AllPlaced reads the flag set there. The last stone is reported as the
// completion alone, not also as a placed part.
void TreeBoard::Placed()
{
    if (AllPlaced())
        complete = true;
    if (listener == nullptr)
        return;
    if (complete)
        listener->OnTreeCompleted();
    else
        listener->OnPartPlaced();
}

void TreeBoard::Drop()
{
    TreePiece* stone = dragged;
    dragged = nullptr;
    // A released jewel simply stays where it was dragged.
    if (stone == nullptr || stone->isJewel || stone->parent == nullptr)
        return;
    TreeJewel& jewel = *stone->parent;
    for (std::size_t i = 0; i < jewel.places.size(); ++i) {
        const TreePlace& place = jewel.places[i];
        // Both sides are unshifted file coordinates, so they match exactly wherever the jewel is
        // now.
        const bool allowed = std::any_of(stone->places.begin(), stone->places.end(), [&](const TreePlace& own) {
            return own.x == place.x && own.y == place.y;
        });
        if (!allowed || jewel.occupants[i] != nullptr)
            continue;
        const TreePlace at = PlaceNow(jewel, place);
        // The stone's centre must lie in the box it would fill. For a place at 200 and a width of
        // 40, centres from 200 to 239 are accepted, and the stone snaps to 220.
        if (stone->centreX < at.x || stone->centreX >= at.x + stone->width || stone->centreY < at.y ||
            stone->centreY >= at.y + stone->height)
            continue;
        // One place a stone: were it to take a second, overlapping one, that
        // place would be lost to the stone meant for it.
        jewel.occupants[i] = stone;
        PutOnPlace(*stone, at);
        Placed();
        return;
    }
    // Home is the stone's starting point, which doesn't shift when its jewel is dragged.
    MovePiece(*stone, stone->homeX, stone->homeY);
    if (listener != nullptr)
        listener->OnPartReturned();
}

void TreeBoard::PlaceAll()
{
    // A stone still in the hand is let go first and then placed like the others.
    dragged = nullptr;
    for (TreeJewel* jewel : jewels) {
        for (TreeStone* stone : jewel->stones) {
            if (stone->placed || stone->places.empty())
                continue;
            const TreePlace& own = stone->places.front();
            for (std::size_t i = 0; i < jewel->places.size(); ++i) {
                if (jewel->places[i].x == own.x && jewel->places[i].y == own.y && jewel->occupants[i] == nullptr) {
                    jewel->occupants[i] = stone;
                    break;
                }
            }
            PutOnPlace(*stone, PlaceNow(*jewel, own));
        }
    }
    complete = true;
    if (listener != nullptr)
        listener->OnTreeCompleted();
}

void TreeBoard::Update()
{
    stoneFade.Step();
    jewelFade.Step();
    const int stoneAlpha = static_cast<int>(stoneFade.value);
    const int jewelAlpha = static_cast<int>(jewelFade.value);
    for (TreePiece* piece : pieces)
        piece->picture.SetWhiteAlpha(piece->isJewel ? jewelAlpha : stoneAlpha);
}

void TreeBoard::FadeOut()
{
    // A hair more than alpha / ticks a step: 350 float steps of exactly that
    // sum to a little less than the alpha, and the fade would take a tick
    // longer.
    constexpr float kMargin = 1.0f + 1e-4f;
    // New ramps start from the full alpha, whatever value a running fade-in had reached.
    stoneFade = ValueRamp(kStoneAlpha, 0.0f, -kStoneAlpha / kFadeOutTicks * kMargin);
    jewelFade = ValueRamp(kJewelAlpha, 0.0f, -kJewelAlpha / kFadeOutTicks * kMargin);
}

void TreeBoard::Draw(Korvo::Graphics& g)
{
    for (TreePiece* piece : pieces)
        piece->drawn = false;
    for (TreeJewel* jewel : jewels) {
        jewel->picture.Draw(g, 255.0f);
        jewel->drawn = true;
        for (TreeStone* stone : jewel->stones) {
            // Held back until the end, so the stone in the hand is drawn above everything else.
            if (stone == dragged)
                continue;
            stone->picture.Draw(g, 255.0f);
            stone->drawn = true;
        }
    }
    for (TreePiece* piece : pieces) {
        if (piece == dragged || piece->drawn)
            continue;
        piece->picture.Draw(g, 255.0f);
        piece->drawn = true;
    }
    // A dragged jewel was already drawn in its turn above, so only a stone is left to draw here.
    if (dragged != nullptr && !dragged->isJewel)
        dragged->picture.Draw(g, 255.0f);
}
