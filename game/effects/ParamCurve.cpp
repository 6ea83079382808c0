#include "game/effects/ParamCurve.h"

#include "core/StringUtil.h"
#include "game/effects/EffectsParse.h"

#include <algorithm>
#include <cstdint>

namespace {

// Times and values beyond this are clamped when read, so that every sum and
// truncation of them stays defined.
constexpr float kValueLimit = 1.0e7f;

// --- The curve texts: the one place where they are read ------------------------------------------------

// The ';'-separated, trimmed, non-empty items of a curve text, at most max.
std::vector<std::string> Items(const std::string& text, int max)
{
    std::vector<std::string> items;
    Korvo::SplitString(text.c_str(), ';', items);
    if (static_cast<int>(items.size()) > max)
        items.resize(static_cast<size_t>(max));
    return items;
}

// "%f,%f": both numbers, or false.
bool ReadPair(const std::string& item, float& t, float& value)
{
    const char* p = item.c_str();
    return effects::ScanFloat(p, t) && effects::ScanChar(p, ',') && effects::ScanFloat(p, value);
}

// A time, then ',' and a colour read by StringToInt (decimal or "0x" hex).
bool ReadColourPoint(const std::string& item, float& t, uint32_t& packed)
{
    const char* p = item.c_str();
    if (!effects::ScanFloat(p, t) || !effects::ScanChar(p, ','))
        return false;
    int value = 0;
    if (!Korvo::StringToInt(Korvo::Trim(p), value))
        return false;
    packed = static_cast<uint32_t>(value);
    return true;
}

// -----------------------------------------------------------------------------------------------------

// The segment at t (spans measured from the start) and the part of its span
// before t; false at or beyond the last point.
bool FindSpan(const std::vector<float>& spanT, float t, size_t& segment, float& into)
{
    float x = t;
    for (size_t i = 0; i < spanT.size(); ++i) {
        x -= spanT[i];
        if (x < 0.0f) {
            segment = i;
            into = x + spanT[i];
            return true;
        }
    }
    return false;
}

template <class Points>
bool LastBeforeOne(const Points& points)
{
    return points.size() >= 2 && points.back().first - points.front().first < 1.0f;
}

} // namespace

void ParamCurve::RebuildSpans()
{
    spanT.clear();
    spanValue.clear();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        spanT.push_back(points[i + 1].first - points[i].first);
        spanValue.push_back(points[i + 1].second - points[i].second);
    }
}

void ParamCurve::AddPoint(float t, float value, bool clearFirst)
{
    if (clearFirst)
        points.clear();
    if (PointCount() < kMaxPoints)
        points.emplace_back(effects::ClampFinite(t, kValueLimit), effects::ClampFinite(value, kValueLimit));
    RebuildSpans();
}

void ParamCurve::Parse(const std::string& text)
{
    points.clear();
    for (const std::string& item : Items(text, kMaxPoints)) {
        float t = 0.0f, value = 0.0f;
        if (ReadPair(item, t, value))
            points.emplace_back(effects::ClampFinite(t, kValueLimit), effects::ClampFinite(value, kValueLimit));
    }
    RebuildSpans();
}

float ParamCurve::Evaluate(float t) const
{
    if (t > 1.0f)
        t = 1.0f;
    if (points.empty())
        return 0.0f;
    if (spanT.empty())
        return points.front().second;
    size_t i = 0;
    float into = 0.0f;
    if (!FindSpan(spanT, t, i, into))
        return points.front().second;
    // A segment of no length is only found for t before the start; it
    // gives its own value.
    if (spanT[i] == 0.0f)
        return points[i].second;
    return points[i].second + into / spanT[i] * spanValue[i];
}

bool ParamCurve::EndsEarly() const { return LastBeforeOne(points); }

void ColorCurve::RebuildSpans()
{
    spanT.clear();
    for (size_t i = 0; i + 1 < points.size(); ++i)
        spanT.push_back(points[i + 1].first - points[i].first);
}

void ColorCurve::Parse(const std::string& text)
{
    points.clear();
    for (const std::string& item : Items(text, kMaxPoints)) {
        float t = 0.0f;
        uint32_t packed = 0;
        if (ReadColourPoint(item, t, packed))
            points.emplace_back(effects::ClampFinite(t, kValueLimit),
                                Korvo::Color(packed & 0xFFFFFFu, static_cast<int>(packed >> 24)));
    }
    RebuildSpans();
}

Korvo::Color ColorCurve::Evaluate(float t) const
{
    if (points.empty())
        return Korvo::Color(0, 0, 0, 255);
    if (spanT.empty())
        return points.front().second;
    size_t i = 0;
    float into = 0.0f;
    if (!FindSpan(spanT, t, i, into))
        return points.front().second;
    const Korvo::Color& from = points[i].second;
    if (spanT[i] == 0.0f)
        return from;
    const Korvo::Color& to = points[i + 1].second;
    const float f = into / spanT[i];
    // from + truncate(f x (to - from)), kept a colour component.
    auto mix = [f](int a, int b) {
        const float step = effects::ClampFinite(f * static_cast<float>(b - a), 1024.0f);
        return std::clamp(a + static_cast<int>(step), 0, 255);
    };
    return Korvo::Color(mix(from.mRed, to.mRed), mix(from.mGreen, to.mGreen), mix(from.mBlue, to.mBlue), from.mAlpha);
}

bool ColorCurve::EndsEarly() const { return LastBeforeOne(points); }
