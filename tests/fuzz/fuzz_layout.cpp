// Tile layout files on arbitrary text, read by the layout of each game type
// (the usual one, collection swap, layer by layer and memory; the input's
// size picks one): loading never reads or writes outside the engine's fixed
// tables, a rejected file leaves the previous tiles, and the deal, the pair
// list, the hit test and a few clicks, ticks and undos stay bounded on
// whatever loaded.
#include "tests/fuzz/FuzzScratch.h"

#include "game/catalogs/TilesetManager.h"
#include "game/layout/Layout.h"
#include "game/layout/LayoutListener.h"
#include "game/layout/LayoutMemory.h"
#include "game/layout/LayoutOneColl.h"
#include "game/layout/LayoutSwapColl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

struct World {
    World() : folder("layout")
    {
        std::filesystem::create_directories(folder / "Layouts");
        // A tileset of 49 faces with the two matching families.
        Tileset* tileset = new Tileset();
        for (int k = 0; k < 49; ++k) {
            TileFace* face = new TileFace();
            face->mGroup = (k >= 27 && k <= 30) ? 1 : (k >= 35 && k <= 38) ? 2 : 0;
            tileset->mFaces.push_back(face);
        }
        tilesets.mTilesets.push_back(tileset);
        tilesets.mCurrent = 0;
        gTilesetManager = &tilesets;
        layouts[0] = std::make_unique<Layout_t>();
        layouts[1] = std::make_unique<LayoutSwapColl_t>();
        layouts[2] = std::make_unique<LayoutOneColl_t>();
        layouts[3] = std::make_unique<LayoutMemory_t>();
        for (auto& layout : layouts)
            layout->FillPositions();
        BuildFaceTable();
    }

    fuzzscratch::Folder folder;
    TilesetManager tilesets;
    std::unique_ptr<Layout_t> layouts[4];
    LayoutListener listener;
    uint32_t seed = 1;
};

World& TheWorld()
{
    static World world;
    return world;
}

// Every listed pair names two tiles in use; the usual list names the lower
// index first (a collection-swap move names a tile and a neighbour).
void CheckPairs(const Layout_t& layout, bool ordered)
{
    for (const LayoutPair& p : layout.mPairs)
        if (p.first < 0 || p.second < 0 || p.first >= layout.GetItemCount() || p.second >= layout.GetItemCount() ||
            p.first == p.second || (ordered && p.second < p.first))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    World& w = TheWorld();
    Layout_t& layout = *w.layouts[size % 4];
    w.seed = 1;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        w.seed = w.seed * 31u + data[i];
    layout.SetRandSource([&w] {
        w.seed = w.seed * 214013u + 2531011u;
        return static_cast<int>((w.seed >> 16) & 0x7FFF);
    });

    const std::string path = w.folder / "Layouts/f.lay";
    if (!fuzzscratch::WriteBytes(path, data, size))
        std::abort();
    const int before = layout.GetItemCount();
    bool loaded = false;
    {
        // Layouts are read from the current folder's "Layouts/", as the game
        // reads them from its program folder.
        fuzzscratch::InFolder inScratch(w.folder.Path());
        loaded = layout.LoadLayout("f.lay");
    }
    fuzzscratch::Remove(path);
    if (!loaded && layout.GetItemCount() != before)
        std::abort();
    if (layout.GetItemCount() < 0 || layout.GetItemCount() > Layout_t::kMaxItems)
        std::abort();

    layout.Deal(true);
    layout.RebuildPairs();
    CheckPairs(layout, size % 4 == 0);
    layout.NextHintPair();
    layout.BuildAppearOrder();
    for (int y = 0; y < 900; y += 37)
        for (int x = 0; x < 1100; x += 41) {
            const int hit = layout.ItemAtPoint(x, y);
            if (hit < -1 || hit >= layout.GetItemCount())
                std::abort();
        }
    if (layout.StartReshuffle())
        layout.ReassignFaces();
    layout.UpdateVisibleFlags();

    // A few clicks, bonus steps and undos driven by the input's last bytes:
    // whatever the file held, play stays within the tiles in use.
    layout.mListener = &w.listener;
    const std::size_t clicks = size < 48 ? size : 48;
    for (std::size_t k = 0; k < clicks; ++k) {
        const uint8_t b = data[size - 1 - k];
        const int x = 40 + (b & 0x0F) * 64 + static_cast<int>(k % 7) * 5;
        const int y = 60 + ((b >> 4) & 0x0F) * 44 + static_cast<int>(k % 5) * 7;
        switch (k % 7) {
        case 6:
            layout.Undo();
            break;
        case 5:
            // The ticks a memory couple waits and the effects an owner ends.
            for (int tick = 0; tick < (b & 0x3F); ++tick)
                layout.Update();
            layout.OnItemEffectDone(b >> 6);
            break;
        case 4:
            if (b & 1)
                layout.ApplySwap();
            else if (b & 2)
                layout.FinishRemover();
            else
                layout.ApplyChangeDone();
            break;
        default:
            layout.MouseMove(x, y);
            layout.MouseDown(x, y);
            break;
        }
        if (layout.mSelected >= layout.GetItemCount() || layout.mHovered >= layout.GetItemCount())
            std::abort();
    }
    CheckPairs(layout, size % 4 == 0);
    layout.mListener = nullptr;
    return 0;
}
