// Particle scene files on arbitrary text: reading never crashes and stays
// bounded (at most EffectScene::kMaxEmitters emitters and kMaxLines lines,
// Emitter::kMaxParticles particles each, ParamCurve::kMaxPoints points a
// curve), and a scene plays, moves along its lines and draws onto a small
// image whatever the file said, with pictures and shape pictures of every
// awkward kind.
#include "game/effects/EffectScene.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "FuzzScratch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("particles");
    return folder;
}

void CheckBounded(const EffectScene& scene)
{
    if (scene.EmitterCount() > EffectScene::kMaxEmitters || scene.lines.size() > size_t(EffectScene::kMaxLines))
        std::abort();
    for (const auto& e : scene.emitters) {
        if (e->ParticleCount() > Emitter::kMaxParticles)
            std::abort();
        for (const ParamCurve& c : e->curves)
            if (c.PointCount() > ParamCurve::kMaxPoints)
                std::abort();
        for (const EmitterParticle& p : e->particles)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.colour.mAlpha < 0 || p.colour.mAlpha > 255)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    const std::string path = Scratch() / "scene.ini";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    EffectScene scene;
    scene.LoadFromFile(path);
    fuzzscratch::Remove(path);
    CheckBounded(scene);

    // Pictures: a soft one, an empty one, and a shape with no pixel to take.
    Korvo::MemoryImage soft(nullptr);
    soft.Create(16, 16);
    for (int i = 0; i < 16 * 16; ++i)
        soft.GetBits()[i] = (i % 3 == 0) ? 0xFFFFFFFFu : 0x000000FFu;
    Korvo::MemoryImage empty(nullptr);
    for (int i = 0; i < scene.EmitterCount(); ++i) {
        Emitter* e = scene.GetEmitter(i);
        e->image = i % 3 == 2 ? &empty : &soft;
        e->shapeImage = i % 2 == 0 ? &soft : &empty;
    }

    Korvo::MemoryImage dest(nullptr);
    dest.Create(64, 64);
    Korvo::Graphics g(&dest);
    scene.StartAt(20.0f, 30.0f);
    for (int tick = 0; tick < 30 && !scene.IsFinished(); ++tick) {
        scene.Update();
        scene.UpdateF(1.5f);
        if (tick % 10 == 0)
            scene.Draw(&g);
    }
    CheckBounded(scene);

    // The lines' editor operations on what was read.
    for (const auto& line : scene.lines) {
        line->HitTest(10, 10);
        line->SetPoint(0, 12, 14);
        line->SetPoint(-2, 5, 5);
        line->PositionAt(0.5f, true);
        line->Draw(g, true, 1);
        line->Parse(line->Serialize());
    }
    scene.ClearLines();
    return 0;
}
