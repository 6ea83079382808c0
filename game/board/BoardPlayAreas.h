// Where the board's picture changed in play, so that a frame redraws only
// those areas: each tile's box where its look changed (it left, it was
// chosen or lit, its shade came or went) or while something animates on
// it, and the box of each thing that moves over the board (an effect, a
// jewel fading, the clothes bar filling) where it was and where it is.
// Every box is measured from the drawing code itself
// (graphics/DrawMeasure.h), not guessed, so the areas hold every pixel the
// frame may change.
//
// The board asks only while nothing but these moves; whatever else changes
// it draws whole, and so it does when this cannot tell (the first update
// it sees, a change of what every tile depends on, text that told no box,
// or areas that cover most of the screen).
#pragma once

#include "graphics/DrawMeasure.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

class Layout_t;

class BoardPlayAreas {
public:
    // At most this many areas a frame: each one redraws the board and what
    // lies over it once more, cut to it.
    static constexpr int kMostAreas = 8;

    BoardPlayAreas();
    ~BoardPlayAreas();
    BoardPlayAreas(const BoardPlayAreas&) = delete;
    BoardPlayAreas& operator=(const BoardPlayAreas&) = delete;

    // The next Tell compares with nothing (the board was drawn whole for
    // something this does not see).
    void Forget() { mKnown = false; }

    // One update's measure, in three steps: the tiles, on a screen of the
    // given size and road; then each thing that may move, by a key that
    // stays its own from update to update (its address), whether it moves
    // now, and draw(g) drawing it alone; then Tell.
    void MeasureTiles(Layout_t& layout, const Korvo::Rect& screen, bool is3D);
    template <typename Draw>
    void MeasureMover(const void* key, bool moving, Draw&& draw)
    {
        const Korvo::Rect box = mMeasure->Measure(draw);
        mNow.known = mNow.known && mMeasure->Known();
        mNow.movers.push_back(Mover{key, box, moving});
    }
    // Compares the measure with the last one; boardLook keys everything
    // else the board shows. True with the changed areas in areas (none when
    // nothing changed; stirred tells whether something changed or moved
    // that drew no pixel); false when the board must be drawn whole.
    bool Tell(uint64_t boardLook, std::vector<Korvo::Rect>& areas, bool& stirred);

private:
    struct Tile {
        uint64_t look = 0;
        Korvo::Rect box;
        bool animates = false;
    };
    struct Mover {
        const void* key = nullptr;
        Korvo::Rect box;
        bool moving = false;
    };
    struct Measured {
        bool known = true;
        uint64_t layoutLook = 0;
        uint64_t boardLook = 0;
        Korvo::Rect screen;
        std::vector<Tile> tiles;
        std::vector<Mover> movers;
    };

    // What the tiles and the movers changed from the last measure to this.
    void Compare(std::vector<Korvo::Rect>& changed, bool& stirred) const;

    std::unique_ptr<Korvo::DrawMeasure> mMeasure;
    bool mMeasureIs3D = false;
    bool mKnown = false;
    Measured mLast;
    Measured mNow;
};

// Gathers boxes (each cut to the screen, empty ones dropped) into at most
// most areas that cover them all: a box joins an area it overlaps, else
// stands alone while there is room, else joins the area that grows least.
std::vector<Korvo::Rect> GatherAreas(const std::vector<Korvo::Rect>& boxes, const Korvo::Rect& screen, int most);
