// The pictures of the jewel placing game ("images/minigames/tree/", named by
// "data/jewels.xml"): the garden's amulet as a golden frame with its
// sockets, the small clasp it hangs from, the stones that go into them, and
// the whole amulet with the golden strokes behind it that the completion
// shows.
#pragma once

#include "tools/datagen/Art.h"

#include <vector>

namespace datagen {

// Sizes the board file's places are laid out for.
constexpr int kAmuletSize = 360;
constexpr int kClaspWidth = 150;
constexpr int kClaspHeight = 110;
constexpr int kHeartStone = 84;
constexpr int kJadeStone = 56;
constexpr int kPearlStone = 48;
constexpr int kAmberStone = 44;

std::vector<ImageSpec> JewelGameImages();

} // namespace datagen
