// Motion lines of the effect scenes: a path that gives the point at a
// fraction t of the way, run at a speed (laps per unit of t). A scene's
// "Line" section picks the kind by "Type" and gives its "Points" text:
//
//   0 SplineLine  "speed;closed;x,y,x,y,..."   a spline through the points
//   1 OvalLine    "speed,cx,cy,width,height"   an ellipse (a closed spline
//                                              through its four extremes)
//   2 RectLine    "speed,cx,cy,width,height"   a rectangle's outline, from
//                                              its top-left corner clockwise
//   3 PolyLine    "speed;closed;x,y,x,y,..."   straight segments (closed by
//                                              default)
//
// Values missing from a text keep their defaults (oval and rectangle: centre
// 400, 300, size 200 x 150). The game only parses lines and asks for
// positions; the rest (adding, moving and hit-testing points, drawing with
// handles, writing the text back) serves a line editor.
#pragma once

#include "game/effects/SplineCurve.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class Graphics;
}

class EffectLine {
public:
    enum Type { kSpline = 0, kOval = 1, kRect = 2, kPoly = 3 };

    virtual ~EffectLine() = default;
    virtual int GetType() const = 0;
    // Reads the "Points" text.
    virtual void Parse(const std::string& text) = 0;
    // The "Points" text of the line as it stands.
    virtual std::string Serialize() const = 0;
    // Sets x, y to the point at t and lastT to t; the polyline adds
    // startOffset to the distance when useOffset is set.
    virtual void PositionAt(float t, bool useOffset) = 0;
    virtual void AddPoint(int px, int py);
    virtual int PointCount() const = 0;
    virtual void ClearPoints();
    virtual void RemovePoint(int index);
    // The handle under (px, py), -1 when none.
    virtual int HitTest(int px, int py) = 0;
    virtual void SetPoint(int index, int px, int py) = 0;
    virtual void Draw(Korvo::Graphics& g, bool selected, int selectedIndex) = 0;

    int x = -1;
    int y = -1;
    float speed = 1.0f;
    float lastT = -1.0f;
    float startOffset = 0.0f;

protected:
    // The distance along a closed run of the given length at t: length x
    // speed x t (plus an offset), wrapped into [0, length); 0 for an empty
    // run.
    float WrappedDistance(float total, float t, float offset) const;
};

// The line of a "Type"; null for any other type.
std::unique_ptr<EffectLine> MakeEffectLine(int type);

class SplineLine : public EffectLine {
public:
    int GetType() const override { return kSpline; }
    void Parse(const std::string& text) override;
    std::string Serialize() const override;
    void PositionAt(float t, bool useOffset) override;
    void AddPoint(int px, int py) override { curve.AddPoint(px, py); }
    int PointCount() const override { return curve.PointCount(); }
    void ClearPoints() override { curve.ClearPoints(); }
    void RemovePoint(int index) override { curve.RemovePoint(index); }
    int HitTest(int px, int py) override { return curve.HitTest(px, py); }
    void SetPoint(int index, int px, int py) override { curve.SetPoint(index, px, py); }
    void Draw(Korvo::Graphics& g, bool selected, int selectedIndex) override
    {
        curve.Draw(g, selected, selectedIndex);
    }

    std::string name = "Line1";
    SplineCurve curve;
};

// The kinds given by a centre and a size ("speed,cx,cy,width,height"),
// edited by dragging: one handle sets the width, one the height, two move the
// centre by the drag from the anchor a hit test left.
class BoxLine : public EffectLine {
public:
    void Parse(const std::string& text) override;
    std::string Serialize() const override;
    int PointCount() const override { return 4; }
    // The shape from the centre and size.
    virtual void Rebuild() = 0;

    int centreX = 400, centreY = 300, width = 200, height = 150;
    Korvo::Point anchor{0, 0};

protected:
    // The editor's rule for SetPoint, by handle: widthHandle sets the width
    // (twice the distance from the centre), heightHandle the height, the two
    // drag handles move the centre by the drag; other handles change nothing.
    void Edit(int index, int px, int py, int widthHandle, int heightHandle, int dragA, int dragB);
};

class OvalLine : public BoxLine {
public:
    OvalLine();
    int GetType() const override { return kOval; }
    void PositionAt(float t, bool useOffset) override;
    void ClearPoints() override { curve.ClearPoints(); }
    // A control point of the curve; it becomes the drag anchor.
    int HitTest(int px, int py) override;
    // 0: the width from the left point, 1: the height from the top point,
    // 2 and 3: the centre moves by the drag.
    void SetPoint(int index, int px, int py) override { Edit(index, px, py, 0, 1, 2, 3); }
    void Draw(Korvo::Graphics& g, bool selected, int selectedIndex) override
    {
        curve.Draw(g, selected, selectedIndex);
    }
    void Rebuild() override;

    SplineCurve curve;
};

class RectLine : public BoxLine {
public:
    RectLine();
    int GetType() const override { return kRect; }
    void PositionAt(float t, bool useOffset) override;
    // The side middle (handle 1, 3, 5 or 7) within reach; it becomes the
    // drag anchor.
    int HitTest(int px, int py) override;
    // Handle 1: the height, 7: the width, 3 and 5: the centre moves by the
    // drag.
    void SetPoint(int index, int px, int py) override { Edit(index, px, py, 7, 1, 3, 5); }
    void Draw(Korvo::Graphics& g, bool selected, int selectedIndex) override;
    void Rebuild() override;

    // Clockwise from the top-left corner: corners at even indices, side
    // middles at odd ones.
    Korvo::Point handles[8];
    int sides[4] = {};
    int perimeter = 0;
};

class PolyLine : public EffectLine {
public:
    static constexpr int kMaxPoints = SplineCurve::kMaxPoints;
    // SetPoint's index that slides the line's start instead of a point.
    static constexpr int kSlideStart = -2;

    int GetType() const override { return kPoly; }
    void Parse(const std::string& text) override;
    std::string Serialize() const override;
    void PositionAt(float t, bool useOffset) override;
    void AddPoint(int px, int py) override;
    int PointCount() const override { return static_cast<int>(points.size()); }
    void ClearPoints() override;
    void RemovePoint(int index) override;
    // kSlideStart when (px, py) is near the line's start, else the nearest
    // control point within reach, -1 when none.
    int HitTest(int px, int py) override;
    void SetPoint(int index, int px, int py) override;
    void Draw(Korvo::Graphics& g, bool selected, int selectedIndex) override;
    void RebuildLengths();

    std::vector<Korvo::Point> points;
    std::vector<float> lengths;
    float total = 0.0f;
    bool closed = true;
    Korvo::Point projected{-1, -1};

private:
    int SegmentCount() const { return static_cast<int>(lengths.size()); }
};
