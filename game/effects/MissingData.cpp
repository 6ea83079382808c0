#include "game/effects/MissingData.h"

#include "platform/system/DebugOutput.h"

namespace effects {

void TellMissing(const std::string& effect, const std::string& what)
{
    platform::OutputDebugText(effect + ": \"" + what + "\" is missing; the effect draws nothing\n");
}

} // namespace effects
