// The collection-swap layout (game type 1, "GameSwapColl"): for now it plays
// by the usual rules.
#pragma once

#include "game/board/layout/Layout.h"

class LayoutSwapColl_t : public Layout_t {
public:
    LayoutSwapColl_t() = default;
};
