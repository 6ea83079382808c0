// The flights' cost for one 1024 x 768 frame (one update tick, one frame
// step and the drawing), on the MemoryImage drawing routines, without 3D
// acceleration (so the remover draws every second spark):
//
// - RemoverRun: the board's remover bonus on four tiles, played over its
//   whole life (about 170 frames: 84 of flight, 85 more for the last
//   sparks to fade) and started again when it ends; the figure is the mean
//   frame.
// - RemoverPeak_Draw: the drawing alone at the busiest frame of that run,
//   when the flights arrive with 4 x 85 sparks alive.
// - SwapPair: the swap bonus's two EffectSinus flights between two tiles,
//   over their whole life.
//
// Goal: RemoverRun well under 1 ms a frame on one core, beside the
// particle scenes' BoardAtOnce (bench_particles).
#include "game/effects/EffectRemover.h"
#include "game/effects/EffectSinus.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

// A soft white glow of w x h in each of cols cells.
std::unique_ptr<Korvo::MemoryImage> Glow(int w, int h, int cols)
{
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    const int cw = w / cols;
    std::vector<uint32_t> bits(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x % cw + 0.5 - cw / 2.0) / (cw / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            const uint32_t a = r < 1 ? static_cast<uint32_t>((1 - r) * 255) : 0;
            bits[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = a << 24 | 0xFFFFFFu;
        }
    image->SetBits(bits.data(), w, h, true);
    image->mCols = cols;
    return image;
}

std::map<std::string, std::unique_ptr<Korvo::MemoryImage>>& Pictures()
{
    static std::map<std::string, std::unique_ptr<Korvo::MemoryImage>> pictures = [] {
        std::map<std::string, std::unique_ptr<Korvo::MemoryImage>> made;
        made["IMAGE_LIGHTNING"] = Glow(128, 32, 4);
        made["IMAGE_SPARKLE"] = Glow(32, 32, 1);
        return made;
    }();
    return pictures;
}

bool BenchLookup(const std::string& name, Korvo::MemoryImage*& image)
{
    auto it = Pictures().find(name);
    image = it != Pictures().end() ? it->second.get() : nullptr;
    return true;
}

struct Target {
    Target()
    {
        effects::SetImageLookup(&BenchLookup);
        std::vector<uint32_t> back(static_cast<size_t>(kW) * kH, 0xFF2E6B5Au);
        screen.SetBits(back.data(), kW, kH, true);
    }
    ~Target() { effects::SetImageLookup(nullptr); }
    Korvo::MemoryImage screen{nullptr};
};

// The remover bonus from above the board to four tiles of one face.
std::unique_ptr<EffectRemover> Remover()
{
    return std::make_unique<EffectRemover>(
        512, 80, std::vector<Korvo::Point>{{180, 240}, {420, 560}, {660, 300}, {860, 620}}, nullptr);
}

void Frame(DrawObject& effect, Korvo::Graphics& g)
{
    effect.Update();
    effect.UpdateF(1.0f);
    effect.Draw(&g);
}

void RemoverRun(benchmark::State& state)
{
    Target target;
    Korvo::Graphics g(&target.screen);
    std::unique_ptr<EffectRemover> remover = Remover();
    size_t sparks = 0, frames = 0;
    for (auto _ : state) {
        Frame(*remover, g);
        sparks += static_cast<size_t>(remover->SparkCount());
        ++frames;
        if (remover->IsFinished())
            remover = Remover();
        benchmark::ClobberMemory();
    }
    state.counters["sparks"] = frames > 0 ? static_cast<double>(sparks) / static_cast<double>(frames) : 0.0;
}

void RemoverPeak_Draw(benchmark::State& state)
{
    Target target;
    Korvo::Graphics g(&target.screen);
    std::unique_ptr<EffectRemover> remover = Remover();
    while (!remover->AllArrived()) {
        remover->Update();
        remover->UpdateF(1.0f);
    }
    for (auto _ : state) {
        remover->Draw(&g);
        benchmark::ClobberMemory();
    }
    state.counters["sparks"] = remover->SparkCount();
}

void SwapPair(benchmark::State& state)
{
    Target target;
    Korvo::Graphics g(&target.screen);
    auto pair = [] {
        std::vector<std::unique_ptr<EffectSinus>> flights;
        flights.push_back(std::make_unique<EffectSinus>(240, 300, 760, 520, nullptr));
        flights.push_back(std::make_unique<EffectSinus>(760, 520, 240, 300, nullptr));
        return flights;
    };
    std::vector<std::unique_ptr<EffectSinus>> flights = pair();
    for (auto _ : state) {
        for (auto& flight : flights)
            Frame(*flight, g);
        if (flights[0]->IsFinished() && flights[1]->IsFinished())
            flights = pair();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(RemoverRun);
BENCHMARK(RemoverPeak_Draw);
BENCHMARK(SwapPair);

BENCHMARK_MAIN();
