// How a tile layout plays, measured on the game's own layout engine: its
// deal, its free-tile and match rules, its pair removal (with the chain rule)
// and its shuffle. Nothing of the rules is restated here; the solver only
// chooses which pair to take.
//
// Over a run of seeds (the seed deals as the board sandbox does), each deal is
// - checked for an available pair right after the deal;
// - searched for a way to clear it without a shuffle and without the bonus
//   tiles: first a few plays led by a heuristic (take the tiles that hold
//   the most others and the ends of the longest rows) with a little chance
//   in them, then, with what is left of the budget, exhaustively: depth
//   first, one position never searched twice, a pair whose face family is
//   all free taken without a choice (taking it never hurts), no pair taken
//   that leaves its family two tiles of which one lies on the other. Every
//   position either tries counts against a budget of positions per deal. A
//   deal whose search reaches the budget counts as not clearable, so the
//   figure is a lower bound;
// - played once as a player might: a random available pair at each step and
//   the board's shuffle (a new deal of the plain tiles left) whenever none is
//   left. The game is stuck when no shuffle can help (no deal group holds two
//   free plain tiles) or when it needs more shuffles in a row than the limit.
//
// The search's memory is bounded by its budget (one 64-bit key per position
// searched); its time by the budget too.
#pragma once

#include "tools/datalint/Datalint.h"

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
    int deals = 0;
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
