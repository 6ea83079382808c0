#include "tools/datalint/LayoutSolver.h"
#include "tools/datalint/LayoutLint.h"

#include "game/catalogs/TilesetManager.h"
#include "game/layout/Layout.h"
#include "game/layout/LayoutMemory.h"
#include "game/layout/LayoutOneColl.h"
#include "game/layout/LayoutSwapColl.h"
#include "platform/system/Process.h"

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
    // The memory game's second tile is the one turned up last.
    if (auto* memory = dynamic_cast<LayoutMemory_t*>(&layout))
        memory->mSecond = m.b;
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

// Sets of tiles, one bit per tile.
class TileSet {
public:
    explicit TileSet(int n = 0) : mWords(static_cast<size_t>((n + 63) / 64), 0) {}
    void Add(int t) { mWords[static_cast<size_t>(t) / 64] |= uint64_t(1) << (t % 64); }
    bool Has(int t) const { return (mWords[static_cast<size_t>(t) / 64] >> (t % 64)) & 1u; }
    void AddAll(const TileSet& other)
    {
        for (size_t k = 0; k < mWords.size(); ++k)
            mWords[k] |= other.mWords[k];
    }

private:
    std::vector<uint64_t> mWords;
};

// Takes a free remover tile to the face of the first free plain tile, as the
// click and the board's removal effect do; false when there is none to use.
bool UseRemover(Layout_t& layout)
{
    int remover = -1, target = -1;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const LayoutCell& c = layout.Item(i)->q[0];
        if (!c.active || !layout.IsSelectable(i))
            continue;
        if (c.kind == 4 && remover < 0)
            remover = i;
        if (c.kind == 0 && target < 0)
            target = i;
    }
    if (remover < 0 || target < 0)
        return false;
    layout.mBonusMode = 3;
    layout.mBonusTile = remover;
    layout.mSelected = -1;
    layout.mHovered = target;
    layout.MouseDown(0, 0);
    const std::vector<int> targets = layout.mRemoverTargets;
    for (int t : targets)
        layout.RemoveItem(t, 0, true);
    layout.FinishRemover();
    return !targets.empty();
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
        for (int i = 0; i < n; ++i)
            if (l.Item(i)->q[0].kind == 6)
                mNeededKind = 6;
        // What stands on what: a tile on the layer above whose footprint
        // overlaps covers a tile, and whatever covers that one lies above it
        // too. A tile can leave only after every tile above it.
        mAbove.assign(static_cast<size_t>(n), TileSet(n));
        mBelow.resize(static_cast<size_t>(n));
        mBeside.resize(static_cast<size_t>(n));
        std::vector<int> byLayer(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            byLayer[static_cast<size_t>(i)] = i;
        std::stable_sort(byLayer.begin(), byLayer.end(),
                         [this](int a, int b) { return l.Item(a)->q[0].layer > l.Item(b)->q[0].layer; });
        for (int i : byLayer)
            for (int j = 0; j < n; ++j)
                if (i != j && OnTop(j, i)) {
                    mAbove[static_cast<size_t>(i)].Add(j);
                    mAbove[static_cast<size_t>(i)].AddAll(mAbove[static_cast<size_t>(j)]);
                }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (mAbove[static_cast<size_t>(j)].Has(i))
                    mBelow[static_cast<size_t>(i)].push_back(j);
                if (i != j && Beside(i, j))
                    mBeside[static_cast<size_t>(i)].push_back(j);
            }
    }

    SearchResult Run(long long& positions)
    {
        // Quick tries first: a few plays that follow the ordering with a
        // little chance in it clear most deals that can be cleared. What
        // the budget leaves then goes to the exhaustive search.
        uint64_t rng = 0x2545F4914F6CDD1Dull;
        bool cleared = false;
        for (int play = 0; play < kPlays && !cleared && mPositions < mBudget * 3 / 4; ++play)
            cleared = Play(rng, play == 0 ? 0 : kJitter);
        if (!cleared)
            cleared = Step();
        positions = mPositions;
        if (cleared)
            return SearchResult::Cleared;
        return mOverBudget ? SearchResult::OverBudget : SearchResult::NoWay;
    }

private:
    static constexpr int kPlays = 40;
    static constexpr int kJitter = 6;
    static constexpr int kHoldBack = 15;

    static uint64_t Next(uint64_t& state)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    struct Scored {
        Move move;
        int score = 0;
    };

    // What a position offers: its moves, best first, and per family the
    // tiles left and the free ones among them.
    struct Position {
        std::vector<Move> moves;
        std::vector<int> left, freeLeft;
        std::vector<Scored> ordered;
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
    // one of them must leave in some pair, and taking tiles only frees
    // others. So does a family of two that are both free.
    const Move* Forced(const Position& p) const
    {
        for (const Move& m : p.moves) {
            const size_t f = static_cast<size_t>(FamilyOf(m));
            if (p.left[f] == p.freeLeft[f])
                return &m;
        }
        return nullptr;
    }

    bool Active(int t) const { return l.Item(t)->q[0].active; }

    // Whether the position can no longer be cleared, as far as stacking
    // tells: a family of two of which one lies above the other, or two
    // families of two each of which must leave before the other.
    bool Dead(const Position& p) const
    {
        const int n = l.GetItemCount();
        std::vector<std::pair<int, int>> twos;
        for (int f = 0; f < n; ++f) {
            // Only the families the level needs gone: the goal tiles when
            // there are any (the plain tiles may stay), else the plain tiles.
            if (p.left[static_cast<size_t>(f)] != 2 || l.Item(f)->q[0].kind != mNeededKind)
                continue;
            int both[2], k = 0;
            for (int i = f; i < n && k < 2; ++i)
                if (Active(i) && mFamily[static_cast<size_t>(i)] == f)
                    both[k++] = i;
            if (k == 2)
                twos.push_back({both[0], both[1]});
        }
        auto over = [this](int upper, int lower) { return mAbove[static_cast<size_t>(lower)].Has(upper); };
        auto before = [&](const std::pair<int, int>& x, const std::pair<int, int>& y) {
            // One of x lies above one of y: x must leave first.
            return over(x.first, y.first) || over(x.first, y.second) || over(x.second, y.first) ||
                   over(x.second, y.second);
        };
        for (size_t a = 0; a < twos.size(); ++a) {
            if (over(twos[a].first, twos[a].second) || over(twos[a].second, twos[a].first))
                return true;
            for (size_t b = a + 1; b < twos.size(); ++b)
                if (before(twos[a], twos[b]) && before(twos[b], twos[a]))
                    return true;
        }
        return false;
    }

    // Whether taking the pair leaves its family two tiles of which one lies
    // above the other: the lower one is free only once the upper one has gone.
    bool Dooms(const Position& p, const Move& m) const
    {
        const int family = FamilyOf(m);
        if (p.left[static_cast<size_t>(family)] != 4 || l.Item(family)->q[0].kind != mNeededKind)
            return false;
        int rest[2], k = 0;
        for (int i = 0; i < l.GetItemCount() && k < 2; ++i)
            if (i != m.a && i != m.b && Active(i) && mFamily[static_cast<size_t>(i)] == family)
                rest[k++] = i;
        return k == 2 && (mAbove[static_cast<size_t>(rest[0])].Has(rest[1]) ||
                          mAbove[static_cast<size_t>(rest[1])].Has(rest[0]));
    }

    // Whether tile a lies on tile b, directly.
    bool OnTop(int a, int b) const
    {
        const LayoutCell& x = l.Item(a)->q[0];
        const LayoutCell& y = l.Item(b)->q[0];
        return x.layer == y.layer + 1 && std::abs(x.row - y.row) <= 1 && std::abs(x.col - y.col) <= 1;
    }

    bool Beside(int a, int b) const
    {
        const LayoutCell& x = l.Item(a)->q[0];
        const LayoutCell& y = l.Item(b)->q[0];
        return x.layer == y.layer && std::abs(x.row - y.row) <= 1 && std::abs(x.col - y.col) == 2;
    }

    // The tiles still under a tile, however deep.
    int Under(int tile) const
    {
        int n = 0;
        for (int j : mBelow[static_cast<size_t>(tile)])
            n += Active(j) ? 1 : 0;
        return n;
    }

    // The tiles of the row a tile stands in, itself left out: a long row
    // opens only from its ends, so its ends go first.
    int RowLength(int tile) const
    {
        std::vector<int> seen{tile};
        for (size_t k = 0; k < seen.size(); ++k)
            for (int j : mBeside[static_cast<size_t>(seen[k])])
                if (Active(j) && std::find(seen.begin(), seen.end(), j) == seen.end())
                    seen.push_back(j);
        return static_cast<int>(seen.size()) - 1;
    }

    // How much a tile holds up: the tiles under it count most, then the
    // row behind it.
    int Weight(int tile) const { return 3 * Under(tile) + RowLength(tile); }

    // The moves worth trying, best first: none that dooms its family, and
    // among the others those whose tiles hold up the most; a pair that
    // leaves its family's last two tiles both free comes before the rest.
    void Order(Position& p, uint64_t* rng, int jitter) const
    {
        p.ordered.clear();
        for (const Move& m : p.moves) {
            if (Dooms(p, m))
                continue;
            Scored s;
            s.move = m;
            s.score = 4 * (Weight(m.a) + Weight(m.b));
            const size_t f = static_cast<size_t>(FamilyOf(m));
            if (p.left[f] == 4 && p.freeLeft[f] == 4)
                s.score += 1000;
            // Taking the only two free tiles of a family of four leaves the
            // other two to meet each other: a loss of choice, put off.
            if (p.left[f] == 4 && p.freeLeft[f] == 2)
                s.score -= kHoldBack;
            if (rng != nullptr && jitter > 0)
                s.score += static_cast<int>(Next(*rng) % static_cast<uint64_t>(jitter + 1));
            p.ordered.push_back(s);
        }
        std::stable_sort(p.ordered.begin(), p.ordered.end(),
                         [](const Scored& x, const Scored& y) { return x.score > y.score; });
    }

    uint64_t Hash() const
    {
        uint64_t h = 0;
        for (int i = 0; i < l.GetItemCount(); ++i)
            if (Active(i))
                h ^= mKeys[static_cast<size_t>(i)];
        return h;
    }

    // One play to the end by the ordering, with jitter added to the scores;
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
            if (best == nullptr) {
                if (Dead(p))
                    break;
                Order(p, &rng, jitter);
                if (p.ordered.empty())
                    break;
                best = &p.ordered.front().move;
            }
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
        if (Dead(p))
            return false;
        Order(p, nullptr, 0);
        for (const Scored& s : p.ordered) {
            if (Try(s.move))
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
    int mNeededKind = 0;                   // the kind whose tiles must all go
    std::vector<TileSet> mAbove;           // per tile: every tile above it
    std::vector<std::vector<int>> mBelow;  // per tile: every tile under it
    std::vector<std::vector<int>> mBeside; // per tile: its neighbours in a row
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
            const Move m = moves[static_cast<size_t>(layout.Rand()) % moves.size()];
            TakePair(layout, m);
            // A pair the removal refused would be offered for ever.
            if (layout.Item(m.a)->q[0].active)
                return false;
            continue;
        }
        if (inARow >= shufflesInARow || !ShuffleMayHelp(layout)) {
            // A player would take the remover to a stuck board before giving up.
            if (UseRemover(layout))
                continue;
            return false;
        }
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
        // The random game draws from a stream of its own, whatever the
        // search drew.
        layout.SetRandSeed(s * 7919u);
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

// One collection-swap game from the deal as it stands: a random move of the
// list at each step, the board's shuffle (a new deal) when the list is
// empty. True when cleared.
bool PlaySwapGame(LayoutSwapColl_t& layout, int shufflesInARow, int& shuffles)
{
    int inARow = 0;
    for (int steps = 0; !layout.IsCleared(); ++steps) {
        if (steps > 4 * Layout_t::kMaxItems)
            return false;
        if (layout.mPairs.empty()) {
            if (inARow >= shufflesInARow || !layout.Deal(true))
                return false;
            ++inARow;
            ++shuffles;
            continue;
        }
        inARow = 0;
        const LayoutPair move = layout.mPairs[static_cast<size_t>(layout.Rand()) % layout.mPairs.size()];
        layout.mSelected = move.first;
        layout.mHovered = move.second;
        if (!layout.CanRemovePair(move.second, move.first))
            return false; // a listed move the click refuses: reported as not cleared
        layout.RemoveSelectedPair();
        layout.ApplySwap();
    }
    return true;
}

// One layer-by-layer game: the layer's one pair taken, layer after layer.
// badLayers counts the layers whose pair list did not hold exactly one pair.
bool PlayLayerGame(LayoutOneColl_t& layout, int& badLayers)
{
    for (int layers = 0; !layout.IsCleared(); ++layers) {
        if (layers > Layout_t::kLayers || layout.mPairs.size() != 1) {
            ++badLayers;
            return false;
        }
        const LayoutPair pair = layout.mPairs[0];
        layout.mSelected = pair.first;
        layout.mHovered = pair.second;
        if (!layout.CanRemovePair(pair.second, pair.first))
            return false;
        layout.RemoveSelectedPair();
    }
    return true;
}

// Plays of a collection-swap deal: the first, then again from the deal.
constexpr int kSwapPlays = 5;

} // namespace

bool MeasureLayoutOf(LayoutUse use, const std::string& name, const PlayLimits& limits, PlayFigures& out)
{
    if (use == LayoutUse::Usual) {
        auto layout = std::make_unique<Layout_t>();
        layout->FillPositions();
        return MeasureLayout(*layout, name, limits, out);
    }
    out = PlayFigures();
    out.use = use;
    std::unique_ptr<Layout_t> owner;
    LayoutSwapColl_t* swap = nullptr;
    LayoutOneColl_t* layers = nullptr;
    if (use == LayoutUse::SwapColl)
        owner.reset(swap = new LayoutSwapColl_t());
    else if (use == LayoutUse::OneColl)
        owner.reset(layers = new LayoutOneColl_t());
    else
        owner.reset(new LayoutMemory_t());
    Layout_t& layout = *owner;
    layout.FillPositions();
    for (int seed = 1; seed <= limits.seeds; ++seed) {
        const uint32_t s = static_cast<uint32_t>(seed);
        bool cleared = false;
        for (int play = 0; play < (swap != nullptr ? kSwapPlays : 1) && !cleared; ++play) {
            // The same deal every time; the choices of each play differ.
            if (!layout.LoadLayout(name))
                return false;
            layout.SetRandSeed(s);
            const bool dealt = layout.Deal(true);
            if (play == 0) {
                ++out.deals;
                if (!dealt && swap != nullptr) {
                    ++out.dealsFailed;
                    out.withoutPairSeeds.push_back(s);
                    break;
                }
                if (layout.mPairs.empty()) {
                    ++out.withoutPair;
                    out.withoutPairSeeds.push_back(s);
                }
            }
            layout.SetRandSeed(s * 7919u + static_cast<uint32_t>(play));
            int shuffles = 0;
            if (swap != nullptr)
                cleared = PlaySwapGame(*swap, limits.shufflesInARow, shuffles);
            else if (layers != nullptr)
                cleared = PlayLayerGame(*layers, out.badLayers);
            else
                cleared = PlayRandomGame(layout, 0, shuffles);
            out.shuffles += shuffles;
            if (cleared && play > 0)
                ++out.replayed;
        }
        if (cleared) {
            ++out.gamesCleared;
        } else {
            ++out.gamesStuck;
            out.stuckSeeds.push_back(s);
        }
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
    switch (f.use) {
    case LayoutUse::SwapColl:
        out << rel << " (collection swap): " << f.deals << " deals: " << f.dealsFailed << " not made, "
            << f.withoutPair << " without a move; games: " << f.gamesCleared << " cleared (" << f.replayed
            << " when played again from the deal), " << f.gamesStuck << " not, " << f.shuffles << " shuffles\n";
        return;
    case LayoutUse::OneColl:
        out << rel << " (layer by layer): " << f.deals << " deals: " << f.badLayers
            << " with a layer not of one pair; games: " << f.gamesCleared << " cleared, " << f.gamesStuck
            << " not\n";
        return;
    case LayoutUse::Memory:
        out << rel << " (memory): " << f.deals << " deals: " << f.withoutPair << " without a pair; games: "
            << f.gamesCleared << " cleared, " << f.gamesStuck << " stuck\n";
        return;
    case LayoutUse::Usual:
        break;
    }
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
    for (const std::string& rel : rels) {
        const std::string name = rel.substr(rel.find('/') + 1);
        const LayoutUse use = UseOfLayoutFile(rel);
        PlayFigures f;
        if (!MeasureLayoutOf(use, name, limits, f))
            continue; // the layout lint says why it does not load
        if (figures != nullptr)
            PrintFigures(*figures, rel, f);
        const std::string of = " of " + std::to_string(f.deals);
        if (f.dealsFailed > 0)
            report.Error(rel, 0, std::to_string(f.dealsFailed) + of + " deals cannot be made" + Seeds(f.withoutPairSeeds));
        if (f.withoutPair > 0)
            report.Error(rel, 0, std::to_string(f.withoutPair) + of + " deals leave no pair to take" +
                                     Seeds(f.withoutPairSeeds));
        if (use == LayoutUse::Usual && 4 * f.clearable < 3 * f.deals)
            report.Error(rel, 0, "only " + std::to_string(f.clearable) + of +
                                     " deals can be cleared without a shuffle (" + std::to_string(f.overBudget) +
                                     " over the search budget); three in four must be" + Seeds(f.notClearableSeeds));
        if (use == LayoutUse::Usual && f.gamesStuck > 0)
            report.Error(rel, 0, std::to_string(f.gamesStuck) + of + " random games end where no shuffle helps" +
                                     Seeds(f.stuckSeeds));
        if (use != LayoutUse::Usual && f.dealsFailed == 0 && f.gamesStuck > 0)
            report.Error(rel, 0, std::to_string(f.gamesStuck) + of + " games cannot be played to the end" +
                                     Seeds(f.stuckSeeds));
    }
    gTilesetManager = previous;
    platform::SetCurrentFolder(before);
}

} // namespace datalint
