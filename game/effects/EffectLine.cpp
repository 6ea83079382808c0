/*
 * Turns "Points" texts into paths and answers where a path is at t. Parse reads the text into the
 * line's fields and then rebuilds what is derived from them: the spline curve, the rectangle's
 * handles and sides, or the polyline's segment lengths. PositionAt wraps t into a distance with
 * WrappedDistance and finds the point at that distance. Code that changes points or sizes directly
 * has to run the same rebuild, or positions follow the old shape. For the box kinds an edit is a
 * HitTest, which leaves the drag anchor, followed by SetPoint calls.
 */
#include "game/effects/EffectLine.h"

#include "core/NumberReader.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kSpeedLimit = 1.0e6f;
// Centres and sizes beyond this are clamped, so every half, sum and
// perimeter stays inside the int range.
constexpr int kCoordLimit = 1 << 24;

int ClampCoord(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// --- The "Points" texts: the one place where they are read ------------------------------------------

// The speed that leads both texts: a finite number, clamped to the limit;
// false (speed unchanged) for anything else, which ends the reading.
bool ReadSpeed(numbers::NumberScanner& in, float& speed)
{
    float s = 0.0f;
    if (in.ReadFloat(s) != numbers::NumberStatus::Ok)
        return false;
    speed = std::clamp(s, -kSpeedLimit, kSpeedLimit);
    return true;
}

bool ReadCoord(numbers::NumberScanner& in, int& v)
{
    // Any status but NoNumber counts as read here, while ReadSpeed insists on Ok.
    return in.ReadInt(v, -kCoordLimit, kCoordLimit) != numbers::NumberStatus::NoNumber;
}

// "speed;closed;x,y,x,y,..." (scanf's "%f;%d;" then "%d,%d," per point).
// Reading stops at the first value that is not there; what was read stays.
void ReadPointList(const std::string& text, float& speed, bool& closed, std::vector<Korvo::Point>& points,
                   int maxPoints)
{
    // The points are cleared before anything is read, so a text without a readable speed leaves an
    // empty list, while speed and closed keep their values.
    points.clear();
    numbers::NumberScanner in(text);
    int c = 0;
    if (!ReadSpeed(in, speed))
        return;
    if (!in.SkipChar(';') || in.ReadInt(c) == numbers::NumberStatus::NoNumber)
        return;
    closed = c != 0;
    if (!in.SkipChar(';'))
        return;
    int px = 0, py = 0;
    // A point is added only when both its numbers are there: "1;0;10,20,30" gives speed 1, an open
    // line and the single point (10, 20), and the lone 30 is dropped.
    while (static_cast<int>(points.size()) < maxPoints && ReadCoord(in, px) && in.SkipChar(',') &&
           ReadCoord(in, py)) {
        points.emplace_back(px, py);
        if (!in.SkipChar(','))
            break;
    }
}

// "speed,cx,cy,width,height" (scanf's "%f,%d,%d,%d,%d").
void ReadBox(const std::string& text, float& speed, int& cx, int& cy, int& w, int& h)
{
    numbers::NumberScanner in(text);
    if (!ReadSpeed(in, speed))
        return;
    // The fields are filled in text order and the rest stay as they were: "2,100,50" sets the
    // speed and the centre but keeps width and height.
    for (int* field : {&cx, &cy, &w, &h})
        if (!in.SkipChar(',') || !ReadCoord(in, *field))
            return;
}

std::string WritePointList(float speed, bool closed, const std::vector<Korvo::Point>& points)
{
    char head[64];
    // %f writes six decimals, so a finer speed is rounded in the text. The comma written after the
    // last point does no harm on reading, as ReadPointList stops at the missing next number.
    std::snprintf(head, sizeof head, "%f;%d;", static_cast<double>(speed), closed ? 1 : 0);
    std::string text = head;
    for (const Korvo::Point& p : points)
        text += std::to_string(p.mX) + "," + std::to_string(p.mY) + ",";
    return text;
}

std::string WriteBox(float speed, int cx, int cy, int w, int h)
{
    char text[128];
    std::snprintf(text, sizeof text, "%f,%d,%d,%d,%d", static_cast<double>(speed), cx, cy, w, h);
    return text;
}

// -----------------------------------------------------------------------------------------------------

int Trunc(float v)
{
    // Converting NaN or a float outside the int range to int is undefined, so NaN becomes 0 and
    // the rest is clamped to 2.0e9, just inside the range.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}

double Distance(int ax, int ay, int bx, int by) { return std::hypot(double(bx) - ax, double(by) - ay); }

// The point at distance d along the straight run from a toward b.
Korvo::Point Along(const Korvo::Point& a, const Korvo::Point& b, float d)
{
    const float dx = static_cast<float>(b.mX - a.mX), dy = static_cast<float>(b.mY - a.mY);
    // From (0, 0) toward (30, 40) the length is 50, so d = 25 gives (15, 20). Coinciding points
    // have no direction and would divide by zero. A d beyond the length is not cut off; callers
    // keep it within the run.
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f)
        return a;
    return Korvo::Point(Trunc(static_cast<float>(a.mX) + d * dx / len), Trunc(static_cast<float>(a.mY) + d * dy / len));
}

void DrawHandle(Korvo::Graphics& g, const Korvo::Point& p, bool isSelected)
{
    effects::SetHandleColour(g, isSelected);
    g.FillRect(p.mX - 4, p.mY - 4, 8, 8);
}

} // namespace

// --- EffectLine ---------------------------------------------------------------------------------------

void EffectLine::AddPoint(int, int) {}
// Kinds that do not override these three ignore the calls: RectLine inherits them all, OvalLine
// overrides only ClearPoints.
void EffectLine::ClearPoints() {}
void EffectLine::RemovePoint(int) {}

float EffectLine::WrappedDistance(float total, float t, float offset) const
{
    // Written as a negation so that a NaN length is caught as well as zero and negative ones.
    if (!(total > 0.0f))
        return 0.0f;
    // A run of 400 at speed 1 and t = 2.25 gives 900, wrapped to 100. At t = -0.25 fmod returns
    // -100, and adding the length makes it 300.
    float d = std::fmod(total * speed * t + offset, total);
    if (!std::isfinite(d))
        return 0.0f;
    if (d < 0.0f)
        d += total;
    // Adding the length to a tiny negative value can round to the length itself; returning 0 then
    // keeps the result below it.
    return d < total ? d : 0.0f;
}

std::unique_ptr<EffectLine> MakeEffectLine(int type)
{
    switch (type) {
    case EffectLine::kSpline:
        return std::make_unique<SplineLine>();
    case EffectLine::kOval:
        return std::make_unique<OvalLine>();
    case EffectLine::kRect:
        return std::make_unique<RectLine>();
    case EffectLine::kPoly:
        return std::make_unique<PolyLine>();
    default:
        return nullptr;
    }
}

// --- SplineLine -----------------------------------------------------------------------------------------

void SplineLine::Parse(const std::string& text)
{
    // Starts from the curve's present flag, so a text that breaks off before it leaves the curve
    // open or closed as it was.
    bool closed = curve.IsClosed();
    std::vector<Korvo::Point> read;
    ReadPointList(text, speed, closed, read, SplineCurve::kMaxPoints);
    curve.ClearPoints();
    curve.closed = closed;
    for (const Korvo::Point& p : read) {
        // The three lists are filled in step, so an index names the same point in each, and one
        // Rebuild follows when they are complete.
        curve.points.push_back(p);
        curve.xs.push_back(static_cast<float>(p.mX));
        curve.ys.push_back(static_cast<float>(p.mY));
    }
    curve.Rebuild();
}

std::string SplineLine::Serialize() const { return WritePointList(speed, curve.IsClosed(), curve.points); }

void SplineLine::PositionAt(float t, bool)
{
    lastT = t;
    const Korvo::Point p = curve.PointAtDistance(WrappedDistance(curve.GetLength(), t, 0.0f));
    x = p.mX;
    y = p.mY;
}

// --- BoxLine --------------------------------------------------------------------------------------------

void BoxLine::Parse(const std::string& text)
{
    ReadBox(text, speed, centreX, centreY, width, height);
    Rebuild();
}

std::string BoxLine::Serialize() const { return WriteBox(speed, centreX, centreY, width, height); }

void BoxLine::Edit(int index, int px, int py, int widthHandle, int heightHandle, int dragA, int dragB)
{
    if (index == widthHandle) {
        // The handle sits half a width from the centre, so with the centre at 400 a drag to 520,
        // or to 280, gives a width of 240. Clamping both values first keeps the doubled difference
        // inside the int range.
        width = ClampCoord(2 * std::abs(ClampCoord(centreX) - ClampCoord(px)));
    } else if (index == heightHandle) {
        height = ClampCoord(2 * std::abs(ClampCoord(centreY) - ClampCoord(py)));
    } else if (index == dragA || index == dragB) {
        centreX = ClampCoord(centreX + ClampCoord(px) - anchor.mX);
        centreY = ClampCoord(centreY + ClampCoord(py) - anchor.mY);
        // The anchor follows the pointer, so the next call adds only the new movement: from an
        // anchor at 300, drags to 310 and then 315 move the centre by 10 and by 5.
        anchor = Korvo::Point(px, py);
    } else {
        return;
    }
    Rebuild();
}

// --- OvalLine -------------------------------------------------------------------------------------------

OvalLine::OvalLine()
{
    curve.closed = true;
    // A virtual call made in a constructor reaches this class's own version, so a line that was
    // never parsed already has its default shape.
    Rebuild();
}

void OvalLine::Rebuild()
{
    curve.ClearPoints();
    const int hw = width / 2, hh = height / 2;
    // The order left, top, right, bottom fixes the handle numbers 0 to 3 that SetPoint relies on.
    // The defaults give (300, 300), (400, 225), (500, 300) and (400, 375).
    for (const Korvo::Point& p : {Korvo::Point(centreX - hw, centreY), Korvo::Point(centreX, centreY - hh),
                                  Korvo::Point(centreX + hw, centreY), Korvo::Point(centreX, centreY + hh)}) {
        curve.points.push_back(p);
        curve.xs.push_back(static_cast<float>(p.mX));
        curve.ys.push_back(static_cast<float>(p.mY));
    }
    curve.Rebuild();
}

void OvalLine::PositionAt(float t, bool)
{
    lastT = t;
    const Korvo::Point p = curve.PointAtDistance(WrappedDistance(curve.GetLength(), t, 0.0f));
    x = p.mX;
    y = p.mY;
}

int OvalLine::HitTest(int px, int py)
{
    const int index = curve.HitTest(px, py);
    // A miss leaves the old anchor. On a hit the anchor is the control point itself, not the place
    // clicked.
    if (index >= 0)
        anchor = curve.GetPoint(index);
    return index;
}

// --- RectLine -------------------------------------------------------------------------------------------

RectLine::RectLine() { Rebuild(); }

void RectLine::Rebuild()
{
    const int left = centreX - width / 2, right = centreX + width / 2;
    const int top = centreY - height / 2, bottom = centreY + height / 2;
    // PositionAt takes the corner that starts side k from handle 2k, and HitTest takes the side
    // middles from the odd handles, so this order must stay.
    handles[0] = Korvo::Point(left, top);
    handles[1] = Korvo::Point(centreX, top);
    handles[2] = Korvo::Point(right, top);
    handles[3] = Korvo::Point(right, centreY);
    handles[4] = Korvo::Point(right, bottom);
    handles[5] = Korvo::Point(centreX, bottom);
    handles[6] = Korvo::Point(left, bottom);
    handles[7] = Korvo::Point(left, centreY);
    sides[0] = sides[2] = width;
    sides[1] = sides[3] = height;
    perimeter = 2 * (width + height);
}

void RectLine::PositionAt(float t, bool)
{
    lastT = t;
    float d = WrappedDistance(static_cast<float>(perimeter), t, 0.0f);
    for (int side = 0; side < 4; ++side) {
        const float length = static_cast<float>(std::abs(sides[side]));
        // Walks the sides, taking off each length passed. The default 200 x 150 at speed 1 and t =
        // 0.5 gives 350 of 700: the top takes 200, the right side 150, and the remaining 0 is the
        // bottom right corner (500, 375). The last side accepts whatever rounding leaves over, so
        // a position is set in any case.
        if (d < length || side == 3) {
            const Korvo::Point p = Along(handles[side * 2], handles[(side * 2 + 2) % 8], d);
            x = p.mX;
            y = p.mY;
            return;
        }
        d -= length;
    }
}

int RectLine::HitTest(int px, int py)
{
    // The side middles are the odd handles: the k-th of them is handle 2k + 1.
    const int k = effects::NearestWithin(
        0, 4,
        [this](int i) { return std::pair<double, double>(handles[2 * i + 1].mX, handles[2 * i + 1].mY); }, px,
        py);
    if (k < 0)
        return -1;
    anchor = handles[2 * k + 1];
    return 2 * k + 1;
}

void RectLine::Draw(Korvo::Graphics& g, bool selected, int selectedIndex)
{
    effects::SetLineColour(g, selected);
    g.DrawRect(handles[0].mX, handles[0].mY, width, height);
    // Only the side middles get a handle, since HitTest finds no corners.
    for (int handle = 1; handle < 8; handle += 2)
        DrawHandle(g, handles[handle], selected && handle == selectedIndex);
}

// --- PolyLine -------------------------------------------------------------------------------------------

void PolyLine::RebuildLengths()
{
    lengths.clear();
    total = 0.0f;
    const int n = PointCount();
    // A closed line of three or more points has one more segment, back to the first point; two
    // points have a single segment even when closed. With no points the count is -1 and the loop
    // does not run.
    const int segments = closed && n >= 3 ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const Korvo::Point& a = points[static_cast<size_t>(i)];
        const Korvo::Point& b = points[static_cast<size_t>((i + 1) % n)];
        // Entry i belongs to the segment that starts at point i, and SegmentCount is the size of
        // this list, so each change to points or closed needs a new call.
        lengths.push_back(static_cast<float>(Distance(a.mX, a.mY, b.mX, b.mY)));
        total += lengths.back();
    }
}

void PolyLine::Parse(const std::string& text)
{
    ReadPointList(text, speed, closed, points, kMaxPoints);
    RebuildLengths();
}

std::string PolyLine::Serialize() const { return WritePointList(speed, closed, points); }

void PolyLine::PositionAt(float t, bool useOffset)
{
    lastT = t;
    // Without points x and y keep their last values, though lastT has already changed.
    if (points.empty())
        return;
    float d = WrappedDistance(total, t, useOffset ? startOffset : 0.0f);
    const int n = PointCount();
    for (int i = 0; i < SegmentCount(); ++i) {
        const float length = lengths[static_cast<size_t>(i)];
        // For the open line (0, 0), (100, 0), (100, 50) at speed 1, t = 0.75 gives 112.5 of 150:
        // 12.5 into the second segment, truncated to (100, 12). The last segment also takes any
        // rounding rest.
        if (d < length || i + 1 == SegmentCount()) {
            const Korvo::Point p = Along(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % n)], d);
            x = p.mX;
            y = p.mY;
            return;
        }
        d -= length;
    }
    // Reached only with a single point, which has no segment to walk.
    x = points.front().mX;
    y = points.front().mY;
}

void PolyLine::AddPoint(int px, int py)
{
    if (PointCount() >= kMaxPoints)
        return;
    points.emplace_back(ClampCoord(px), ClampCoord(py));
    RebuildLengths();
}

void PolyLine::ClearPoints()
{
    points.clear();
    RebuildLengths();
}

void PolyLine::RemovePoint(int index)
{
    if (index < 0 || index >= PointCount())
        return;
    points.erase(points.begin() + index);
    RebuildLengths();
}

int PolyLine::HitTest(int px, int py)
{
    PositionAt(startOffset, false);
    if (Distance(x, y, px, py) <= SplineCurve::kHitRadius)
        return kSlideStart;
    return effects::NearestPointWithin(points, px, py);
}

void PolyLine::SetPoint(int index, int px, int py)
{
    if (index >= 0 && index < PointCount()) {
        points[static_cast<size_t>(index)] = Korvo::Point(ClampCoord(px), ClampCoord(py));
        RebuildLengths();
        return;
    }
    if (index != kSlideStart || PointCount() < 2)
        return;
    // The two control points nearest to (px, py): the start slides along the
    // segment between them.
    auto distanceTo = [&](int i) {
        return Distance(points[static_cast<size_t>(i)].mX, points[static_cast<size_t>(i)].mY, px, py);
    };
    int first = 0;
    for (int i = 1; i < PointCount(); ++i)
        if (distanceTo(i) < distanceTo(first))
            first = i;
    // Any index but first will do as the starting guess; the loop then skips first, so the two
    // always differ.
    int second = first == 0 ? 1 : 0;
    for (int i = 0; i < PointCount(); ++i)
        if (i != first && distanceTo(i) < distanceTo(second))
            second = i;
    if (second < first)
        std::swap(first, second);
    const Korvo::Point& a = points[static_cast<size_t>(first)];
    const Korvo::Point& b = points[static_cast<size_t>(second)];
    const double along = SplineCurve::ProjectParam(a.mX, a.mY, b.mX, b.mY, px, py);
    projected = Korvo::Point(Trunc(static_cast<float>(a.mX + along * (b.mX - a.mX))),
                             Trunc(static_cast<float>(a.mY + along * (b.mY - a.mY))));
    float offset = 0.0f;
    for (int i = 0; i < first && i < SegmentCount(); ++i)
        offset += lengths[static_cast<size_t>(i)];
    // The start is kept as a distance along the line. With (0, 0), (100, 0), (100, 50) and the
    // pointer at (104, 20), the nearest points are 1 and 2, the projection is (100, 20), and the
    // offset is 100 + 20 = 120.
    startOffset = offset + static_cast<float>(Distance(a.mX, a.mY, projected.mX, projected.mY));
}

void PolyLine::Draw(Korvo::Graphics& g, bool selected, int selectedIndex)
{
    effects::SetLineColour(g, selected);
    const int n = PointCount();
    // Going by the segment count draws the closing edge exactly when PositionAt also runs along
    // it; the handles come afterwards so that they lie on top of the lines.
    for (int i = 0; i < SegmentCount(); ++i) {
        const Korvo::Point& a = points[static_cast<size_t>(i)];
        const Korvo::Point& b = points[static_cast<size_t>((i + 1) % n)];
        g.DrawLine(a.mX, a.mY, b.mX, b.mY);
    }
    for (int i = 0; i < n; ++i)
        DrawHandle(g, points[static_cast<size_t>(i)], selected && i == selectedIndex);
}
