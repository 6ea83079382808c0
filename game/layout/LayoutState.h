// The record of a game in progress on a tile layout: every tile with its
// face and place, and the whole undo history. A player's file carries it, so
// a level survives the end of the program.
//
// Two forms. The compact one stores indices, faces, kinds and entry counts
// in one byte each, so it serves layouts of at most 256 tiles and undo steps
// of at most 255 entries; every layout the game ships fits it, and files
// written before the wide form existed hold only it. What does not fit goes
// into the wide form, which starts with a tag no compact record can start
// with (a negative tile count), a version and its length in bytes, and
// stores those fields in 32 bits. Both forms are read.
//
// Nothing read is trusted: every count is bounded by the bytes left and by
// the engine's limits, every tile must stand on the grid and every undo entry
// must name a tile of the record with a known action. A record that breaks
// a rule is refused whole.
#pragma once

#include <cstdint>
#include <vector>

namespace Korvo {
class Buffer;
}

struct LayoutStateTile {
    bool active = false;
    int face = 0; // 1-based; 0 none
    int kind = 0;
    int col = 0; // of the tile's first quarter
    int row = 0;
    int layer = 0;
    bool operator==(const LayoutStateTile&) const = default;
};

// An undo entry without the move fields: a saved game resumes on the usual
// layout, whose steps never move a tile.
struct LayoutStateEntry {
    int index = 0;
    int face = 0;
    int action = 0;
    bool operator==(const LayoutStateEntry&) const = default;
};

struct LayoutState {
    int layerCount = 0;
    int rowCount = 0;
    int colCount = 0;
    std::vector<LayoutStateTile> tiles;                // in index order
    std::vector<std::vector<LayoutStateEntry>> steps; // oldest first

    bool operator==(const LayoutState&) const = default;

    // Whether every value fits the compact form's bytes.
    bool FitsCompact() const;
};

namespace layoutstate {

// The tag that opens a wide record, in the place of the compact record's
// tile count.
constexpr int32_t kWideTag = -2;
constexpr int32_t kWideVersion = 1;
// The highest undo action a record may hold (0 removed or face changed,
// 1 chain bridge, 2 moved, 3 show-matches bonus used).
constexpr int kMaxAction = 3;

enum class ReadResult {
    Ok,
    // Refused, but where the record ends is known (the wide record's length,
    // or a compact record whose counts all fit): the read position is just
    // past it, so what follows it can still be read.
    Skipped,
    // Refused, and where the record ends is not known: the read position is
    // wherever the reading stopped.
    Lost,
};

// Appends the record: the compact form when it fits, else the wide one.
void Write(const LayoutState& state, Korvo::Buffer& buffer);
// Reads one record of either form at the read position; out holds it only
// when the answer is Ok.
ReadResult Read(Korvo::Buffer& buffer, LayoutState& out);

} // namespace layoutstate
