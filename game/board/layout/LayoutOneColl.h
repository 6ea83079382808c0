// The layer-by-layer layout (game type 2, "GameOneColl"): for now it plays by
// the usual rules.
#pragma once

#include "game/board/layout/Layout.h"

class LayoutOneColl_t : public Layout_t {
public:
    LayoutOneColl_t() = default;
};
