/*
 * Wraps the shared number scanner so that odd text or values give a defined result.
 */
#include "game/effects/EffectsParse.h"

#include "core/NumberReader.h"

#include <cmath>
#include <cstring>

namespace effects {

bool ScanInt(const char*& p, int& out)
{
    numbers::NumberScanner scanner(std::string_view(p, std::strlen(p)));
    // Only a missing digit fails; an out-of-range number still counts as read and moves p on.
    if (scanner.ReadInt(out) == numbers::NumberStatus::NoNumber)
        return false;
    p += scanner.Position();
    return true;
}

float ParseFloat(const std::string& text, float def)
{
    numbers::NumberScanner scanner(text);
    float value = def;
    // A number beyond the float range (or not finite) is no number here.
    return scanner.ReadFloat(value) == numbers::NumberStatus::Ok ? value : def;
}

float ClampFinite(float value, float limit)
{
    // Tested first because NaN fails both comparisons below and would be returned unchanged.
    if (std::isnan(value))
        return 0.0f;
    if (value > limit)
        return limit;
    if (value < -limit)
        return -limit;
    return value;
}

} // namespace effects
