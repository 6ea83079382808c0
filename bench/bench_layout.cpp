// The tile layout's work on a level of 144 tiles (two layers): loading the
// layout file, a deal that must leave a move, rebuilding the available
// pairs, and the hit test under the pointer. Then the shipped 144-tile
// layout "Pavilion.lay" drawn into a 1024 x 768 screen, steady and fading,
// and the pointer moving over it.
#include "game/catalogs/TilesetManager.h"
#include "game/layout/Layout.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string LayoutText()
{
    std::string text = "[info]\r\nLAYOUTNAME=Bench\r\nITEMSCOUNT=144\r\nLAYERCOUNT=2\r\nROWCOUNT=16\r\nCOLCOUNT=24\r\n";
    int n = 0;
    auto add = [&](int layer, int row, int col) {
        text += std::to_string(n++) + "=" + std::to_string(layer) + ";" + std::to_string(row) + ";" +
                std::to_string(col) + ";1;0\r\n";
    };
    for (int r = 0; r < 16; r += 2)
        for (int c = 0; c < 24; c += 2)
            add(0, r, c);
    for (int r = 2; r < 14; r += 2)
        for (int c = 4; c < 20; c += 2)
            add(1, r, c);
    return text;
}

// A program folder with the layout file and a tileset of 49 faces, current
// for the whole run.
struct Setup {
    Setup()
    {
        folder = std::filesystem::temp_directory_path() / (std::string("korvo-bench-layout-") + std::to_string(std::rand()));
        std::filesystem::create_directories(folder / "Layouts");
        std::ofstream(folder / "Layouts" / "bench.lay", std::ios::binary) << LayoutText();
        std::error_code ignored;
        std::filesystem::copy_file(std::filesystem::path(KORVO_DATA_DIR) / "Layouts" / "Pavilion.lay",
                                   folder / "Layouts" / "Pavilion.lay", ignored);
        std::filesystem::current_path(folder);
        Tileset* tileset = new Tileset();
        for (int k = 0; k < 49; ++k) {
            TileFace* face = new TileFace();
            face->mGroup = (k >= 27 && k <= 30) ? 1 : (k >= 35 && k <= 38) ? 2 : 0;
            // An opaque face of the tile's size, one grey per record.
            face->mImage = new Korvo::MemoryImage(nullptr);
            const uint32_t grey = 0xFF000000u | 0x010101u * static_cast<uint32_t>(40 + 4 * k);
            std::vector<uint32_t> bits(static_cast<size_t>(Layout_t::kTileWidth * Layout_t::kTileHeight), grey);
            face->mImage->SetBits(bits.data(), Layout_t::kTileWidth, Layout_t::kTileHeight, true);
            tileset->mFaces.push_back(face);
        }
        tilesets.mTilesets.push_back(tileset);
        tilesets.mCurrent = 0;
        gTilesetManager = &tilesets;
    }
    ~Setup()
    {
        gTilesetManager = nullptr;
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    TilesetManager tilesets;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

std::unique_ptr<Layout_t> LoadedLayout()
{
    TheSetup();
    auto layout = std::make_unique<Layout_t>();
    layout->InitGraphics();
    layout->LoadLayout("bench.lay");
    return layout;
}

void BM_LoadLayout(benchmark::State& state)
{
    auto layout = LoadedLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(layout->LoadLayout("bench.lay"));
}
BENCHMARK(BM_LoadLayout);

void BM_DealRequiringAMove(benchmark::State& state)
{
    auto layout = LoadedLayout();
    for (auto _ : state) {
        layout->Deal(true);
        benchmark::DoNotOptimize(layout->mPairs.size());
    }
}
BENCHMARK(BM_DealRequiringAMove);

void BM_RebuildPairs(benchmark::State& state)
{
    auto layout = LoadedLayout();
    layout->Deal(true);
    for (auto _ : state) {
        layout->RebuildPairs();
        benchmark::DoNotOptimize(layout->mPairs.size());
    }
}
BENCHMARK(BM_RebuildPairs);

void BM_ItemAtPoint(benchmark::State& state)
{
    auto layout = LoadedLayout();
    int x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout->ItemAtPoint(40 + x, 60 + y));
        x = (x + 13) % 400;
        y = (y + 7) % 300;
    }
}
BENCHMARK(BM_ItemAtPoint);

// Pavilion with its faces dealt, as a level shows it.
std::unique_ptr<Layout_t> DealtPavilion()
{
    TheSetup();
    auto layout = std::make_unique<Layout_t>();
    layout->InitGraphics();
    if (!layout->LoadLayout("Pavilion.lay"))
        return nullptr;
    layout->Deal(true);
    return layout;
}

void DrawPavilion(benchmark::State& state, float fadeAlpha)
{
    auto layout = DealtPavilion();
    if (layout == nullptr) {
        state.SkipWithError("data/Layouts/Pavilion.lay could not be loaded");
        return;
    }
    layout->mFadeAlpha = fadeAlpha;
    Korvo::MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    Korvo::Graphics g(&screen);
    for (auto _ : state) {
        layout->Draw(&g);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.counters["tiles"] = static_cast<double>(layout->CountActive());
}

void BM_DrawPavilion(benchmark::State& state) { DrawPavilion(state, 255.0f); }
BENCHMARK(BM_DrawPavilion)->Unit(benchmark::kMicrosecond);

// Half way through the level's fade: every face is blended.
void BM_DrawPavilionFading(benchmark::State& state) { DrawPavilion(state, 128.0f); }
BENCHMARK(BM_DrawPavilionFading)->Unit(benchmark::kMicrosecond);

// 1,000 pointer positions sweeping the board, one iteration each pass.
std::vector<std::pair<int, int>> PointerPath()
{
    std::vector<std::pair<int, int>> path;
    for (int k = 0; k < 1000; ++k)
        path.push_back({40 + (k * 37) % 900, 60 + (k * 23) % 640});
    return path;
}

// The layout's own pointer handling.
void BM_PointerMoves1000(benchmark::State& state)
{
    auto layout = DealtPavilion();
    if (layout == nullptr) {
        state.SkipWithError("data/Layouts/Pavilion.lay could not be loaded");
        return;
    }
    const auto path = PointerPath();
    for (auto _ : state)
        for (const auto& p : path)
            layout->MouseMove(p.first, p.second);
    benchmark::DoNotOptimize(layout->mHovered);
}
BENCHMARK(BM_PointerMoves1000)->Unit(benchmark::kMicrosecond);

// What every pointer move must find out: the tile under the pointer and
// whether it may be picked.
void BM_HoverByHitTest1000(benchmark::State& state)
{
    auto layout = DealtPavilion();
    if (layout == nullptr) {
        state.SkipWithError("data/Layouts/Pavilion.lay could not be loaded");
        return;
    }
    const auto path = PointerPath();
    int hovered = -1;
    for (auto _ : state)
        for (const auto& p : path) {
            const int t = layout->ItemAtPoint(p.first, p.second);
            hovered = t >= 0 && layout->IsItemUncovered(t) && layout->IsItemSideFree(t) ? t : -1;
            benchmark::DoNotOptimize(hovered);
        }
}
BENCHMARK(BM_HoverByHitTest1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
