// The jewel game's board as "data/jewels.xml" describes it: jewels (the
// half-transparent frames) with the places on them, and the stones that go
// into those places, each stone with the places it may take.
//
//   <Jewel X=".." Y=".." Image=".." Removable="..">
//     <Place X=".." Y=".."/>              a place on the jewel
//     <Stone X=".." Y=".." Image="..">
//       <Place X=".." Y=".."/>            a place this stone may take
//     </Stone>
//   </Jewel>
//
// X and Y are the top-left corner of a picture, or of a stone's box when it
// sits on a place. A jewel without a Removable value can be dragged. Other
// elements (a root around the jewels, say) are only containers.
//
// The file is data from outside: one that is malformed, too big, names a
// picture outside the game's folder, or holds a stone that can never be
// placed, is refused as a whole with a message that says where and what.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct JewelsXmlPlace {
    int x = 0;
    int y = 0;
};

struct JewelsXmlStone {
    int x = 0;
    int y = 0;
    std::string image;
    // The places of its jewel this stone may take.
    std::vector<JewelsXmlPlace> places;
};

struct JewelsXmlJewel {
    int x = 0;
    int y = 0;
    std::string image;
    bool movable = true;
    std::vector<JewelsXmlPlace> places;
    // In file order.
    std::vector<JewelsXmlStone> stones;
};

struct JewelsXmlBoard {
    // In file order; the last one is the one the completion centres on.
    std::vector<JewelsXmlJewel> jewels;

    std::size_t StoneCount() const;
};

class JewelsXml {
public:
    // Bounds that keep a broken or hostile file small in memory and time.
    static constexpr long kMaxFileBytes = 1L << 20;
    static constexpr std::size_t kMaxJewels = 64;
    static constexpr std::size_t kMaxStones = 512;
    static constexpr std::size_t kMaxPlacesEach = 64;
    static constexpr std::size_t kMaxImageName = 200;
    // Coordinates are clamped into this range, so sums of them never overflow.
    static constexpr int kMaxCoordinate = 100000;

    // Reads the file through the pack-aware file functions. False with an
    // empty board and a message "<file>:<line>: <what>" (line 0 for the
    // file as a whole) when it cannot be had or is refused.
    static bool Read(const std::string& fileName, JewelsXmlBoard& board, std::string& error);
};
