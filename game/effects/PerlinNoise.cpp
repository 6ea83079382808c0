#include "game/effects/PerlinNoise.h"

#include "game/effects/ParticleRandom.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace effects {

namespace {

constexpr int kB = PerlinNoise::kTableSize;
constexpr int kMask = kB - 1;

} // namespace

struct PerlinNoise::Tables {
    std::array<int, kB + kB + 2> p{};
    std::array<std::array<float, 2>, kB + kB + 2> g{};
    uint32_t stateAfter = 0; // the generator's state once the tables are drawn
};

namespace {

std::shared_ptr<const PerlinNoise::Tables> BuildTables(uint32_t seed)
{
    auto t = std::make_shared<PerlinNoise::Tables>();
    ParticleRandom& rnd = ParticleRand();
    rnd.Seed(seed);
    for (int i = 0; i < kB; ++i) {
        t->p[i] = i;
        for (int j = 0; j < 2; ++j)
            t->g[i][j] = static_cast<float>((rnd.Next() % (kB + kB)) - kB) / kB;
        // A zero gradient (both draws exactly -1 + 1) stays zero.
        const float len = std::sqrt(t->g[i][0] * t->g[i][0] + t->g[i][1] * t->g[i][1]);
        if (len > 0.0f) {
            t->g[i][0] /= len;
            t->g[i][1] /= len;
        }
    }
    for (int i = kB - 1; i > 0; --i) {
        const int j = rnd.Next() % kB;
        std::swap(t->p[i], t->p[j]);
    }
    for (int i = 0; i < kB + 2; ++i) {
        t->p[kB + i] = t->p[i];
        t->g[kB + i] = t->g[i];
    }
    t->stateAfter = rnd.State();
    return t;
}

// The tables of a seed, built on first demand. Built under a lock: a scene
// may be made on the loading thread.
std::shared_ptr<const PerlinNoise::Tables> SharedTables(uint32_t seed)
{
    static std::mutex mutex;
    static std::map<uint32_t, std::shared_ptr<const PerlinNoise::Tables>> cache;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(seed);
    if (it == cache.end())
        it = cache.emplace(seed, BuildTables(seed)).first;
    return it->second;
}

// The lattice cell and the offsets in it of one coordinate. The reference
// truncates (coordinate + offset) toward zero; here it is floored, which is
// the same for every coordinate above -offset and keeps the cell inside the
// table for any other (and for coordinates too large for an int).
void Setup(float v, int& b0, int& b1, float& r0, float& r1)
{
    float t = v + PerlinNoise::kOffset;
    if (!std::isfinite(t))
        t = 0.0f;
    const float cell = std::floor(t);
    r0 = t - cell;
    float wrapped = std::fmod(cell, static_cast<float>(kB));
    if (wrapped < 0.0f)
        wrapped += static_cast<float>(kB);
    b0 = static_cast<int>(wrapped) & kMask;
    b1 = (b0 + 1) & kMask;
    r1 = r0 - 1.0f;
}

float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }
float Lerp(float t, float a, float b) { return a + t * (b - a); }

} // namespace

PerlinNoise::PerlinNoise(int octaves, float frequency, float amplitude, uint32_t seed)
    : mOctaves(octaves), mFrequency(frequency), mAmplitude(amplitude), mSeed(seed)
{
}

void PerlinNoise::Prepare()
{
    if (mTables != nullptr)
        return;
    mTables = SharedTables(mSeed);
    ParticleRand().Seed(mTables->stateAfter);
}

float PerlinNoise::Noise(float x, float y) const
{
    const Tables& t = *mTables;
    int bx0, bx1, by0, by1;
    float rx0, rx1, ry0, ry1;
    Setup(x, bx0, bx1, rx0, rx1);
    Setup(y, by0, by1, ry0, ry1);
    const int i = t.p[bx0];
    const int j = t.p[bx1];
    const int b00 = t.p[i + by0];
    const int b10 = t.p[j + by0];
    const int b01 = t.p[i + by1];
    const int b11 = t.p[j + by1];
    const float sx = SCurve(rx0);
    const float sy = SCurve(ry0);
    auto at = [&t](int b, float rx, float ry) { return rx * t.g[b][0] + ry * t.g[b][1]; };
    const float a = Lerp(sx, at(b00, rx0, ry0), at(b10, rx1, ry0));
    const float b = Lerp(sx, at(b01, rx0, ry1), at(b11, rx1, ry1));
    return Lerp(sy, a, b);
}

float PerlinNoise::Evaluate(float x, float y)
{
    Prepare();
    float px = x * mFrequency;
    float py = y * mFrequency;
    float amplitude = mAmplitude;
    float sum = 0.0f;
    for (int octave = 0; octave < mOctaves; ++octave) {
        sum += Noise(px, py) * amplitude;
        px *= 2.0f;
        py *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

} // namespace effects
