// Shared pieces of the layout tests: a 49-face tileset made current for the
// test, layout files written into a scratch program folder, a listener that
// logs every call, and scripted random sources.
#pragma once

#include "game/catalogs/TilesetManager.h"
#include "game/layout/Layout.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace layouttest {

// Records 27..30 (faces 28..31) form group 1 and records 35..38 (faces 36..39)
// group 2, as the deal table expects; every other face stands alone.
class FakeTileset {
public:
    // mPrevious is filled in the initializer list, before the body repoints gTilesetManager, so
    // the destructor can put back whatever was current.
    FakeTileset() : mPrevious(gTilesetManager)
    {
        // The global points at a member of this object, so the fixture must outlive any layout
        // that still looks up faces through it. This is also why copying is deleted: a copy would
        // not be the installed manager, yet its destructor would still reset the global.
        gTilesetManager = &mManager;
        Tileset* tileset = new Tileset();
        for (int k = 0; k < 49; ++k) {
            TileFace* face = new TileFace();
            if (k >= 27 && k <= 30)
                face->mGroup = 1;
            if (k >= 35 && k <= 38)
                face->mGroup = 2;
            tileset->mFaces.push_back(face);
        }
        mManager.mTilesets.push_back(tileset);
        // The list holds just the tileset pushed above, so index 0 selects it; Current()
        // dereferences the result without a check and relies on this.
        mManager.mCurrent = 0;
    }
    // Fixtures may nest if they end in reverse order: the inner one hands the global back to the
    // outer one, as when a test keeps two LayoutFolder objects.
    ~FakeTileset() { gTilesetManager = mPrevious; }
    FakeTileset(const FakeTileset&) = delete;
    FakeTileset& operator=(const FakeTileset&) = delete;

    Tileset& Current() { return *mManager.GetCurrent(); }
    // k is the zero-based record, one less than the face number: Record(27) is face 28, the first
    // of group 1.
    const TileFace* Record(int k) { return &Current().GetFace(k); }

private:
    TilesetManager mManager;
    TilesetManager* mPrevious;
};

// layer, row, col, kind as in the file (1 = plain), group
using Tile = std::array<int, 5>;

// A level of 144 tiles on two layers (16 rows, 24 columns): 96 below, 48
// above.
inline std::vector<Tile> Board144()
{
    std::vector<Tile> tiles;
    // A tile covers two rows and two columns, so steps of 2 put tiles edge to edge: 8 rows of 12
    // make the 96 below.
    for (int r = 0; r < 16; r += 2)
        for (int c = 0; c < 24; c += 2)
            tiles.push_back({0, r, c, 1, 0});
    // Rows 2 to 12 and columns 4 to 18 give 6 rows of 8, the 48 above. They leave a border two
    // cells high and four cells wide on the lower layer uncovered.
    for (int r = 2; r < 14; r += 2)
        for (int c = 4; c < 20; c += 2)
            tiles.push_back({1, r, c, 1, 1});
    return tiles;
}

// Builds the text of a layout file. Each tile's position in the vector becomes its key, and so the
// index the tests use: {0, 8, 2, 9, 0} at position 6 is written as "6=0;8;2;9;0".
inline std::string LayoutText(int layers, int rows, int cols, const std::vector<Tile>& tiles,
                              const std::string& name = "test")
{
    std::string s = "[info]\r\nLAYOUTNAME=";
    s += name;
    s += "\r\nITEMSCOUNT=";
    // The count comes from the vector itself, so the header cannot disagree with the lines that
    // follow.
    s += std::to_string(tiles.size());
    s += "\r\nLAYERCOUNT=";
    s += std::to_string(layers);
    s += "\r\nROWCOUNT=";
    s += std::to_string(rows);
    s += "\r\nCOLCOUNT=";
    s += std::to_string(cols);
    s += "\r\n";
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        s += std::to_string(i) + "=" + std::to_string(t[0]) + ";" + std::to_string(t[1]) + ";" +
             std::to_string(t[2]) + ";" + std::to_string(t[3]) + ";" + std::to_string(t[4]) + "\r\n";
    }
    return s;
}

// A scratch program folder made current, with the fake tileset.
class LayoutFolder {
public:
    LayoutFolder() : mChdir(mDir.Path()) {}

    // Layout files go below Layouts/, while LoadLayout is given the bare file name. WriteData
    // takes a path from the folder's root instead.
    void Write(const std::string& name, const std::string& text) { testsupport::WriteFile(mDir / (std::string("Layouts/") + name), text); }
    void WriteData(const std::string& relative, const std::string& text) { testsupport::WriteFile(mDir / relative, text); }

    // A layout (of the given class) with its graphics set up, loaded from
    // the given tiles.
    template <class L = Layout_t>
    std::unique_ptr<L> Load(int layers, int rows, int cols, const std::vector<Tile>& tiles)
    {
        // Each call overwrites the same t.lay. A test may load several layouts in turn, since each
        // has read the file before the next call replaces it.
        auto layout = std::make_unique<L>();
        layout->InitGraphics();
        Write("t.lay", LayoutText(layers, rows, cols, tiles));
        // A failed load is reported but does not stop the test, and the layout is returned
        // regardless; ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(layout->LoadLayout("t.lay"));
        return layout;
    }

    // The order of these members matters: mChdir is constructed from mDir's path, so mDir must
    // come first. Destruction runs backwards, so the tileset is put back first and the folder goes
    // last.
    testsupport::TempDir mDir;
    testsupport::ScopedChdir mChdir;
    FakeTileset mTileset;
};

// Logs every call with the indices of the tiles it names (-1 for null).
class RecordingListener : public LayoutListener {
public:
    std::vector<std::string> mLog;

    static std::string Index(LayoutItem* item) { return item != nullptr ? std::to_string(item->q[0].index) : "-1"; }
    // A null list and an empty one both give "[]", so a log entry does not tell them apart. A null
    // tile inside a list appears as -1.
    static std::string List(ItemList* list)
    {
        std::string s = "[";
        if (list != nullptr)
            for (LayoutItem* item : *list) {
                // The opening bracket already counts as one character, so a longer string means
                // that a tile has been written and a comma is due.
                if (s.size() > 1)
                    s += ",";
                s += Index(item);
            }
        s += "]";
        return s;
    }
    // Without arguments the entry is the bare name with no trailing space, since tests compare
    // whole strings. With them it reads like "SwapBonus 1 4 -1", where -1 says that no bonus tile
    // took part.
    void Add(const char* name, const std::string& args = std::string())
    {
        std::string s = name;
        if (!args.empty()) {
            s += " ";
            s += args;
        }
        mLog.push_back(s);
    }
    static std::string Join(const std::string& a, const std::string& b) { return a + " " + b; }

    void OnPairRemoved(LayoutItem* t) override { Add("PairRemoved", Index(t)); }
    void OnNothingDone() override { Add("NothingDone"); }
    void OnSelectionChanged(LayoutItem* t) override { Add("SelectionChanged", Index(t)); }
    void OnHoverChanged(LayoutItem* t) override { Add("HoverChanged", Index(t)); }
    void OnFacesReassigned(LayoutItem* a, LayoutItem* b) override { Add("FacesReassigned", Join(Index(a), Index(b))); }
    void OnNoMoreMoves() override { Add("NoMoreMoves"); }
    void OnBlockedTileClicked() override { Add("BlockedTileClicked"); }
    void OnChainTilesRemoved() override { Add("ChainTilesRemoved"); }
    void OnBoardChanged() override { Add("BoardChanged"); }
    void OnLevelComplete() override { Add("LevelComplete"); }
    void OnSwapBonus(LayoutItem* a, LayoutItem* b, LayoutItem* bonus) override
    {
        Add("SwapBonus", Join(Join(Index(a), Index(b)), Index(bonus)));
    }
    void OnRemoverBonus(ItemList* list, LayoutItem* bonus) override { Add("RemoverBonus", Join(List(list), Index(bonus))); }
    void OnChangeBonus(ItemList* list, LayoutItem* bonus) override { Add("ChangeBonus", Join(List(list), Index(bonus))); }
    void OnSwapTilePicked() override { Add("SwapTilePicked"); }
    void OnChangeTilePicked() override { Add("ChangeTilePicked"); }
    void OnShuffleMidpoint() override { Add("ShuffleMidpoint"); }
    void OnSwapApplied() override { Add("SwapApplied"); }
    void OnChangeApplied() override { Add("ChangeApplied"); }
    void OnRemoverFinished() override { Add("RemoverFinished"); }
    void OnShuffleFinished() override { Add("ShuffleFinished"); }
    void OnBonusActivated(int action, LayoutItem* t) override { Add("BonusActivated", Join(std::to_string(action), Index(t))); }
    void OnBonusModeEnded(int mode, LayoutItem* t) override { Add("BonusModeEnded", Join(std::to_string(mode), Index(t))); }
    void OnDrawLayer(int layer, Korvo::Graphics*) override { Add("DrawLayer", std::to_string(layer)); }
    void OnDrawItemOverlay(Korvo::Graphics*, LayoutItem* t) override { Add("DrawItemOverlay", Index(t)); }
    void OnCombo(int count, LayoutItem* t) override { Add("Combo", Join(std::to_string(count), Index(t))); }
    void OnComboMode(LayoutItem* t) override { Add("ComboMode", Index(t)); }
    void OnCollectionsRemoved(ItemList* list, LayoutItem* bonus) override
    {
        Add("CollectionsRemoved", Join(List(list), Index(bonus)));
    }
    void OnCollectionsChanged(ItemList* list) override { Add("CollectionsChanged", List(list)); }
    void OnLayerCleared(ItemList* a, ItemList* b) override { Add("LayerCleared", Join(List(a), List(b))); }
    // Just the number of moves is logged, with 0 for a null list; a test that needs the moves
    // themselves reads them from the layout.
    void OnSwapMoveStarted(std::vector<LayoutSwapMove>* moves) override
    {
        Add("SwapMoveStarted", std::to_string(moves != nullptr ? moves->size() : 0));
    }

    // Compares the whole entry, arguments included: Count("Combo 2 3") does not count "Combo 3 5".
    int Count(const std::string& s) const
    {
        int n = 0;
        for (const std::string& e : mLog)
            n += e == s ? 1 : 0;
        return n;
    }
};

// A random source that plays a script, then a fixed generator of its own;
// it counts its draws.
class ScriptedRand {
public:
    explicit ScriptedRand(std::vector<int> script = {}, uint32_t seed = 7) : mScript(std::move(script)), mSeed(seed) {}

    int operator()()
    {
        // Scripted and generated draws both count, so mDraws is the total number of requests.
        ++mDraws;
        if (mNext < mScript.size())
            return mScript[mNext++];
        // The seed stays untouched while the script lasts, so the numbers after it do not depend
        // on its length. Unsigned arithmetic wraps at 32 bits, and 15 bits of the result are
        // returned, 0 to 32767; with the default seed 7 the first generated number is 19564.
        mSeed = mSeed * 1103515245u + 12345u;
        return static_cast<int>((mSeed >> 16) & 0x7FFF);
    }

    std::vector<int> mScript;
    size_t mNext = 0;
    uint32_t mSeed;
    int mDraws = 0;
};

// Hands the layout a source that draws from the shared object.
inline void UseSource(Layout_t& layout, const std::shared_ptr<ScriptedRand>& source)
{
    // The lambda holds its own shared_ptr, so the source lives as long as the layout keeps the
    // function, while the test can still read mDraws and mNext from the same object.
    layout.SetRandSource([source] { return (*source)(); });
}

} // namespace layouttest
