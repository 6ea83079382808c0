#include "tools/datalint/LayoutSolver.h"
#include "tools/datalint/LayoutLint.h"

#include "game/catalogs/TilesetManager.h"
#include "game/board/layout/Layout.h"
#include "platform/Process.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace datalint {

namespace {

// Kinds a click pairs (the engine's kinds): plain, the plain-acting special
// tile, the goal tile and a chain's tiles. The bonus kinds are used, never
// paired, and the search leaves them alone.
bool PairingKind(int kind)
{
    return kind == 0 || kind == 3 || kind >= 6;
}

struct Move {
    int a = 0, b = 0;
};

// The pairs a click may take now: the board's own pair list (plain and goal
// tiles), and the pairs of the other kinds a click pairs, asked of the click
// rule (Layout_t::CanRemovePair).
void ClickPairs(Layout_t& layout, std::vector<Move>& out)
{
    out.clear();
    for (const LayoutPair& pair : layout.mPairs)
        out.push_back({pair.first, pair.second});
    std::vector<int> special;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const LayoutCell& c = layout.Item(i)->q[0];
        if (c.active && PairingKind(c.kind) && c.kind != 0 && c.kind != 6 && layout.IsSelectable(i))
            special.push_back(i);
    }
    for (size_t x = 0; x < special.size(); ++x)
        for (size_t y = x + 1; y < special.size(); ++y)
            if (layout.CanRemovePair(special[x], special[y]))
                out.push_back({special[x], special[y]});
}

// Takes the pair through the click handling's own removal (the chain rule
// included), slowly enough that no combo starts.
void TakePair(Layout_t& layout, const Move& m)
{
    layout.mTick += Layout_t::kComboWindow;
    layout.mSelected = m.a;
    layout.mHovered = m.b;
    layout.RemoveSelectedPair();
}

// Whether a new deal of the plain tiles left could give a pair: some deal
// group holds two free plain tiles (free tiles never stand on each other, so
// the deal may give them one face).
bool ShuffleMayHelp(Layout_t& layout)
{
    std::vector<int> freeInGroup;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const LayoutCell& c = layout.Item(i)->q[0];
        if (!c.active || c.kind != 0 || !layout.IsSelectable(i))
            continue;
        if (c.group >= static_cast<int>(freeInGroup.size()))
            freeInGroup.resize(static_cast<size_t>(c.group) + 1, 0);
        if (++freeInGroup[static_cast<size_t>(c.group)] >= 2)
            return true;
    }
    return false;
}

class Search {
public:
    Search(Layout_t& layout, int budget) : l(layout), mBudget(budget)
    {
        const int n = l.GetItemCount();
        // Keys of the tiles for the position hash, from a fixed generator.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        mKeys.resize(static_cast<size_t>(n));
        for (uint64_t& key : mKeys)
            key = Next(state);
        // Face families by the match rule: tile i belongs to the family of
        // the first earlier tile of its kind that it matches.
        mFamily.assign(static_cast<size_t>(n), -1);
        for (int i = 0; i < n; ++i) {
            const LayoutCell& c = l.Item(i)->q[0];
            if (!PairingKind(c.kind))
                continue;
            mFamily[static_cast<size_t>(i)] = i;
            for (int j = 0; j < i; ++j)
                if (mFamily[static_cast<size_t>(j)] == j && l.Item(j)->q[0].kind == c.kind &&
                    l.FacesMatch(i, j, false)) {
                    mFamily[static_cast<size_t>(i)] = j;
                    break;
                }
        }
        // Which tiles hold which others (the tiles under them and their
        // neighbours in a row): taking a tile that holds many opens the most.
        mHolds.resize(static_cast<size_t>(n));
        mBeside.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i != j && (OnTop(i, j, true) || Beside(i, j)))
                    mHolds[static_cast<size_t>(i)].push_back(j);
                if (i != j && Beside(i, j))
                    mBeside[static_cast<size_t>(i)].push_back(j);
            }
    }

    SearchResult Run(long long& positions)
    {
        // Quick tries first: a few plays that follow the heuristic with a
        // little chance in it clear most deals that can be cleared. What
        // the budget leaves then goes to the exhaustive search.
        uint64_t rng = 0x2545F4914F6CDD1Dull;
        bool cleared = false;
        for (int play = 0; play < kPlays && !cleared && mPositions < mBudget / 2; ++play)
            cleared = Play(rng, play == 0 ? 0 : kJitter);
        if (!cleared)
            cleared = Step();
        positions = mPositions;
        if (cleared)
            return SearchResult::Cleared;
        return mOverBudget ? SearchResult::OverBudget : SearchResult::NoWay;
    }

private:
    static constexpr int kPlays = 8;
    static constexpr int kJitter = 6;

    static uint64_t Next(uint64_t& state)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    // What a position offers: its moves, and per family the tiles left and
    // the free ones among them.
    struct Position {
        std::vector<Move> moves;
        std::vector<int> left, freeLeft;
    };

    void Survey(Position& p) const
    {
        const int n = l.GetItemCount();
        ClickPairs(l, p.moves);
        p.left.assign(static_cast<size_t>(n), 0);
        p.freeLeft.assign(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const int family = mFamily[static_cast<size_t>(i)];
            if (family < 0 || !l.Item(i)->q[0].active)
                continue;
            ++p.left[static_cast<size_t>(family)];
            if (l.IsSelectable(i))
                ++p.freeLeft[static_cast<size_t>(family)];
        }
    }

    int FamilyOf(const Move& m) const { return mFamily[static_cast<size_t>(m.a)]; }

    // A family whose tiles left are all free goes without a choice: every
    // one of them must leave in some pair, and taking tiles only frees others.
    const Move* Forced(const Position& p) const
    {
        for (const Move& m : p.moves) {
            const size_t f = static_cast<size_t>(FamilyOf(m));
            if (p.left[f] == p.freeLeft[f])
                return &m;
        }
        return nullptr;
    }

    // Whether taking the pair leaves its family two tiles of which one lies
    // on the other: the lower one is free only once the upper one has gone.
    bool Dooms(const Position& p, const Move& m) const
    {
        const int family = FamilyOf(m);
        if (p.left[static_cast<size_t>(family)] != 4)
            return false;
        int rest[2], k = 0;
        for (int i = 0; i < l.GetItemCount() && k < 2; ++i)
            if (i != m.a && i != m.b && l.Item(i)->q[0].active && mFamily[static_cast<size_t>(i)] == family)
                rest[k++] = i;
        return k == 2 && OnTop(rest[0], rest[1], false);
    }

    // Whether one tile lies on the other (a on b only, when asked).
    bool OnTop(int a, int b, bool aOnB) const
    {
        const LayoutCell& x = l.Item(a)->q[0];
        const LayoutCell& y = l.Item(b)->q[0];
        const bool near = std::abs(x.row - y.row) <= 1 && std::abs(x.col - y.col) <= 1;
        return near && (aOnB ? x.layer == y.layer + 1 : std::abs(x.layer - y.layer) == 1);
    }

    bool Beside(int a, int b) const
    {
        const LayoutCell& x = l.Item(a)->q[0];
        const LayoutCell& y = l.Item(b)->q[0];
        return x.layer == y.layer && std::abs(x.row - y.row) <= 1 && std::abs(x.col - y.col) == 2;
    }

    int Held(int tile) const
    {
        int n = 0;
        for (int j : mHolds[static_cast<size_t>(tile)])
            n += l.Item(j)->q[0].active ? 1 : 0;
        return n;
    }

    // The tiles of the row a tile stands in, itself left out: a long row
    // opens only from its ends, so its ends go first.
    int RowLength(int tile) const
    {
        std::vector<int> seen{tile};
        for (size_t k = 0; k < seen.size(); ++k)
            for (int j : mBeside[static_cast<size_t>(seen[k])])
                if (l.Item(j)->q[0].active && std::find(seen.begin(), seen.end(), j) == seen.end())
                    seen.push_back(j);
        return static_cast<int>(seen.size()) - 1;
    }

    int Score(const Move& m) const { return Held(m.a) + Held(m.b) + RowLength(m.a) + RowLength(m.b); }

    uint64_t Hash() const
    {
        uint64_t h = 0;
        for (int i = 0; i < l.GetItemCount(); ++i)
            if (l.Item(i)->q[0].active)
                h ^= mKeys[static_cast<size_t>(i)];
        return h;
    }

    // One play to the end by the heuristic, with jitter added to the scores;
    // true when it cleared the board. The board is left as found.
    bool Play(uint64_t& rng, int jitter)
    {
        int taken = 0;
        bool cleared = false;
        Position p;
        while (!(cleared = l.IsCleared()) && mPositions < mBudget) {
            ++mPositions;
            Survey(p);
            const Move* best = Forced(p);
            int bestScore = -1;
            if (best == nullptr)
                for (const Move& m : p.moves) {
                    if (Dooms(p, m))
                        continue;
                    const int noise = jitter > 0 ? static_cast<int>(Next(rng) % static_cast<uint64_t>(jitter + 1)) : 0;
                    const int score = Score(m) * 4 + noise;
                    if (score > bestScore) {
                        bestScore = score;
                        best = &m;
                    }
                }
            if (best == nullptr)
                break;
            TakePair(l, *best);
            ++taken;
        }
        for (int k = 0; k < taken; ++k)
            l.Undo();
        return cleared;
    }

    // True when the position can be cleared; the layout is left as found.
    bool Step()
    {
        if (l.IsCleared())
            return true;
        if (mOverBudget || !mSeen.insert(Hash()).second)
            return false;
        if (++mPositions > mBudget) {
            mOverBudget = true;
            return false;
        }
        Position p;
        Survey(p);
        if (const Move* forced = Forced(p))
            return Try(*forced);
        std::vector<Move> moves;
        for (const Move& m : p.moves)
            if (!Dooms(p, m))
                moves.push_back(m);
        std::stable_sort(moves.begin(), moves.end(),
                         [this](const Move& x, const Move& y) { return Score(x) > Score(y); });
        for (const Move& m : moves) {
            if (Try(m))
                return true;
            if (mOverBudget)
                return false;
        }
        return false;
    }

    bool Try(const Move& m)
    {
        TakePair(l, m);
        const bool cleared = Step();
        l.Undo();
        return cleared;
    }

    Layout_t& l;
    long long mBudget;
    long long mPositions = 0;
    bool mOverBudget = false;
    std::vector<uint64_t> mKeys;
    std::vector<int> mFamily;
    std::vector<std::vector<int>> mHolds;
    std::vector<std::vector<int>> mBeside;
    std::unordered_set<uint64_t> mSeen;
};

} // namespace

SearchResult SearchClear(Layout_t& layout, int budget, long long& positions)
{
    Search search(layout, budget);
    return search.Run(positions);
}

bool PlayRandomGame(Layout_t& layout, int shufflesInARow, int& shuffles)
{
    shuffles = 0;
    int inARow = 0;
    std::vector<Move> moves;
    while (!layout.IsCleared()) {
        ClickPairs(layout, moves);
        if (!moves.empty()) {
            inARow = 0;
            TakePair(layout, moves[static_cast<size_t>(layout.Rand()) % moves.size()]);
            continue;
        }
        if (inARow >= shufflesInARow || !ShuffleMayHelp(layout))
            return false;
        // What the board's shuffle does at its midpoint.
        layout.Deal(true);
        ++inARow;
        ++shuffles;
    }
    return true;
}

bool MeasureLayout(Layout_t& layout, const std::string& name, const PlayLimits& limits, PlayFigures& out)
{
    out = PlayFigures();
    for (int seed = 1; seed <= limits.seeds; ++seed) {
        if (!layout.LoadLayout(name))
            return false;
        const uint32_t s = static_cast<uint32_t>(seed);
        layout.SetRandSeed(s);
        layout.Deal(true);
        ++out.deals;
        if (layout.mPairs.empty()) {
            ++out.withoutPair;
            out.withoutPairSeeds.push_back(s);
        }
        long long positions = 0;
        switch (SearchClear(layout, limits.nodesPerDeal, positions)) {
        case SearchResult::Cleared:
            ++out.clearable;
            break;
        case SearchResult::NoWay:
            ++out.noWay;
            out.notClearableSeeds.push_back(s);
            break;
        case SearchResult::OverBudget:
            ++out.overBudget;
            out.notClearableSeeds.push_back(s);
            break;
        }
        out.positions += positions;
        int shuffles = 0;
        if (PlayRandomGame(layout, limits.shufflesInARow, shuffles)) {
            ++out.gamesCleared;
        } else {
            ++out.gamesStuck;
            out.stuckSeeds.push_back(s);
        }
        out.shuffles += shuffles;
    }
    return true;
}

namespace {

std::string Seeds(const std::vector<uint32_t>& seeds)
{
    std::string s;
    for (size_t k = 0; k < seeds.size() && k < 8; ++k) {
        s += k == 0 ? " (seeds " : ", ";
        s += std::to_string(seeds[k]);
    }
    if (seeds.size() > 8)
        s += ", ...";
    if (!seeds.empty())
        s += ")";
    return s;
}

} // namespace

void PrintFigures(std::ostream& out, const std::string& rel, const PlayFigures& f)
{
    out << rel << ": " << f.deals << " deals: " << f.withoutPair << " without a pair, " << f.clearable
        << " clearable without a shuffle (" << f.noWay << " proved not, " << f.overBudget
        << " over the search budget); random games: " << f.gamesCleared << " cleared, " << f.gamesStuck
        << " stuck, " << f.shuffles << " shuffles; " << f.positions << " positions searched\n";
}

void CheckLayoutPlay(const std::string& programDir, Report& report, std::ostream* figures, const PlayLimits& limits)
{
    const std::vector<std::string> rels = LayoutFiles(programDir);
    if (rels.empty())
        return;
    const std::string before = platform::CurrentFolder();
    if (!platform::SetCurrentFolder(programDir)) {
        report.Error(programDir, 0, "cannot enter the program folder to play its layouts");
        return;
    }
    // The match rule reads the face families of the current tileset.
    TilesetManager tilesets;
    tilesets.Load("tilesets/tilesets.set");
    tilesets.Select(0);
    TilesetManager* const previous = gTilesetManager;
    gTilesetManager = &tilesets;
    // Only the screen places: a horizontal chain is told by its ends' height.
    auto layout = std::make_unique<Layout_t>();
    layout->FillPositions();

    for (const std::string& rel : rels) {
        const std::string name = rel.substr(rel.find('/') + 1);
        PlayFigures f;
        if (!MeasureLayout(*layout, name, limits, f))
            continue; // the layout lint says why it does not load
        if (figures != nullptr)
            PrintFigures(*figures, rel, f);
        if (f.withoutPair > 0)
            report.Error(rel, 0, std::to_string(f.withoutPair) + " of " + std::to_string(f.deals) +
                                     " deals leave no pair to take" + Seeds(f.withoutPairSeeds));
        if (4 * f.clearable < 3 * f.deals)
            report.Error(rel, 0, "only " + std::to_string(f.clearable) + " of " + std::to_string(f.deals) +
                                     " deals can be cleared without a shuffle (" + std::to_string(f.overBudget) +
                                     " over the search budget); three in four must be" + Seeds(f.notClearableSeeds));
        if (f.gamesStuck > 0)
            report.Error(rel, 0, std::to_string(f.gamesStuck) + " of " + std::to_string(f.deals) +
                                     " random games end where no shuffle helps" + Seeds(f.stuckSeeds));
    }
    layout.reset();
    gTilesetManager = previous;
    platform::SetCurrentFolder(before);
}

} // namespace datalint
