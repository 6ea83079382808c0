// A particle effect read from an ini file in the folder "particles" (such
// as "particles/levelcomplete.ini"): a set of emitters, each shaped over its
// life by curves and optionally carried along a motion line. The board, the
// screens and the mini-games load a scene, start it at a point and hand it
// to an ObjectsManager, which deletes it once every emitter has finished.
//
// Sections are taken in the ini file's order (by name, ignoring case):
//   [Main]       X, Y (start position of every emitter), Time (each
//                emitter's duration in seconds, 2 by default)
//   any name holding "Item" (matched with case): one emitter (keys in
//                Emitter.h), plus LineIndex (a line, counted in section
//                order; -1 none) and TrMoveItems (1: live particles travel
//                with the emitter along its line)
//   any name holding "Line": a motion line, Type (0 spline, 1 oval,
//                2 rectangle, 3 polyline) and Points (EffectLine.h)
// "Image" and "ShapeName" in any section name a picture; each picture is
// loaded once and shared by every emitter that names it.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/Emitter.h"
#include "game/effects/EffectLine.h"
#include "game/effects/ImageHolder.h"
#include "graphics/Rect.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ObjectsManager;

class EffectScene : public DrawObject {
public:
    // A scene keeps at most this many emitters and lines; sections beyond
    // are not read.
    static constexpr int kMaxEmitters = 64;
    static constexpr int kMaxLines = 64;

    EffectScene() = default;
    ~EffectScene() override;
    EffectScene(const EffectScene&) = delete;
    EffectScene& operator=(const EffectScene&) = delete;

    // Reads the scene; a file without sections (missing or empty) leaves
    // the scene as it was.
    void LoadFromFile(const std::string& fileName);
    // Every emitter starts afresh at (px, py).
    void StartAt(float px, float py);
    // Every emitter reports to the listener under its index in the list.
    void SetListener(ParticleSystemListener* listener);
    // Detaches the emitters from their lines and deletes the lines.
    void ClearLines();

    // The scene finishes on the first update at which every emitter has
    // finished (at once when it has none).
    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;

    int EmitterCount() const { return static_cast<int>(emitters.size()); }
    Emitter* GetEmitter(int i) const { return emitters[static_cast<size_t>(i)].get(); }

    float x = 0.0f, y = 0.0f;
    std::vector<std::unique_ptr<Emitter>> emitters;
    // Pictures by the name the scene gives: resources are borrowed, files
    // the scene loaded are owned.
    std::map<std::string, ImageHolder> images;
    std::map<std::string, ImageHolder> shapeImages;
    float time = 2.0f;
    std::vector<std::unique_ptr<EffectLine>> lines;
};

// A box that holds every particle the scenes among the manager's started
// effects show in the next draw (their glow too), where the 2D road draws
// them; empty while none shows. Effects of other kinds are passed over.
// An owner that draws only where its pixels change marks this box where
// the particles were and where they are.
Korvo::Rect ShownParticleBounds(const ObjectsManager& effects);
