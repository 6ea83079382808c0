// The board's effects at a busy moment, one 1024 x 768 frame (one update
// tick, one frame step and the drawing) on the MemoryImage drawing
// routines: a combo of four pairs at once, each pair's two tiles fading where
// they stood, its score rising in the numbers font and its done-item burst,
// the change bonus's rings on five tiles, sixty sparkle particles and the
// level's banner over it all. The whole moment starts again when it has run
// out. Compare the figure with bench_frame's board frame.
//
// Goal: under 4 ms a frame on one core, so the board's own frame and its
// effects fit in a 60 Hz frame together.
#include "game/effects/EffectChange3One.h"
#include "game/effects/EffectGo.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Particle.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/SimpleEffect2.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "graphics/display/DisplayApp.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/system/CRand.h"
#include "platform/system/DebugOutput.h"
#include "raster/TriRasterizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

class BenchApp : public Korvo::DisplayApp {
public:
    void AddMemoryImage(Korvo::MemoryImage*) override {}
    void RemoveMemoryImage(Korvo::MemoryImage*) override {}
    void Remove3DData(Korvo::MemoryImage*) override {}
    bool Is3DAccelerated() override { return false; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    Korvo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool DownloadTexture(Korvo::MemoryImage*, uint32_t*) override { return false; }
};

// A soft round picture of the given size.
std::unique_ptr<Korvo::MemoryImage> Soft(int w, int h, uint32_t rgb)
{
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    std::vector<uint32_t> bits(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            const uint32_t a = r < 1 ? static_cast<uint32_t>((1 - r) * 255) : 0;
            bits[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = a << 24 | rgb;
        }
    image->SetBits(bits.data(), w, h, true);
    return image;
}

std::map<std::string, std::unique_ptr<Korvo::MemoryImage>>& Pictures()
{
    static std::map<std::string, std::unique_ptr<Korvo::MemoryImage>> pictures;
    return pictures;
}

// Every picture a scene or a ring names: a soft picture of the usual size.
bool Lookup(const std::string& name, Korvo::MemoryImage*& image)
{
    auto& pictures = Pictures();
    auto it = pictures.find(name);
    if (it == pictures.end()) {
        const bool big = name.find("RING") != std::string::npos || name.find("flare") != std::string::npos;
        it = pictures.emplace(name, Soft(big ? 96 : 32, big ? 96 : 32, 0xFFFFFF)).first;
    }
    image = it->second.get();
    return true;
}

struct Moment {
    Moment()
    {
        Korvo::InitTriangleFillers();
        effects::SetImageLookup(&Lookup);
        // The bursts' scenes are named relative to the data folder.
        std::filesystem::current_path(KORVO_DATA_DIR);
        std::vector<uint32_t> back(static_cast<size_t>(kW) * kH, 0xFF2E6B5Au);
        screen.SetBits(back.data(), kW, kH, true);
        font = std::make_unique<Korvo::ImageFont>(&app, std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSansBold16");
        tile = Soft(58, 69, 0xF7EFDD);
        sparkle = Soft(24, 24, 0xFFF0C0);
        banner = Soft(400, 200, 0xD9A93B);
        manager.mOwning = true;
    }

    // The combo, started again.
    void Start()
    {
        platform::CSRand(1234);
        manager.Add(new EffectGo(banner.get(), 512.0f, 300.0f, 100, nullptr, 100));
        for (int pair = 0; pair < 4; ++pair) {
            const float x = 200.0f + 180.0f * static_cast<float>(pair), y = 420.0f;
            manager.Add(new SimpleEffect2(x, y, tile.get(), nullptr, 0, 40));
            manager.Add(new SimpleEffect2(x + 62.0f, y, tile.get(), nullptr, 0, 40));
            auto* score = new ScoreEffect2(ScoreEffectInfo{100 * (pair + 1), x + 31.0f, y - 20.0f});
            score->SetFont(font.get());
            manager.Add(score);
            manager.Add(new EffectMultiply(x + 31.0f, y, pair));
        }
        for (int ring = 0; ring < 5; ++ring)
            manager.Add(new EffectChange3One(240.0f + 130.0f * static_cast<float>(ring), 250.0f, nullptr, true));
        for (int k = 0; k < 60; ++k) {
            const float angle = static_cast<float>(platform::CRand() % 360) * 3.14159265f / 180.0f;
            auto* p = new Particle(std::cos(angle), -std::sin(angle), 0.02f, sparkle.get());
            p->x = 512.0f;
            p->y = 420.0f;
            manager.Add(p);
        }
    }

    void Frame()
    {
        if (manager.IsEmpty())
            Start();
        manager.Update();
        manager.UpdateF(1.0f);
        Korvo::Graphics g(&screen);
        manager.Draw(&g);
    }

    BenchApp app;
    Korvo::MemoryImage screen{nullptr};
    std::unique_ptr<Korvo::ImageFont> font;
    std::unique_ptr<Korvo::MemoryImage> tile, sparkle, banner;
    ObjectsManager manager;
};

void BM_BoardEffects_ComboMoment(benchmark::State& state)
{
    platform::SetDebugOutputEnabled(false);
    Moment moment;
    moment.Start();
    for (auto _ : state) {
        moment.Frame();
        benchmark::DoNotOptimize(moment.screen.GetBits());
    }
    state.SetLabel("1024x768, " + std::to_string(moment.manager.GetCount()) + " effects at the last frame");
}
BENCHMARK(BM_BoardEffects_ComboMoment)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
