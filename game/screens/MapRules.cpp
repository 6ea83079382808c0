#include "game/screens/MapRules.h"

namespace maprules {

float CentredScroll(float d)
{
    if (!(d >= 0.4f)) // also a place left of the map, or not a number
        return 0.0f;
    if (d <= 0.66f)
        return d - 0.01f;
    if (d < 1.0f)
        return 1.0f;
    return 0.0f;
}

bool PortraitVisible(int portrait, int stageIndex, int levelPosition, int persAppear)
{
    const auto p = static_cast<unsigned>(portrait);
    const auto stage = static_cast<unsigned>(stageIndex);
    if (p < stage)
        return true;
    return p == stage && static_cast<unsigned>(levelPosition) >= static_cast<unsigned>(persAppear);
}

} // namespace maprules
