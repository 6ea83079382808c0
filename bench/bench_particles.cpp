// The particle scenes' cost for one 1024 x 768 frame (one update tick, one
// frame step and the drawing), on the MemoryImage drawing routines:
//
// - Scene_*: a shipped scene (data/particles) played over its whole life and
//   started again when it ends; finishpuzzle is the heaviest we ship.
// - BoardAtOnce: the scenes the board can show at once, at their fullest:
//   the level-complete reveal, a bonus change on four tiles (four flashes
//   each), two done-item bursts and the wings of the clothes bar.
// - Particles2000_*: one emitter keeping 2,000 particles alive with every
//   rule on (spread, velocity, weight and its variance, tangential pull,
//   noise wobble, size and spin variance, colour, alpha, pivot, the glow
//   copy, additive drawing): its update and frame step, and its drawing
//   beside the same sprites drawn straight through the Graphics calls.
//
// Goals: BoardAtOnce under 2 ms a frame on one core, and Particles2000_Draw
// no slower than Particles2000_DirectBlits.
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "raster/TriRasterizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

// Soft white pictures of the sizes the scenes' pictures have; every name a
// scene gives resolves to one of them.
class Pictures {
public:
    Korvo::MemoryImage* Of(const std::string& name)
    {
        auto it = mImages.find(name);
        if (it != mImages.end())
            return it->second.get();
        int w = 32, h = 32;
        if (name.find("glitter") != std::string::npos)
            w = h = 24;
        else if (name.find("flare") != std::string::npos || name.find("ring") != std::string::npos ||
                 name.find("STAR") != std::string::npos)
            w = h = 64;
        else if (name.find("petal") != std::string::npos)
            w = 24, h = 28;
        auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
        std::vector<uint32_t> bits(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
                const double r = std::sqrt(dx * dx + dy * dy);
                const uint32_t a = r < 1 ? static_cast<uint32_t>((1 - r) * 255) : 0;
                bits[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = a << 24 | 0xFFFFFFu;
            }
        image->SetBits(bits.data(), w, h, true);
        return (mImages[name] = std::move(image)).get();
    }

private:
    std::map<std::string, std::unique_ptr<Korvo::MemoryImage>> mImages;
};

Pictures& ThePictures()
{
    static Pictures pictures;
    return pictures;
}

bool BenchLookup(const std::string& name, Korvo::MemoryImage*& image)
{
    image = ThePictures().Of(name);
    return true;
}

struct Target {
    Target()
    {
        // The turned and scaled particles go through the triangle rasterizer.
        Korvo::InitTriangleFillers();
        effects::SetImageLookup(&BenchLookup);
        std::vector<uint32_t> back(static_cast<size_t>(kW) * kH, 0xFF2E6B5Au);
        screen.SetBits(back.data(), kW, kH, true);
    }
    Korvo::MemoryImage screen{nullptr};
};

std::unique_ptr<EffectScene> Load(const std::string& name, float x, float y)
{
    auto scene = std::make_unique<EffectScene>();
    scene->LoadFromFile(std::string(KORVO_DATA_DIR) + "/particles/" + name + ".ini");
    scene->StartAt(x, y);
    return scene;
}

// One frame of every scene: tick, step, draw; a scene that has ended starts
// again.
void Frame(std::vector<std::unique_ptr<EffectScene>>& scenes, const std::vector<std::pair<float, float>>& places,
           Korvo::Graphics& g)
{
    for (size_t i = 0; i < scenes.size(); ++i) {
        EffectScene& s = *scenes[i];
        s.Update();
        if (s.IsFinished()) {
            s.StartAt(places[i].first, places[i].second);
            s.mFinished = false;
        }
        s.UpdateF(1.0f);
        s.Draw(&g);
    }
}

void RunScenes(benchmark::State& state, const std::vector<std::pair<std::string, std::pair<float, float>>>& list)
{
    Target target;
    Korvo::Graphics g(&target.screen);
    std::vector<std::unique_ptr<EffectScene>> scenes;
    std::vector<std::pair<float, float>> places;
    for (const auto& [name, place] : list) {
        scenes.push_back(Load(name, place.first, place.second));
        places.push_back(place);
    }
    size_t particles = 0, frames = 0;
    for (auto _ : state) {
        Frame(scenes, places, g);
        for (const auto& s : scenes)
            for (const auto& e : s->emitters)
                particles += static_cast<size_t>(e->ParticleCount());
        ++frames;
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = frames > 0 ? static_cast<double>(particles) / static_cast<double>(frames) : 0.0;
}

void Scene_FinishPuzzle(benchmark::State& state) { RunScenes(state, {{"finishpuzzle", {512, 384}}}); }

void Scene_LevelComplete(benchmark::State& state) { RunScenes(state, {{"levelcomplete", {512, 300}}}); }

void BoardAtOnce(benchmark::State& state)
{
    std::vector<std::pair<std::string, std::pair<float, float>>> list = {
        {"levelcomplete", {512, 300}}, {"doneitem", {300, 420}}, {"doneitemstrawberry", {700, 420}},
        {"girlwings", {860, 120}}};
    const std::pair<float, float> tiles[] = {{220, 240}, {420, 520}, {640, 300}, {760, 600}};
    for (const auto& tile : tiles)
        for (const char* part : {"flashfxred", "flashfxblue", "flashfxgreen", "flashfxyellow"})
            list.push_back({part, tile});
    RunScenes(state, list);
}

// 2,000 live particles, every rule on.
std::unique_ptr<EffectScene> Crowd()
{
    const std::string text =
        "[Main]\r\nTime=1000\r\n[Item1]\r\nImage=particles/glitter\r\nNUMBER=0,2000\r\nEMISSION_RANGE=0,1\r\n"
        "LIFE=0,600\r\nLIFE_VAR=0,10\r\nWIDTH=0,900\r\nHEIGHT=0,640\r\nSTART_SPREAD=0,6.28\r\n"
        "VELOCITY=0,0.05;1,0.01\r\nWEIGHT=0,0.01;1,0.02\r\nWEIGHT_VAR=0,0.02\r\nTANGENT_ACCEL=0,0.01\r\n"
        "MOTION_RAND=0,0.2\r\nSIZE=0,0.8;1,1.2\r\nSIZE_VAR=0,0.2\r\nSPIN=0,0.02\r\nSPIN_VAR=0,0.01\r\n"
        "ALPHA=0,255;1,100\r\nCOLOR=0,0xFFFFF2C4;1,0xFFD9A93B\r\nDrawAdditive=1\r\nIntense=1\r\nPivotX=2\r\n"
        "PivotY=1\r\nAngleType=1\r\n";
    // The scene reader takes a file: one in the temporary folder for the run.
    const std::string path = (std::filesystem::temp_directory_path() / "korvo-bench-particles.ini").string();
    std::ofstream(path, std::ios::binary) << text;
    auto scene = std::make_unique<EffectScene>();
    scene->LoadFromFile(path);
    std::filesystem::remove(path);
    scene->StartAt(512, 384);
    for (int i = 0; i < 3; ++i) {
        scene->Update();
        scene->UpdateF(1.0f);
    }
    return scene;
}

void Particles2000_Update(benchmark::State& state)
{
    Target target;
    std::unique_ptr<EffectScene> scene = Crowd();
    for (auto _ : state) {
        scene->Update();
        scene->UpdateF(1.0f);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = scene->GetEmitter(0)->ParticleCount();
}

void Particles2000_Draw(benchmark::State& state)
{
    Target target;
    Korvo::Graphics g(&target.screen);
    std::unique_ptr<EffectScene> scene = Crowd();
    for (auto _ : state) {
        scene->Draw(&g);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = scene->GetEmitter(0)->ParticleCount();
}

// The same sprites as Particles2000_Draw, each drawn with its transform,
// colour and mode straight through the Graphics calls, the transforms made
// beforehand.
void Particles2000_DirectBlits(benchmark::State& state)
{
    Target target;
    Korvo::Graphics g(&target.screen);
    std::unique_ptr<EffectScene> scene = Crowd();
    const Emitter& e = *scene->GetEmitter(0);
    struct Sprite {
        Korvo::Transform2D transform;
        Korvo::Color colour;
        int mode;
    };
    std::vector<Sprite> sprites;
    for (const EmitterParticle& p : e.particles) {
        Sprite s{{}, p.colour, Korvo::DRAWMODE_ADDITIVE};
        s.transform.Scale(p.size, p.size);
        s.transform.RotateRad(p.rotation);
        s.transform.Translate(p.x, p.y);
        const float c = std::cos(p.rotation), sn = std::sin(p.rotation);
        s.transform.Translate((c * 2 + sn * 1) * p.size, (c * 1 - sn * 2) * p.size);
        sprites.push_back(s);
        Sprite glow{{}, Korvo::Color(255, 255, 255, p.colour.mAlpha), Korvo::DRAWMODE_ADDITIVE};
        glow.transform.Scale(0.4f * p.size, 0.4f * p.size);
        glow.transform.RotateRad(p.rotation);
        glow.transform.Translate(p.x, p.y);
        sprites.push_back(glow);
    }
    for (auto _ : state) {
        g.PushState();
        g.SetColorizeImages(true);
        for (const Sprite& s : sprites) {
            g.SetColor(s.colour);
            g.SetDrawMode(s.mode);
            g.DrawImageTransform(e.image, s.transform, e.textRect, 0, 0);
        }
        g.PopState();
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = static_cast<double>(sprites.size());
}

} // namespace

// On a shared machine the fastest repetition is the steadiest figure; run
// with --benchmark_repetitions=N to see it.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(Scene_FinishPuzzle)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Scene_LevelComplete)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BoardAtOnce)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Particles2000_Update)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Particles2000_Draw)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Particles2000_DirectBlits)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
