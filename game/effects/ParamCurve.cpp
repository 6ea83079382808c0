#include "game/effects/ParamCurve.h"

#include "core/NumberReader.h"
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

// A finite number, in any form strtof reads; false for anything else (the
// callers clamp it).
bool ReadValue(numbers::NumberScanner& in, float& out) { return in.ReadFloat(out) == numbers::NumberStatus::Ok; }

// "%f,%f": both numbers, or false.
bool ReadPair(const std::string& item, float& t, float& value)
{
    numbers::NumberScanner in(item);
    return ReadValue(in, t) && in.SkipChar(',') && ReadValue(in, value);
}

// A time, then ',' and a colour read by StringToInt (decimal or "0x" hex).
bool ReadColourPoint(const std::string& item, float& t, uint32_t& packed)
{
    numbers::NumberScanner in(item);
    if (!ReadValue(in, t) || !in.SkipChar(','))
        return false;
    int value = 0;
    if (!Korvo::StringToInt(Korvo::Trim(item.substr(in.Position())), value))
        return false;
    packed = static_cast<uint32_t>(value);
    return true;
}

// -----------------------------------------------------------------------------------------------------

// Where t falls on a curve of points (t, value): true with the segment i
// and the fraction f of it to interpolate over, or false with the answer
// itself: none without points, the first value with one point or at or
// beyond the last (the spans are measured from the start), and a segment's
// own value when it spans no time.
template <class Value>
bool Locate(const std::vector<std::pair<float, Value>>& points, const std::vector<float>& spanT, float t,
            const Value& none, size_t& i, float& f, Value& answer)
{
    if (points.empty()) {
        answer = none;
        return false;
    }
    answer = points.front().second;
    float x = t;
    for (i = 0; i < spanT.size(); ++i) {
        x -= spanT[i];
        if (x < 0.0f)
            break;
    }
    if (i == spanT.size())
        return false;
    if (spanT[i] == 0.0f) {
        answer = points[i].second;
        return false;
    }
    f = (x + spanT[i]) / spanT[i];
    return true;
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
    size_t i = 0;
    float f = 0.0f, answer = 0.0f;
    if (!Locate(points, spanT, std::min(t, 1.0f), 0.0f, i, f, answer))
        return answer;
    return points[i].second + f * spanValue[i];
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
    size_t i = 0;
    float f = 0.0f;
    Korvo::Color answer;
    if (!Locate(points, spanT, t, Korvo::Color(0, 0, 0, 255), i, f, answer))
        return answer;
    const Korvo::Color& from = points[i].second;
    const Korvo::Color& to = points[i + 1].second;
    // from + truncate(f x (to - from)), kept a colour component.
    auto mix = [f](int a, int b) {
        const float step = effects::ClampFinite(f * static_cast<float>(b - a), 1024.0f);
        return std::clamp(a + static_cast<int>(step), 0, 255);
    };
    return Korvo::Color(mix(from.mRed, to.mRed), mix(from.mGreen, to.mGreen), mix(from.mBlue, to.mBlue), from.mAlpha);
}

bool ColorCurve::EndsEarly() const { return LastBeforeOne(points); }
