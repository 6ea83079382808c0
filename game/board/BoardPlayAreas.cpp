/*
 * Compares two successive measures of the tiles and movers and turns their differences into a few
 * rectangles to redraw. MeasureTiles comes first in an update, since it resets mNow; MeasureMover
 * adds to it, and Tell compares it with mLast, swaps the two and gathers the changed boxes.
 * Changes give both the old box and the new one, so that what was there is painted over too.
 */
#include "game/board/BoardPlayAreas.h"

#include "game/layout/Layout.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

using Korvo::Rect;

namespace {

bool Empty(const Rect& r) { return r.mWidth <= 0 || r.mHeight <= 0; }

long long Area(const Rect& r) { return Empty(r) ? 0 : static_cast<long long>(r.mWidth) * r.mHeight; }

bool Overlap(const Rect& a, const Rect& b) { return !Empty(a.Intersection(b)); }

bool Same(const Rect& a, const Rect& b)
{
    return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

// Areas together past this share of the screen: one whole redraw costs
// less than redrawing them one by one.
constexpr long long kMostSharePercent = 60;

} // namespace

// The areas returned never overlap, since a box is added only after absorbing those it overlaps.
// Tell relies on this when it sums their sizes: no pixel counts twice.
std::vector<Rect> GatherAreas(const std::vector<Rect>& boxes, const Rect& screen, int most)
{
    std::vector<Rect> areas;
    if (most < 1)
        most = 1;
    for (const Rect& box : boxes) {
        Rect area = box.Intersection(screen);
        if (Empty(area))
            continue;
        for (;;) {
            // The areas it overlaps become one with it (and, grown, it may
            // reach others).
            for (size_t i = 0; i < areas.size();) {
                if (Overlap(areas[i], area)) {
                    area = area.Bounding(areas[i]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                    // Starts over because the grown area may now overlap one already passed; each
                    // merge leaves one area fewer, so this ends.
                    i = 0;
                } else {
                    ++i;
                }
            }
            if (static_cast<int>(areas.size()) < most) {
                areas.push_back(area);
                break;
            }
            // No room: it joins the area that grows least by it.
            size_t best = 0;
            // -1 means no candidate yet. With most at 2 and 10 by 10 areas at x 0 and x 100 in one
            // row, a like box at x 20 would grow the first by 200 and the second by 800, so it
            // joins the first.
            long long growth = -1;
            for (size_t i = 0; i < areas.size(); ++i) {
                const long long grows = Area(areas[i].Bounding(area)) - Area(areas[i]);
                if (growth < 0 || grows < growth) {
                    growth = grows;
                    best = i;
                }
            }
            area = area.Bounding(areas[best]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best));
        }
    }
    return areas;
}

BoardPlayAreas::BoardPlayAreas() = default;

BoardPlayAreas::~BoardPlayAreas() = default;

void BoardPlayAreas::MeasureTiles(Layout_t& layout, const Rect& screen, bool is3D)
{
    if (mMeasure == nullptr || mNow.screen.mWidth != screen.mWidth || mNow.screen.mHeight != screen.mHeight ||
        mMeasureIs3D != is3D) {
        mMeasure = std::make_unique<Korvo::DrawMeasure>(screen.mWidth, screen.mHeight, is3D);
        mMeasureIs3D = is3D;
    }
    // One box that cannot be told, here or in MeasureMover, makes the whole measure unknown.
    mNow.known = true;
    mNow.screen = screen;
    mNow.layoutLook = layout.LayoutLook();
    mNow.movers.clear();
    // Each tile alone, in the layout's item order.
    const int count = layout.GetItemCount();
    mNow.tiles.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        LayoutItem* item = layout.Item(i);
        Tile& tile = mNow.tiles[static_cast<size_t>(i)];
        tile.look = layout.ItemLook(item);
        tile.animates = layout.ItemAnimates(item);
        tile.box = mMeasure->Measure([&](Korvo::Graphics& g) { layout.DrawItem(&g, item, true); });
        mNow.known = mNow.known && mMeasure->Known();
    }
}

void BoardPlayAreas::Compare(std::vector<Rect>& changed, bool& stirred) const
{
    for (size_t i = 0; i < mNow.tiles.size(); ++i) {
        const Tile& was = mLast.tiles[i];
        const Tile& is = mNow.tiles[i];
        // An animating tile counts even with equal look and box, as its pixels may differ inside
        // them. was.animates covers the update after it stopped, when its last frame must be
        // painted over.
        if (was.look != is.look || !Same(was.box, is.box) || was.animates || is.animates) {
            changed.push_back(was.box);
            changed.push_back(is.box);
            stirred = true;
        }
    }
    // The movers by key: one that moves (or moved), changed its box, came
    // or went is drawn where it was and where it is.
    auto byKey = [](const Mover& a, const Mover& b) { return std::less<const void*>()(a.key, b.key); };
    // Sorted copies let one walk match both lists. std::less orders unrelated pointers, which a
    // plain < does not promise.
    std::vector<Mover> was = mLast.movers;
    std::vector<Mover> is = mNow.movers;
    std::stable_sort(was.begin(), was.end(), byKey);
    std::stable_sort(is.begin(), is.end(), byKey);
    size_t w = 0, i = 0;
    while (w < was.size() || i < is.size()) {
        // Equal keys set neither flag. With keys 1 and 2 before and 2 and 3 now, 1 has gone, 2 is
        // compared and 3 has come.
        const bool takeWas = i == is.size() || (w < was.size() && byKey(was[w], is[i]));
        const bool takeIs = w == was.size() || (i < is.size() && byKey(is[i], was[w]));
        if (takeWas) {
            changed.push_back(was[w++].box);
            stirred = true;
        } else if (takeIs) {
            changed.push_back(is[i++].box);
            stirred = true;
        } else {
            const Mover& before = was[w++];
            const Mover& now = is[i++];
            if (before.moving || now.moving || !Same(before.box, now.box)) {
                changed.push_back(before.box);
                changed.push_back(now.box);
                stirred = true;
            }
        }
    }
}

bool BoardPlayAreas::Tell(uint64_t boardLook, std::vector<Rect>& areas, bool& stirred)
{
    areas.clear();
    stirred = false;
    mNow.boardLook = boardLook;
    // Judged before the swap, while mLast still holds the earlier update; Compare also needs the
    // equal tile counts, as it matches tiles by index.
    const bool comparable = mKnown && mNow.known && mNow.boardLook == mLast.boardLook &&
                            mNow.layoutLook == mLast.layoutLook && mNow.tiles.size() == mLast.tiles.size() &&
                            Same(mNow.screen, mLast.screen);
    std::vector<Rect> changed;
    if (comparable)
        Compare(changed, stirred);
    mKnown = mNow.known;
    std::swap(mLast, mNow);
    if (!comparable)
        return false;
    areas = GatherAreas(changed, mLast.screen, kMostAreas);
    long long covered = 0;
    for (const Rect& area : areas)
        covered += Area(area);
    // On an 800 by 600 screen, areas of 288000 pixels together still pass, and one more means a
    // whole redraw. The measure is kept, so the next update can compare with it.
    if (covered * 100 > Area(mLast.screen) * kMostSharePercent) {
        areas.clear();
        return false;
    }
    return true;
}
