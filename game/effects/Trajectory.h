// Trajectories: named lists of control points through which a path
// animation, a flight or the heroine moves on a natural cubic spline in x
// and in y.
//
// The trajectory file (binary, little-endian), as "data/trajectories.dat"
// and "data/road.tr" hold it:
//
//   uint32 count
//   count times:
//     uint32   pointCount
//     char[20] name, NUL-padded (case matters)
//     pointCount records of 28 bytes: int32 x, int32 y, float scale,
//       float angle, float angleRate, float scaleRate, float length
//
// A point's length is the arc length of the curve from it to the next
// point; the file stores it (tools/trajectories computes it) and loading
// takes it as it stands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TrajectoryPoint {
    int32_t x = 0;
    int32_t y = 0;
    float scale = 1.0f;     // a path animation's scale at this point
    float angle = 0.0f;     // radians; kept, not used by the moving objects
    float angleRate = 1.0f; // kept, not used by the moving objects
    float scaleRate = 1.0f; // how fast the scale moves toward the next point's
    float length = 0.0f;    // arc length from this point to the next
};

struct Trajectory {
    static constexpr size_t kNameBytes = 20;
    static constexpr size_t kPointBytes = 28;

    std::vector<TrajectoryPoint> points;
    std::string name;
    float totalLength = 0.0f; // the lengths of all points but the last

    int PointCount() const { return static_cast<int>(points.size()); }
    // totalLength from the points' lengths.
    void SumLength();
    // The segment (from point i to i + 1) at a distance along the curve and
    // the fraction u of it: segments are passed while the distance left is
    // above 0, and u = 1 - |left| / length of the segment reached, kept
    // within 0 and 1. False
    // when the distance lies beyond every segment (or there is none).
    bool FindSegment(float distance, int& segment, float& u) const;
};

// A trajectory's x and y splines through its points moved by an offset, and
// the place at a distance along it: what path animations, the heroine and
// the length computation walk.
struct TrajectorySplines {
    // The splines of the points moved by (dx, dy) (kept in the int range).
    void Build(const Trajectory& path, int64_t dx, int64_t dy);
    // The segment and fraction at the distance (Trajectory::FindSegment) and
    // the point there; false when the distance lies beyond the curve, or the
    // trajectory has grown since the splines were built.
    bool Place(const Trajectory& path, float distance, int& segment, float& u, float& x, float& y) const;

    int pointCount = 0;
    std::vector<float> xCoefs; // 4 a segment
    std::vector<float> yCoefs;
};

class TrajectorySet {
public:
    // Files of more bytes than this are no trajectory file of ours.
    static constexpr long kMaxFileBytes = 16L << 20;

    TrajectorySet() = default;
    // Loads the file (without clearing).
    explicit TrajectorySet(const std::string& fileName);
    ~TrajectorySet() = default;
    TrajectorySet(const TrajectorySet&) = delete;
    TrajectorySet& operator=(const TrajectorySet&) = delete;

    // Reads a trajectory file through the pack-aware file functions and
    // appends its trajectories (after emptying the set when asked). A file
    // that cannot be opened gives false. So does a short or damaged one (a
    // count beyond the bytes there are, a record cut short, a length or scale
    // that is not a number): it is refused whole, nothing of it is kept, and
    // Error() names the file and what is wrong (also sent to the debug
    // output).
    bool LoadFromFile(const std::string& fileName, bool clearFirst);
    // The same over bytes in memory; name is only used in the message.
    bool LoadFromBytes(const uint8_t* data, size_t size, const std::string& name, bool clearFirst);
    // The file's bytes for these trajectories (names cut to 20 bytes).
    std::vector<uint8_t> ToBytes() const;
    // Writes the file whole or not at all.
    bool SaveToFile(const std::string& fileName) const;

    void Clear();
    // The first trajectory whose name equals the given one byte for byte;
    // null when there is none.
    Trajectory* FindByName(const std::string& name) const;
    int Count() const { return static_cast<int>(mTrajectories.size()); }
    Trajectory* At(int index) const { return mTrajectories[static_cast<size_t>(index)].get(); }
    // Appends a trajectory the set then owns.
    Trajectory* Add(std::unique_ptr<Trajectory> trajectory);
    // What was wrong with the last file refused; empty after a good load.
    const std::string& Error() const { return mError; }

    // New unnamed trajectories owned by the caller, with their lengths and
    // total computed; d is the unit vector from the first to the second
    // point, m their midpoint, n = (-d.y, d.x); coordinates truncate.
    // A straight line.
    static std::unique_ptr<Trajectory> MakeLine(int x1, int y1, int x2, int y2);
    // An arc through m + bulge n.
    static std::unique_ptr<Trajectory> MakeArc(int x1, int y1, int x2, int y2, float bulge);
    // Out through m + amplitude n to the second point, back through
    // m - amplitude n to the first.
    static std::unique_ptr<Trajectory> MakeWave(int x1, int y1, int x2, int y2, float amplitude);
    // Each point's length: the spline segment from it measured as 500 chords.
    static void ComputeLengths(Trajectory& trajectory);

private:
    bool Refuse(const std::string& name, const std::string& why);

    std::vector<std::unique_ptr<Trajectory>> mTrajectories;
    std::string mError;
};

// The game's trajectories ("data/trajectories.dat"): made by the game
// application at start-up and deleted at shut-down; null before.
extern TrajectorySet* gTrajectories;
