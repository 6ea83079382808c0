// The tile layout's work on a level of 144 tiles (two layers): loading the
// layout file, a deal that must leave a move, rebuilding the available
// pairs, and the hit test under the pointer.
#include "game/TilesetManager.h"
#include "game/board/Layout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
        std::filesystem::current_path(folder);
        Tileset* tileset = new Tileset();
        for (int k = 0; k < 49; ++k) {
            TileFace* face = new TileFace();
            face->mGroup = (k >= 27 && k <= 30) ? 1 : (k >= 35 && k <= 38) ? 2 : 0;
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

} // namespace

BENCHMARK_MAIN();
