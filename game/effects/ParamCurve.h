// The curves that shape an emitter over its life and each particle over
// its own: piecewise-linear functions of a fraction t (0 to 1), given as
// key points "t,value;t,value;..." in an emitter section.
//
// The spans are measured from the curve's start, so the first point counts
// as t = 0 whatever its t. At or beyond the last point a curve gives its
// first value again: a curve whose last point lies before t = 1 jumps back
// to its start there (scene files may rely on this; datalint warns about it
// in ours).
#pragma once

#include "graphics/Color.h"

#include <string>
#include <utility>
#include <vector>

class ParamCurve {
public:
    // A curve keeps at most this many points; a text with more gives the
    // first ones.
    static constexpr int kMaxPoints = 256;

    // Appends a point (after emptying the curve when asked).
    void AddPoint(float t, float value, bool clearFirst);
    // The points of the text replace the curve's.
    void Parse(const std::string& text);
    // t above 1 is taken as 1. No point: 0; one point: its value.
    float Evaluate(float t) const;

    int PointCount() const { return static_cast<int>(points.size()); }
    // Whether the last point lies before t = 1, so the curve falls back to
    // its first value for the rest (see above). Curves of fewer than two
    // points are constant and never do.
    bool EndsEarly() const;

    std::vector<std::pair<float, float>> points; // (t, value) in the order given
    std::vector<float> spanT;                    // t[i + 1] - t[i]
    std::vector<float> spanValue;                // value[i + 1] - value[i]

private:
    void RebuildSpans();
};

// A colour curve: key points "t,colour;..." with the colour a packed
// 0xAARRGGBB number (decimal or 0x hexadecimal). Red, green and blue are
// interpolated; the alpha is that of the segment's first point.
class ColorCurve {
public:
    static constexpr int kMaxPoints = ParamCurve::kMaxPoints;

    void Parse(const std::string& text);
    // No point: opaque black; one point: its colour; at or beyond the last
    // point: the first colour.
    Korvo::Color Evaluate(float t) const;
    int PointCount() const { return static_cast<int>(points.size()); }
    bool EndsEarly() const;

    std::vector<std::pair<float, Korvo::Color>> points;
    std::vector<float> spanT;

private:
    void RebuildSpans();
};
