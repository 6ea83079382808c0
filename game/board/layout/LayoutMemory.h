// The layout of the memory mini-game: for now it plays by the usual rules.
#pragma once

#include "game/board/layout/Layout.h"

class LayoutMemory_t : public Layout_t {
public:
    LayoutMemory_t() = default;
};
