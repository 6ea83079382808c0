// An open or closed natural cubic spline through integer control points,
// sampled into a polyline (24 samples a segment by default) for its length
// and for distance queries. Fewer than three control points give no segment.
// Besides what the motion lines use (PointAtDistance, GetLength), it carries
// the operations of a line editor: adding, moving, splitting, removing and
// hit-testing points, and drawing the curve with its handles.
#pragma once

#include "graphics/Rect.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Korvo {
class Graphics;
}

class SplineCurve {
public:
    // Control points beyond this many are not taken.
    static constexpr int kMaxPoints = 1024;
    static constexpr int kMaxSteps = 1000;
    // How near (pixels) a point must be for the hit tests.
    static constexpr double kHitRadius = 20.0;

    struct SampleHit {
        int segment = -1;
        int step = -1; // 1 .. steps within the segment
    };

    // The projection parameter of p on the line through a and b (0 at a, 1
    // at b); 0 when a and b coincide.
    static double ProjectParam(double ax, double ay, double bx, double by, int px, int py);
    // The distance from p to its projection on that line.
    static double DistanceToLine(double ax, double ay, double bx, double by, int px, int py);

    void AddPoint(int px, int py);
    // Coefficients, samples and lengths from the control points.
    void Rebuild();
    // The point at a distance along the curve: the first control point
    // before the start, the last after the end or when there is no segment,
    // (0, 0) without points.
    Korvo::Point PointAtDistance(float d) const;
    // The unit direction at a distance; (0, 0) outside the curve.
    std::pair<double, double> TangentAtDistance(float d) const;
    int PointCount() const { return static_cast<int>(points.size()); }
    int SegmentCount() const { return static_cast<int>(xCoefs.size() / 4); }
    float GetLength() const { return length; }
    void SetClosed(bool isClosed);
    bool IsClosed() const { return closed; }
    int GetSteps() const { return steps; }
    void SetSteps(int count);
    // Inserts the point halfway along segment index, after point index.
    void SplitSegment(int index);
    void RemovePoint(int index);
    void ClearPoints();
    // The distance along the curve of the place nearest to (x, y) among the
    // samples within reach; 0 when none is.
    float DistanceAlong(int px, int py) const;
    // The nearest control point within reach, -1 when none.
    int HitTest(int px, int py) const;
    SampleHit HitSample(int px, int py) const;
    Korvo::Point GetPoint(int index) const;
    void SetPoint(int index, int px, int py);

    // Editor drawing: every control point as an 8 x 8 square (the selected
    // one in another colour), then the curve through its samples, or
    // straight lines between the points while there is no segment.
    void Draw(Korvo::Graphics& g, bool selected, int selectedIndex) const;
    void DrawPoint(Korvo::Graphics& g, int index, int size) const;
    void DrawSegment(Korvo::Graphics& g, int index) const;

    std::vector<float> yCoefs; // 4 a segment: a, b, c, d
    std::vector<float> xCoefs;
    std::vector<float> xs;
    std::vector<float> ys;
    std::vector<Korvo::Point> points;
    std::vector<std::pair<double, double>> samples;
    std::vector<float> segmentLengths;
    float length = 0.0f;
    int steps = 24;
    bool closed = false;

private:
    int NearestSample(int px, int py) const;
};

namespace effects {
// The index (from first to count - 1) of the point nearest to (px, py) no
// farther than the hit radius, -1 when none is; pointAt(i) gives point i's
// x and y as doubles. Ties go to the later point.
template <class PointAt>
int NearestWithin(int first, int count, PointAt pointAt, int px, int py)
{
    int best = -1;
    double bestDistance = SplineCurve::kHitRadius;
    for (int i = first; i < count; ++i) {
        const auto [x, y] = pointAt(i);
        const double d = std::hypot(x - px, y - py);
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The same over a list of points: the index of the nearest within the hit
// radius, -1 when none is.
int NearestPointWithin(const std::vector<Korvo::Point>& points, int px, int py);

// The colours of the line editor's drawing: handles, the selected handle,
// and the line itself (brighter when the line is selected).
void SetHandleColour(Korvo::Graphics& g, bool isSelected);
void SetLineColour(Korvo::Graphics& g, bool lineSelected);
} // namespace effects
