/*
 * Loads, saves and builds lists of control points and finds places along the cubic splines through
 * them. Segment lengths tie the parts together: ComputeLengths measures them on the splines,
 * SumLength totals them, FindSegment turns a distance into a segment and a fraction, and Place
 * evaluates the splines there. Loading keeps the stored lengths and only sums them, while the Make
 * functions compute both. After points change, lengths, total and any built splines must be
 * renewed in that order.
 */
#include "game/effects/Trajectory.h"

#include "core/PakFile.h"
#include "game/effects/CubicSpline.h"
#include "game/effects/EffectsParse.h"
#include "platform/system/DebugOutput.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

TrajectorySet* gTrajectories = nullptr;

namespace {

// Places on a trajectory lie within this many pixels of the origin.
constexpr float kPlaceLimit = 1.0e7f;

// Little-endian reading over a byte range; every read checks what is left.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mLeft(size) {}
    size_t Left() const { return mLeft; }
    bool U32(uint32_t& out)
    {
        // A failed read moves nothing and leaves out untouched.
        if (mLeft < 4)
            return false;
        // Each byte is widened before shifting, since a byte promoted to int could be shifted into
        // the sign bit. Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
        out = uint32_t(mData[0]) | uint32_t(mData[1]) << 8 | uint32_t(mData[2]) << 16 | uint32_t(mData[3]) << 24;
        Skip(4);
        return true;
    }
    bool F32(float& out)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        out = std::bit_cast<float>(bits);
        return true;
    }
    bool Bytes(char* out, size_t n)
    {
        if (mLeft < n)
            return false;
        std::memcpy(out, mData, n);
        Skip(n);
        return true;
    }

private:
    void Skip(size_t n)
    {
        mData += n;
        mLeft -= n;
    }
    const uint8_t* mData;
    size_t mLeft;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first, the inverse of ByteReader::U32: 513 becomes 1, 2, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A coordinate from a builder, truncated; out-of-range values are clamped
// so the conversion stays defined.
float Coord(float v)
{
    // NaN needs its own test because fmin and fmax return their other operand, which would turn it
    // into 2.0e9.
    if (std::isnan(v))
        return 0.0f;
    return std::fmax(-2.0e9f, std::fmin(2.0e9f, v));
}

std::unique_ptr<Trajectory> Through(std::initializer_list<std::pair<float, float>> xy)
{
    auto t = std::make_unique<Trajectory>();
    for (const auto& [x, y] : xy) {
        TrajectoryPoint p;
        p.x = static_cast<int32_t>(Coord(x));
        p.y = static_cast<int32_t>(Coord(y));
        t->points.push_back(p);
    }
    // Lengths first, since SumLength only adds up what the points hold.
    TrajectorySet::ComputeLengths(*t);
    t->SumLength();
    return t;
}

// Unit vector, midpoint and normal of a builder's two points.
struct Frame {
    float dx, dy, mx, my, nx, ny;
};

Frame FrameOf(int x1, int y1, int x2, int y2)
{
    float dx = static_cast<float>(x2 - x1);
    float dy = static_cast<float>(y2 - y1);
    const float len = std::sqrt(dx * dx + dy * dy);
    // Two equal points leave the direction and normal at zero, so the middle point of an arc falls
    // on the points themselves instead of becoming NaN.
    if (len > 0.0f) {
        dx /= len;
        dy /= len;
    }
    // Converted before adding, so the sum of two large ints cannot overflow.
    const float mx = (static_cast<float>(x1) + static_cast<float>(x2)) / 2.0f;
    const float my = (static_cast<float>(y1) + static_cast<float>(y2)) / 2.0f;
    return {dx, dy, mx, my, -dy, dx};
}

} // namespace

void Trajectory::SumLength()
{
    totalLength = 0.0f;
    // Written as i + 1 < size because size - 1 would wrap around for an empty list. The last
    // point's length is left out, as no segment starts there.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        totalLength += points[i].length;
}

bool Trajectory::FindSegment(float distance, int& segment, float& u) const
{
    for (int i = 0; i + 1 < PointCount(); ++i) {
        const float length = points[static_cast<size_t>(i)].length;
        // With lengths 100 and 50, distance 120 leaves 20 after the first segment and -30 after
        // the second, so u = 1 - 30 / 50 = 0.4 on segment 1. Exactly 100 gives segment 0 with u =
        // 1, and a negative distance is held at the start of segment 0.
        distance -= length;
        if (distance <= 0.0f) {
            segment = i;
            // Kept on the segment: a stored length far off the curve's own
            // (a tiny one, say) would otherwise throw u far out, where the
            // cubic overflows.
            u = length > 0.0f ? std::clamp(1.0f - std::fabs(distance) / length, 0.0f, 1.0f) : 0.0f;
            return true;
        }
    }
    return false;
}

void TrajectorySplines::Build(const Trajectory& path, int64_t dx, int64_t dy)
{
    // Remembered so that Place can tell when the path has gained points since.
    pointCount = path.PointCount();
    std::vector<int> xs, ys;
    for (const TrajectoryPoint& p : path.points) {
        xs.push_back(static_cast<int>(std::clamp<int64_t>(p.x + dx, INT32_MIN, INT32_MAX)));
        ys.push_back(static_cast<int>(std::clamp<int64_t>(p.y + dy, INT32_MIN, INT32_MAX)));
    }
    // The count passed is that of segments, one less than the values in xs and ys.
    xCoefs = CubicSplineCoefficients(pointCount - 1, xs.data());
    yCoefs = CubicSplineCoefficients(pointCount - 1, ys.data());
}

bool TrajectorySplines::Place(const Trajectory& path, float distance, int& segment, float& u, float& x,
                              float& y) const
{
    // FindSegment walks the path as it is now, but the coefficients cover only the points present
    // at Build. Splines built from 3 points have segments 0 and 1, so segment 2 is turned down (2
    // + 1 >= 3) before it reads past them. On false, x and y are not written, though segment and u
    // may be.
    if (!path.FindSegment(distance, segment, u) || segment + 1 >= pointCount)
        return false;
    // Kept where drawing can still turn them into pixels.
    x = effects::ClampFinite(effects::SplineValue(xCoefs, segment, u), kPlaceLimit);
    y = effects::ClampFinite(effects::SplineValue(yCoefs, segment, u), kPlaceLimit);
    return true;
}

// The result is dropped here. A refused file shows in Error(), but one that could not be opened
// leaves Error() empty and the set without trajectories.
TrajectorySet::TrajectorySet(const std::string& fileName) { LoadFromFile(fileName, false); }

void TrajectorySet::Clear() { mTrajectories.clear(); }

Trajectory* TrajectorySet::Add(std::unique_ptr<Trajectory> trajectory)
{
    // The returned pointer survives later growth of the vector, which moves only the owning
    // pointers, and ends with Clear or the set. A null must not be added, as FindByName
    // dereferences every entry.
    mTrajectories.push_back(std::move(trajectory));
    return mTrajectories.back().get();
}

Trajectory* TrajectorySet::FindByName(const std::string& name) const
{
    // Loads append, so when two files share a name, the one loaded earlier wins.
    for (const auto& t : mTrajectories)
        if (t->name == name)
            return t.get();
    return nullptr;
}

bool TrajectorySet::Refuse(const std::string& name, const std::string& why)
{
    mError = "Trajectory file \"" + name + "\" " + why + "; none of its trajectories are used";
    platform::OutputDebugText(mError + "\r\n");
    return false;
}

bool TrajectorySet::LoadFromFile(const std::string& fileName, bool clearFirst)
{
    // Clearing comes before opening, so a failed load with clearFirst still leaves the set empty.
    if (clearFirst)
        Clear();
    mError.clear();
    PakFileHandle* f = PakFOpen(fileName.c_str(), "rb");
    if (f == nullptr)
        return false;
    PakFSeek(f, 0, SEEK_END);
    const long size = PakFTell(f);
    PakFSeek(f, 0, SEEK_SET);
    // Checked before the buffer is allocated, so a huge file costs no memory.
    if (size < 0 || size > kMaxFileBytes) {
        PakFClose(f);
        return Refuse(fileName, "is too big to be a trajectory file");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Only the bytes actually read are passed on, so a short read is refused by LoadFromBytes like
    // a cut-off file.
    const size_t got = bytes.empty() ? 0 : PakFRead(bytes.data(), 1, bytes.size(), f);
    PakFClose(f);
    return LoadFromBytes(bytes.data(), got, fileName, false);
}

bool TrajectorySet::LoadFromBytes(const uint8_t* data, size_t size, const std::string& name, bool clearFirst)
{
    if (clearFirst)
        Clear();
    mError.clear();
    ByteReader in(data, size);
    uint32_t count = 0;
    if (!in.U32(count))
        return Refuse(name, "is too short to hold a count");
    // Each trajectory takes at least its point count and its name.
    constexpr size_t kHead = 4 + Trajectory::kNameBytes;
    // Dividing avoids the overflow that count * kHead could have, and bounds the reserve below.
    // With 100 bytes left, 100 / 24 allows 4 trajectories, so a count of 5 is refused.
    if (count > in.Left() / kHead)
        return Refuse(name, "counts " + std::to_string(count) + " trajectories but is too short for them");

    // Collected aside and moved into the set only after the last record has passed, so a refusal
    // midway leaves the set as it was.
    std::vector<std::unique_ptr<Trajectory>> read;
    read.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        const std::string which = "trajectory " + std::to_string(k + 1);
        uint32_t pointCount = 0;
        char rawName[Trajectory::kNameBytes];
        if (!in.U32(pointCount) || !in.Bytes(rawName, sizeof rawName))
            return Refuse(name, "ends inside the head of " + which);
        if (pointCount > in.Left() / Trajectory::kPointBytes)
            return Refuse(name, "gives " + which + " " + std::to_string(pointCount) +
                                    " points but is too short for them");
        auto t = std::make_unique<Trajectory>();
        // A name filling all 20 bytes has no NUL, so the length is bounded by the array.
        t->name.assign(rawName, strnlen(rawName, sizeof rawName));
        t->points.resize(pointCount);
        for (TrajectoryPoint& p : t->points) {
            uint32_t x = 0, y = 0;
            // These results need no test: the check on pointCount guaranteed 28 bytes a point,
            // which is seven reads of 4. Their order is the file layout and must match ToBytes.
            in.U32(x);
            in.U32(y);
            p.x = std::bit_cast<int32_t>(x);
            p.y = std::bit_cast<int32_t>(y);
            in.F32(p.scale);
            in.F32(p.angle);
            in.F32(p.angleRate);
            in.F32(p.scaleRate);
            in.F32(p.length);
            if (!std::isfinite(p.scale) || !std::isfinite(p.scaleRate) || !std::isfinite(p.length))
                return Refuse(name, "has a point of " + which + " (\"" + t->name +
                                        "\") whose scale or length is not a number");
        }
        t->SumLength();
        // Finite lengths can still add up to infinity: two of 3e38 exceed the largest float.
        if (!std::isfinite(t->totalLength))
            return Refuse(name, "has " + which + " (\"" + t->name + "\") of no finite length");
        read.push_back(std::move(t));
    }
    for (auto& t : read)
        mTrajectories.push_back(std::move(t));
    return true;
}

std::vector<uint8_t> TrajectorySet::ToBytes() const
{
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(mTrajectories.size()));
    for (const auto& t : mTrajectories) {
        PutU32(out, static_cast<uint32_t>(t->points.size()));
        // Zero-filled, so shorter names come out padded; a name of 20 bytes or more is written
        // without a NUL, which the loader accepts.
        char rawName[Trajectory::kNameBytes] = {};
        std::memcpy(rawName, t->name.data(), std::min(t->name.size(), sizeof rawName));
        out.insert(out.end(), rawName, rawName + sizeof rawName);
        for (const TrajectoryPoint& p : t->points) {
            PutU32(out, std::bit_cast<uint32_t>(p.x));
            PutU32(out, std::bit_cast<uint32_t>(p.y));
            for (float f : {p.scale, p.angle, p.angleRate, p.scaleRate, p.length})
                PutU32(out, std::bit_cast<uint32_t>(f));
        }
    }
    return out;
}

bool TrajectorySet::SaveToFile(const std::string& fileName) const
{
    const std::vector<uint8_t> bytes = ToBytes();
    return platform::WriteFileAtomic(fileName, bytes.data(), bytes.size());
}

void TrajectorySet::ComputeLengths(Trajectory& trajectory)
{
    TrajectorySplines splines;
    splines.Build(trajectory, 0, 0);
    const std::vector<float>& xs = splines.xCoefs;
    const std::vector<float>& ys = splines.yCoefs;
    constexpr int kChords = 500;
    for (int i = 0; i + 1 < trajectory.PointCount(); ++i) {
        float sum = 0.0f;
        float px = effects::SplineValue(xs, i, 0.0f);
        float py = effects::SplineValue(ys, i, 0.0f);
        for (int k = 0; k < kChords; ++k) {
            // Computed from k rather than by adding 0.002 each time, so rounding does not build up
            // and the last chord ends at u = 1.
            const float u = static_cast<float>(k + 1) * 0.002f;
            const float nx = effects::SplineValue(xs, i, u);
            const float ny = effects::SplineValue(ys, i, u);
            sum += std::sqrt((nx - px) * (nx - px) + (ny - py) * (ny - py));
            px = nx;
            py = ny;
        }
        // Only the point's own length is set; totalLength stays stale until the caller runs
        // SumLength.
        trajectory.points[static_cast<size_t>(i)].length = sum;
    }
}

std::unique_ptr<Trajectory> TrajectorySet::MakeLine(int x1, int y1, int x2, int y2)
{
    return Through({{float(x1), float(y1)}, {float(x2), float(y2)}});
}

std::unique_ptr<Trajectory> TrajectorySet::MakeArc(int x1, int y1, int x2, int y2, float bulge)
{
    // From (0,0) to (100,0) the normal is (0,1), so a bulge of 20 passes through (50,20) and a
    // negative one bends to the other side.
    const Frame f = FrameOf(x1, y1, x2, y2);
    return Through({{float(x1), float(y1)},
                    {f.mx + bulge * f.nx, f.my + bulge * f.ny},
                    {float(x2), float(y2)}});
}

std::unique_ptr<Trajectory> TrajectorySet::MakeWave(int x1, int y1, int x2, int y2, float amplitude)
{
    const Frame f = FrameOf(x1, y1, x2, y2);
    // The first point is repeated at the end to close the loop: (0,0) to (100,0) with amplitude 20
    // gives (0,0), (50,20), (100,0), (50,-20), (0,0).
    return Through({{float(x1), float(y1)},
                    {f.mx + amplitude * f.nx, f.my + amplitude * f.ny},
                    {float(x2), float(y2)},
                    {f.mx - amplitude * f.nx, f.my - amplitude * f.ny},
                    {float(x1), float(y1)}});
}
