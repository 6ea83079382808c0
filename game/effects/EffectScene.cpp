/*
 * Builds emitters and motion lines from an ini file, runs them, and measures the area their
 * particles cover. Emitters hold plain pointers to the lines and pictures the scene owns, so the
 * scene must keep those alive and detach a line's users before deleting it. Loading creates
 * emitters, pictures and lines first and links them afterwards. From then on UpdateF carries
 * emitters along their lines and moves the particles, and Update decides whether the scene has
 * finished.
 */
#include "game/effects/EffectScene.h"

#include "core/IniFile.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/EffectsParse.h"
#include "game/effects/ObjectsManager.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kCoordLimit = 1.0e7f;

bool Holds(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

// Every picture the sections name under the key, resolved once per name.
void ResolveImages(IniFile_t& ini, const char* key, std::map<std::string, ImageHolder>& map)
{
    std::string name;
    for (IniIterator it = ini.SectionsBegin(); it != ini.SectionsEnd(); ++it) {
        it.GetSection()->GetString(key, "", name);
        // map[name] creates the entry even if no picture is found, so a name that fails is not
        // tried again for the next section. Entries also survive a later load.
        if (!name.empty() && map.count(name) == 0)
            effects::ResolveImageName(name, map[name]);
    }
}

// Looks up without inserting; an empty name, an unknown one and a picture that did not load all
// come back as null.
Korvo::MemoryImage* Find(const std::map<std::string, ImageHolder>& map, const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = map.find(name);
    return it != map.end() ? it->second.Get() : nullptr;
}

} // namespace

EffectScene::~EffectScene()
{
    // The emitters point at the lines and pictures; they go first.
    emitters.clear();
    lines.clear();
}

void EffectScene::LoadFromFile(const std::string& fileName)
{
    IniFile_t ini;
    ini.LoadFromFile(fileName, true);
    if (ini.GetSectionCount() == 0)
        return;
    IniSection* main = ini.GetSection("Main");
    x = effects::ClampFinite(main->GetFloat("X", 0.0f), kCoordLimit);
    y = effects::ClampFinite(main->GetFloat("Y", 0.0f), kCoordLimit);
    time = effects::ClampFinite(main->GetFloat("Time", 2.0f), kCoordLimit);

    emitters.clear();
    ResolveImages(ini, "Image", images);
    ResolveImages(ini, "ShapeName", shapeImages);

    // Filled in step with emitters, so the same index gives an emitter and its section in the
    // linking pass at the end.
    std::vector<IniSection*> itemSections;
    for (IniIterator it = ini.SectionsBegin(); it != ini.SectionsEnd(); ++it) {
        // The match is on a part of the name, so a section whose name holds both "Item" and "Line"
        // is read twice, as an emitter and as a line.
        if (!Holds(it.GetName(), "Item") || EmitterCount() >= kMaxEmitters)
            continue;
        auto emitter = std::make_unique<Emitter>();
        emitter->Load(it.GetSection());
        // Set after Load, so the scene's time and place win over anything the section put in these
        // fields.
        emitter->duration = time;
        emitter->tick = 0.01f;
        emitter->x = x;
        emitter->y = y;
        emitters.push_back(std::move(emitter));
        itemSections.push_back(it.GetSection());
    }
    for (auto& emitter : emitters) {
        emitter->image = Find(images, emitter->imageName);
        // A zero width stands for the whole picture: the size is taken from the image, so this has
        // to wait until the image is known.
        if (emitter->textRect.mWidth == 0 && emitter->image != nullptr) {
            emitter->textRect.mWidth = emitter->image->GetWidth();
            emitter->textRect.mHeight = emitter->image->GetHeight();
        }
        emitter->shapeImage = Find(shapeImages, emitter->shapeName);
    }

    ClearLines();
    for (IniIterator it = ini.SectionsBegin(); it != ini.SectionsEnd(); ++it) {
        if (!Holds(it.GetName(), "Line") || static_cast<int>(lines.size()) >= kMaxLines)
            continue;
        std::unique_ptr<EffectLine> line = MakeEffectLine(it.GetSection()->GetInt("Type", 0));
        if (line == nullptr)
            continue;
        std::string points;
        it.GetSection()->GetString("Points", "", points);
        line->Parse(points);
        lines.push_back(std::move(line));
    }
    // Linked last, when the lines exist. An index outside the list leaves the emitter without a
    // line, and only the value 1 turns on moveWithLine.
    for (size_t i = 0; i < itemSections.size(); ++i) {
        const int lineIndex = itemSections[i]->GetInt("LineIndex", -1);
        if (lineIndex >= 0 && lineIndex < static_cast<int>(lines.size())) {
            emitters[i]->line = lines[static_cast<size_t>(lineIndex)].get();
            emitters[i]->moveWithLine = itemSections[i]->GetInt("TrMoveItems", 0) == 1;
        }
    }
}

void EffectScene::StartAt(float px, float py)
{
    for (auto& emitter : emitters)
        emitter->RestartAt(px, py);
}

// Loading replaces the emitters, so this must be called again after each LoadFromFile.
void EffectScene::SetListener(ParticleSystemListener* listener)
{
    for (size_t i = 0; i < emitters.size(); ++i) {
        emitters[i]->index = static_cast<int>(i);
        emitters[i]->listener = listener;
    }
}

void EffectScene::ClearLines()
{
    for (auto& emitter : emitters)
        emitter->line = nullptr;
    lines.clear();
}

void EffectScene::Update()
{
    // Worked out anew each time: one running emitter is enough to clear it, and the loop still
    // updates all the others.
    mFinished = true;
    for (auto& emitter : emitters) {
        emitter->Update();
        if (!emitter->finished)
            mFinished = false;
    }
}

void EffectScene::UpdateF(float step)
{
    for (auto& emitter : emitters) {
        if (EffectLine* line = emitter->line) {
            // The share of the emitter's life that has passed, taken before this step: age 0.5 of
            // duration 2 gives 0.25. A duration of zero counts as the end of the line and avoids
            // the division.
            const float f = emitter->duration > 0.0f ? emitter->age / emitter->duration : 1.0f;
            // A line may be shared. If it already stands at this fraction, the emitter uses its
            // place as it is, with the speed set by whoever moved it there.
            if (f != line->lastT) {
                line->speed = emitter->CurveOf(Emitter::kTrajectorySpeed).Evaluate(f);
                line->PositionAt(f, true);
            }
            emitter->MoveTo(static_cast<float>(line->x), static_cast<float>(line->y), emitter->moveWithLine);
        }
        emitter->UpdateF(step);
    }
}

void EffectScene::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    for (auto& emitter : emitters)
        emitter->Draw(*g);
}

Korvo::Rect ShownParticleBounds(const ObjectsManager& effects)
{
    // Per emitter: the box of the shown particles' places, grown by the
    // farthest any of them reaches from its place. A particle's picture is
    // centred on its place (moved by the pivot, scaled with the particle
    // when the emitter says so) and may be turned: its half diagonal,
    // scaled, holds every pixel, and two more the rounding of the drawing.
    // Its glow is smaller and centred on the place itself.
    constexpr float kFar = 1.0e6f;
    Korvo::Rect bounds;
    for (const auto& entry : effects.mEntries) {
        // An inactive entry or an effect of another kind becomes null here and is skipped.
        const auto* scene = entry->active ? dynamic_cast<const EffectScene*>(entry->object) : nullptr;
        if (scene == nullptr)
            continue;
        for (const auto& emitter : scene->emitters) {
            if (emitter->image == nullptr)
                continue;
            const float halfDiagonal = std::hypot(static_cast<float>(emitter->textRect.mWidth),
                                                  static_cast<float>(emitter->textRect.mHeight)) /
                                       2.0f;
            const float pivot = std::hypot(static_cast<float>(emitter->pivotX), static_cast<float>(emitter->pivotY));
            // Starts inside out, so the first shown particle sets all four sides; if left is still
            // beyond right afterwards, none was shown.
            float left = kFar, top = kFar, right = -kFar, bottom = -kFar, size = 0.0f;
            for (const EmitterParticle& p : emitter->particles) {
                // A transparent one draws nothing; one far off the screen (or
                // lost to a bad curve) shows nowhere.
                const bool near = std::fabs(p.x) < kFar && std::fabs(p.y) < kFar && std::fabs(p.size) < kFar;
                if (p.colour.mAlpha <= 0 || !near)
                    continue;
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
                size = std::max(size, std::fabs(p.size));
            }
            if (left > right)
                continue;
            // A 40 by 30 picture has half diagonal 25. At size 2 with pivot (3, 4) the reach is 50
            // + 5 + 2 = 57, or 62 when fixSize scales the pivot too.
            const float reach = size * halfDiagonal + pivot * (emitter->fixSize ? size : 1.0f) + 2.0f;
            const int x0 = static_cast<int>(std::floor(left - reach));
            const int y0 = static_cast<int>(std::floor(top - reach));
            const int x1 = static_cast<int>(std::ceil(right + reach));
            const int y1 = static_cast<int>(std::ceil(bottom + reach));
            // The added one keeps the last column and row inside: from 48 to 152 the width is 105.
            bounds = bounds.Bounding(Korvo::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
        }
    }
    return bounds;
}
