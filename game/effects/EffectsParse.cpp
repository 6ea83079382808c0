#include "game/effects/EffectsParse.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace effects {

bool ScanInt(const char*& p, int& out)
{
    const char* s = p;
    while (*s != '\0' && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*s))) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*s - '0');
        ++s;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    out = static_cast<int>(value);
    p = s;
    return true;
}

float ParseFloat(const std::string& text, float def)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin || !std::isfinite(value))
        return def;
    return value;
}

float ClampFinite(float value, float limit)
{
    if (std::isnan(value))
        return 0.0f;
    if (value > limit)
        return limit;
    if (value < -limit)
        return -limit;
    return value;
}

} // namespace effects
