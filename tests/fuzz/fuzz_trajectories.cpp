// Trajectory files on arbitrary bytes: reading never crashes, stays bounded
// (a count is believed only as far as the bytes go) and is all or nothing;
// what was read writes back to bytes that read the same, and every
// trajectory can carry a path animation and the heroine to its end.
#include "game/effects/PathAnimObject.h"
#include "game/effects/Tiarel.h"
#include "game/effects/Trajectory.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    TrajectorySet set;
    if (!set.LoadFromBytes(data, size, "fuzz.tr", false)) {
        if (set.Count() != 0 || set.Error().empty())
            std::abort();
        return 0;
    }
    // Every point took its 28 bytes.
    size_t points = 0;
    for (int i = 0; i < set.Count(); ++i)
        points += set.At(i)->points.size();
    if (points * Trajectory::kPointBytes > size)
        std::abort();

    const std::vector<uint8_t> bytes = set.ToBytes();
    TrajectorySet again;
    if (!again.LoadFromBytes(bytes.data(), bytes.size(), "again.tr", false) || again.ToBytes() != bytes)
        std::abort();

    // The first few trajectories carry movers; their positions stay numbers.
    for (int i = 0; i < set.Count() && i < 8; ++i) {
        Trajectory* t = set.At(i);
        PathAnimObject path(3, 4, 50.0f, t, (i & 1) != 0, (i & 2) != 0);
        path.Restart();
        for (int step = 0; step < 40; ++step) {
            path.Update();
            path.UpdateF(2.5f);
        }
        Tiarel heroine;
        heroine.SetTrajectory(t);
        for (float f : {0.0f, 0.37f, 1.0f, 1.5f})
            heroine.SetProgress(f);
        if (t->totalLength < 1.0e30f && (std::isnan(path.x) || std::isnan(heroine.x)))
            std::abort();
        if (t->PointCount() <= 64)
            TrajectorySet::ComputeLengths(*t);
    }
    return 0;
}
