/*
 * Turns control points into separate cubic splines for x and y, and samples them into a polyline.
 * Changes to the points, the step count or the closed flag end in Rebuild, which renews the
 * coefficients, samples and segment lengths that the queries read. Queries by distance walk the
 * segment lengths and then evaluate the spline; queries by screen position search the samples or
 * the control points. points, xs and ys run in parallel, so an edit has to change all three before
 * it rebuilds.
 */
#include "game/effects/SplineCurve.h"

#include "game/effects/CubicSpline.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace effects {

void SetHandleColour(Korvo::Graphics& g, bool isSelected)
{
    g.SetColor(isSelected ? Korvo::Color(170, 0, 170) : Korvo::Color(170, 255, 170));
}

void SetLineColour(Korvo::Graphics& g, bool lineSelected)
{
    g.SetColor(Korvo::Color(170, lineSelected ? 255 : 0, 170));
}

} // namespace effects

namespace {

// A float safe to truncate to an int.
int Trunc(float v)
{
    // Clamping would let NaN through, and converting NaN to int is undefined. The limits below lie
    // just inside the range of a 32-bit int.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}

double Distance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

} // namespace

double SplineCurve::ProjectParam(double ax, double ay, double bx, double by, int px, int py)
{
    // Dot product over squared length, not clamped to 0..1: for a line from (0, 0) to (10, 0), the
    // point (5, 3) gives 0.5 and (15, 3) gives 1.5.
    const double lengthSq = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    if (lengthSq == 0.0)
        return 0.0;
    return ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / lengthSq;
}

double SplineCurve::DistanceToLine(double ax, double ay, double bx, double by, int px, int py)
{
    // As the parameter is not clamped, this measures to the endless line, not to the stretch
    // between a and b.
    const double t = ProjectParam(ax, ay, bx, by, px, py);
    return Distance(px, py, ax + t * (bx - ax), ay + t * (by - ay));
}

void SplineCurve::AddPoint(int px, int py)
{
    if (PointCount() >= kMaxPoints)
        return;
    points.emplace_back(px, py);
    xs.push_back(static_cast<float>(px));
    ys.push_back(static_cast<float>(py));
    Rebuild();
}

void SplineCurve::Rebuild()
{
    if (closed) {
        xCoefs = effects::ClosedSplineCoefficients(xs);
        yCoefs = effects::ClosedSplineCoefficients(ys);
    } else if (xs.size() >= 3) {
        xCoefs = effects::OpenSplineCoefficients(xs);
        yCoefs = effects::OpenSplineCoefficients(ys);
    } else {
        // Empty coefficients make SegmentCount 0, which is how the other methods recognise a curve
        // without segments.
        xCoefs.clear();
        yCoefs.clear();
    }
    samples.clear();
    segmentLengths.clear();
    if (SegmentCount() == 0)
        return;
    // The start is sampled once and neighbouring segments share their joint, so step i of segment
    // s is sample s x steps + i. Two segments of 24 steps give 49 samples, 0 to 48.
    samples.emplace_back(effects::SplineValue(xCoefs, 0, 0.0f), effects::SplineValue(yCoefs, 0, 0.0f));
    length = 0.0f;
    for (int s = 0; s < SegmentCount(); ++s) {
        float segment = 0.0f;
        for (int i = 1; i <= steps; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(steps);
            const std::pair<double, double> prev = samples.back();
            samples.emplace_back(effects::SplineValue(xCoefs, s, u), effects::SplineValue(yCoefs, s, u));
            // The length is the sum of the straight chords between samples, so more steps bring it
            // closer to the true arc.
            segment += static_cast<float>(Distance(prev.first, prev.second, samples.back().first, samples.back().second));
        }
        segmentLengths.push_back(segment);
        length += segment;
    }
}

Korvo::Point SplineCurve::PointAtDistance(float d) const
{
    if (points.empty())
        return Korvo::Point(0, 0);
    // Written as a negation so that a NaN distance also ends here.
    if (SegmentCount() == 0 || !(d <= length))
        return points.back();
    if (d < 0.0f)
        return points.front();
    for (int i = 0; i < static_cast<int>(segmentLengths.size()); ++i) {
        const float segment = segmentLengths[static_cast<size_t>(i)];
        d -= segment;
        // With segments of 30 and 50, a distance of 40 leaves 10 after the first and -40 after the
        // second; adding 50 back gives u = 10 / 50 = 0.2 on segment 1. A segment of length 0
        // cannot make d negative, so it is never divided by.
        if (d < 0.0f) {
            d += segment;
            const float u = d / segment;
            return Korvo::Point(Trunc(effects::SplineValue(xCoefs, i, u)), Trunc(effects::SplineValue(yCoefs, i, u)));
        }
    }
    // Reached when d equals the whole length, since the last subtraction then leaves 0.
    return points.back();
}

std::pair<double, double> SplineCurve::TangentAtDistance(float d) const
{
    if (samples.empty() || !(d >= 0.0f && d <= length))
        return {0.0, 0.0};
    int i = 0;
    float u = 1.0f;
    for (; i < static_cast<int>(segmentLengths.size()); ++i) {
        const float segment = segmentLengths[static_cast<size_t>(i)];
        if (d < segment) {
            u = d / segment;
            break;
        }
        d -= segment;
    }
    // At the very end of the curve the loop runs out with u still 1; stepping back to the last
    // segment gives the direction at its end.
    i = std::min(i, SegmentCount() - 1);
    const double dx = effects::SplineSlope(xCoefs, i, u);
    const double dy = effects::SplineSlope(yCoefs, i, u);
    const double len = std::hypot(dx, dy);
    return len > 0.0 ? std::make_pair(dx / len, dy / len) : std::make_pair(0.0, 0.0);
}

void SplineCurve::SetClosed(bool isClosed)
{
    closed = isClosed;
    Rebuild();
}

void SplineCurve::SetSteps(int count)
{
    // At least 1, because Rebuild and the sample lookups divide by steps.
    steps = std::clamp(count, 1, kMaxSteps);
    Rebuild();
}

void SplineCurve::SplitSegment(int index)
{
    if (index < 0 || index >= SegmentCount() || PointCount() >= kMaxPoints)
        return;
    // Halfway in the spline parameter, which need not be half the segment's length. The result is
    // cut to whole pixels, so the rebuilt curve can differ slightly from the old one.
    const int px = Trunc(effects::SplineValue(xCoefs, index, 0.5f));
    const int py = Trunc(effects::SplineValue(yCoefs, index, 0.5f));
    const auto at = static_cast<size_t>(index) + 1;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), Korvo::Point(px, py));
    xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(at), static_cast<float>(px));
    ys.insert(ys.begin() + static_cast<std::ptrdiff_t>(at), static_cast<float>(py));
    Rebuild();
}

void SplineCurve::RemovePoint(int index)
{
    if (index < 0 || index >= PointCount())
        return;
    points.erase(points.begin() + index);
    xs.erase(xs.begin() + index);
    ys.erase(ys.begin() + index);
    Rebuild();
}

void SplineCurve::ClearPoints()
{
    points.clear();
    xs.clear();
    ys.clear();
    // Set here because Rebuild leaves length untouched when the curve has no segment.
    length = 0.0f;
    Rebuild();
}

int SplineCurve::NearestSample(int px, int py) const
{
    // Starts at 1 so that a hit j also names the chord from sample j - 1 to j. Sample 0 has no
    // chord before it and is not searched.
    return effects::NearestWithin(
        1, static_cast<int>(samples.size()), [this](int j) { return samples[static_cast<size_t>(j)]; }, px, py);
}

float SplineCurve::DistanceAlong(int px, int py) const
{
    const int j = NearestSample(px, py);
    if (j < 1)
        return 0.0f;
    // With 24 steps, j = 30 gives s = 1: the whole of segment 0 is added, then the chords ending
    // at samples 25 to 29, then the projected part of the chord ending at 30.
    const int s = (j - 1) / steps;
    double along = 0.0;
    for (int k = 0; k < s; ++k)
        along += segmentLengths[static_cast<size_t>(k)];
    for (int k = s * steps + 1; k < j; ++k)
        along += Distance(samples[static_cast<size_t>(k) - 1].first, samples[static_cast<size_t>(k) - 1].second,
                          samples[static_cast<size_t>(k)].first, samples[static_cast<size_t>(k)].second);
    const auto& a = samples[static_cast<size_t>(j) - 1];
    const auto& b = samples[static_cast<size_t>(j)];
    // The projection may fall below 0 or beyond 1, so the result can lie a little before or after
    // this chord.
    along += ProjectParam(a.first, a.second, b.first, b.second, px, py) * Distance(a.first, a.second, b.first, b.second);
    return static_cast<float>(along);
}

int SplineCurve::HitTest(int px, int py) const { return effects::NearestPointWithin(points, px, py); }

namespace effects {

int NearestPointWithin(const std::vector<Korvo::Point>& points, int px, int py)
{
    return NearestWithin(
        0, static_cast<int>(points.size()),
        [&points](int i) {
            const Korvo::Point& p = points[static_cast<size_t>(i)];
            return std::pair<double, double>(p.mX, p.mY);
        },
        px, py);
}

} // namespace effects

SplineCurve::SampleHit SplineCurve::HitSample(int px, int py) const
{
    const int j = NearestSample(px, py);
    if (j < 1)
        return {};
    // Subtracting 1 first keeps a joint with the segment it ends: with 24 steps, sample 24 is
    // segment 0, step 24, and sample 25 is segment 1, step 1.
    return {(j - 1) / steps, (j - 1) % steps + 1};
}

Korvo::Point SplineCurve::GetPoint(int index) const
{
    if (index < 0 || index >= PointCount())
        return Korvo::Point(0, 0);
    return points[static_cast<size_t>(index)];
}

void SplineCurve::SetPoint(int index, int px, int py)
{
    if (index < 0 || index >= PointCount())
        return;
    points[static_cast<size_t>(index)] = Korvo::Point(px, py);
    xs[static_cast<size_t>(index)] = static_cast<float>(px);
    ys[static_cast<size_t>(index)] = static_cast<float>(py);
    Rebuild();
}

void SplineCurve::DrawPoint(Korvo::Graphics& g, int index, int size) const
{
    const Korvo::Point p = GetPoint(index);
    // Centred on the point: size 8 starts 4 pixels to the left and above.
    g.FillRect(p.mX - size / 2, p.mY - size / 2, size, size);
}

void SplineCurve::DrawSegment(Korvo::Graphics& g, int index) const
{
    if (index < 0 || index >= SegmentCount())
        return;
    // The segment's first sample is the last one of the segment before: with 24 steps, segment 1
    // draws from sample 24 to 48.
    const size_t first = static_cast<size_t>(index) * static_cast<size_t>(steps);
    for (size_t k = first + 1; k <= first + static_cast<size_t>(steps) && k < samples.size(); ++k)
        g.DrawLine(Trunc(float(samples[k - 1].first)), Trunc(float(samples[k - 1].second)), Trunc(float(samples[k].first)),
                   Trunc(float(samples[k].second)));
}

void SplineCurve::Draw(Korvo::Graphics& g, bool selected, int selectedIndex) const
{
    for (int i = 0; i < PointCount(); ++i) {
        effects::SetHandleColour(g, selected && i == selectedIndex);
        DrawPoint(g, i, 8);
    }
    // Set after the handles, which change the drawing colour for each point.
    effects::SetLineColour(g, selected);
    if (SegmentCount() > 0) {
        for (int s = 0; s < SegmentCount(); ++s)
            DrawSegment(g, s);
    } else {
        for (int i = 1; i < PointCount(); ++i)
            g.DrawLine(points[static_cast<size_t>(i) - 1].mX, points[static_cast<size_t>(i) - 1].mY,
                       points[static_cast<size_t>(i)].mX, points[static_cast<size_t>(i)].mY);
    }
}
