// The fixed data of the great-tree game that its files must match: the UI
// file and the points it has to hold, the animation files, and the three
// kinds of flying things with the trajectory names each looks up. Kept
// header-only so datalint checks the shipped data against the very names the
// game uses.
#pragma once

#include "game/base/ResourceIds.h"

#include <string>

namespace greattree {

inline constexpr const char* kUiFile = "ui/GreatTree.txt";
// Every point the game reads from its UI file.
inline constexpr const char* kUiPoints[] = {"BankaProgOff", "BankaBlue", "BankaYellow",
                                            "BankaBlueSpot", "BankaYellowSpot", "BankaSpotSize"};
inline constexpr const char* kBlinkAnim = "data/greatblink.anim";

// One kind of flying thing: how often a spawn is tried, what it looks like
// and which trajectories it flies.
struct KindInfo {
    int period;             // updates between spawn tries
    const char* animFile;   // the template animation
    int image;              // the picture of the template's sprite and of each one
    int mirroredImage;      // shown when the path starts left of the screen; -1 none
    const char* namePrefix; // trajectory names: prefix + 0 .. trajectoryCount - 1
    int trajectoryCount;
    int mostPerSpawn;
    float speedFactor;      // the length factor is this x the trajectory's length
};

inline constexpr int kPollenKind = 0;
inline constexpr int kKindCount = 3;
inline constexpr KindInfo kKinds[kKindCount] = {
    {100, "data/pollen.anim", IMAGE_POLLEN, -1, "Pollen", 20, 3, 0.05f},
    {200, "data/Insect1.anim", IMAGE_INSECT1, IMAGE_INSECT1FLIP, "Insect1_", 5, 1, 0.1f},
    {200, "data/Insect1.anim", IMAGE_INSECT2, IMAGE_INSECT2FLIP, "Insect1_", 5, 1, 0.1f},
};

inline std::string TrajectoryName(const KindInfo& kind, int index)
{
    return kind.namePrefix + std::to_string(index);
}

} // namespace greattree
