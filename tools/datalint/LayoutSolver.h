// How a tile layout plays, measured on the game's own layout engine: its
// deal, its free-tile and match rules, its pair removal (with the chain rule)
// and its shuffle. Nothing of the rules is restated here; the solver only
// chooses which pair to take.
//
// Over a run of seeds (the seed deals as the board sandbox does), each deal is
// - checked for an available pair right after the deal;
// - searched for a way to clear it without a shuffle and without the bonus
//   tiles: first up to 40 plays led by an ordering of the moves (the tiles
//   with the most tiles under them, then the ends of the longest rows; a
//   pair that leaves its face's last two tiles both free before the rest;
//   the only two free tiles of a face of four put off) with a little chance
//   in them, then, with what is left of the budget, exhaustively: depth
//   first, one set of removed tiles never searched twice, a pair whose face
//   family is all free taken without a choice (taking it never hurts), no
//   pair taken that leaves its family two tiles of which one lies above the
//   other, and no position searched on whose stacking has doomed it (a face
//   of two tiles one above the other, or two faces of two each lying on the
//   other); only the faces the level needs gone count (the goal tiles, when
//   there are any). Every position either tries counts against a budget of
//   positions per deal. A deal whose search reaches the budget counts as
//   not clearable, so the figure is a lower bound;
// - played once as a player might, from a random stream of its own: a
//   random available pair at each step and the board's shuffle (a new deal
//   of the plain tiles left) whenever none is left. The game is stuck when
//   no shuffle can help (no deal group holds two free plain tiles) and no
//   free remover tile is left to take a face away, or when it needs more
//   shuffles in a row than the limit.
//
// The search's memory is bounded by its budget (one 64-bit key per position
// searched); its time by the budget too.
//
// The layouts of the other uses are played by their own layout classes:
// - a memory layout: every deal must leave a pair, and every random game
//   (a random available pair at each step, no shuffle: the memory game has
//   none) must end cleared;
// - a collection-swap layout: every deal must stand (the engine's deal
//   reports one it cannot make), and every deal must be played to cleared
//   by the engine's own moves: a random move of the move list at each step,
//   the board's shuffle when the list is empty; a game that ends where no
//   shuffle helps is played again from the deal with other choices, as a
//   player would undo, a few times;
// - a layer-by-layer layout: every deal must give each layer exactly one
//   pair, and the pairs taken layer by layer clear it.
#pragma once

#include "tools/datalint/Datalint.h"
#include "tools/datalint/LayoutLint.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class Layout_t;

namespace datalint {

struct PlayLimits {
    int seeds = 100;
    // Positions the search of one deal may expand.
    int nodesPerDeal = 3000;
    // Shuffles in a row a random game may take before it counts as stuck.
    int shufflesInARow = 40;
};

struct PlayFigures {
    LayoutUse use = LayoutUse::Usual;
    int deals = 0;
    int dealsFailed = 0;  // deals the engine could not make (collection swap)
    int replayed = 0;     // games cleared only when played again from the deal
    int badLayers = 0;    // layers dealt without exactly one pair (layer by layer)
    int withoutPair = 0; // deals that left no available pair
    int clearable = 0;   // deals the search cleared without a shuffle
    int noWay = 0;       // deals the search proved cannot be cleared without a shuffle
    int overBudget = 0;  // deals whose search reached its budget (not clearable)
    int gamesCleared = 0;
    int gamesStuck = 0;        // random games that ended where no shuffle helps
    int shuffles = 0;          // shuffles the random games took, all told
    long long positions = 0;   // positions the searches expanded, all told
    std::vector<uint32_t> withoutPairSeeds, notClearableSeeds, stuckSeeds;
};

// What the search of one deal found.
enum class SearchResult { Cleared, NoWay, OverBudget };

// Searches the layout as it stands for a way to clear it by pairs alone;
// the layout is left as it was. positions receives the positions expanded.
SearchResult SearchClear(Layout_t& layout, int budget, long long& positions);

// Plays the layout as it stands to its end with random pairs and the board's
// shuffle; true when it was cleared. shuffles receives the shuffles taken.
bool PlayRandomGame(Layout_t& layout, int shufflesInARow, int& shuffles);

// Loads "Layouts/<name>" of the current folder into the layout and measures
// it over the seeds 1 .. limits.seeds; false when the layout does not load.
bool MeasureLayout(Layout_t& layout, const std::string& name, const PlayLimits& limits, PlayFigures& out);
// The same for the other uses, each with its own layout class.
bool MeasureLayoutOf(LayoutUse use, const std::string& name, const PlayLimits& limits, PlayFigures& out);

// One line of figures for a layout.
void PrintFigures(std::ostream& out, const std::string& rel, const PlayFigures& figures);

// Measures every layout of the program folder that loads, with the program
// folder's first tileset current, and reports each one below the bar every
// layout must meet: no deal without a pair, at least three deals in four
// clearable without a shuffle, and no game that the board's shuffles cannot
// finish. The figures of every layout go to figures when it is given.
void CheckLayoutPlay(const std::string& programDir, Report& report, std::ostream* figures = nullptr,
                     const PlayLimits& limits = PlayLimits());

} // namespace datalint
