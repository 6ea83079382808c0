// The top of the planted tree: including what lies below is allowed.
#pragma once

#include "game/base/Base.h"
