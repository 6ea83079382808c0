// Two-dimensional gradient noise (Ken Perlin's reference noise: a table of
// 1024 shuffled entries with unit gradients, points offset by 4096, the
// smoothing 3s^2 - 2s^3), summed over octaves: the point is scaled by the
// frequency, and each octave adds noise x amplitude, then doubles the point
// and halves the amplitude.
//
// The tables are drawn from the particle generator (ParticleRand) after
// seeding it with the noise's seed, on the first evaluation. Every noise of
// one seed has the same tables, so they are built once per seed and shared;
// a first evaluation still leaves the generator exactly where building them
// would have left it, so what the emitters draw afterwards does not depend
// on which noise came first.
#pragma once

#include <cstdint>
#include <memory>

namespace effects {

class PerlinNoise {
public:
    static constexpr int kTableSize = 1024;
    static constexpr float kOffset = 4096.0f;

    PerlinNoise(int octaves, float frequency, float amplitude, uint32_t seed);

    // The fractal sum at (x, y). Any finite or infinite input gives a finite
    // result.
    float Evaluate(float x, float y);
    // Builds (or takes the shared) tables and reseeds the generator as a
    // first evaluation does; later calls do nothing.
    void Prepare();

    struct Tables;

private:
    float Noise(float x, float y) const;

    int mOctaves;
    float mFrequency;
    float mAmplitude;
    uint32_t mSeed;
    std::shared_ptr<const Tables> mTables;
};

} // namespace effects
