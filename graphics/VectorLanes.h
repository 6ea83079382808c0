// The platform layer's vector lanes, under the framework's own name.
#pragma once

#include "platform/system/VectorLanes.h"

#ifdef KORVO_VECTOR_LANES
namespace Korvo {
namespace Lanes = platform::Lanes;
} // namespace Korvo
#endif
