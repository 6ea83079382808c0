// A small jewel board for the jewel game's tests, built in memory: one
// jewel 100 x 100 at (200, 200) with three places, and three stones
// 20 x 20 in a row at the top, each a solid square unless a test cuts a
// hole in it. Stone 1 may take place 1, stone 2 places 1 and 2, stone 3
// place 3. Before LayOut the file's numbers stand; after it the centres.
#pragma once

#include "game/minigames/jewels/JewelsXml.h"
#include "game/minigames/jewels/TreeBoard.h"
#include "graphics/MemoryImage.h"

#include <memory>
#include <string>
#include <vector>

namespace jewelstest {

inline JewelsXmlBoard SmallBoard(bool movableJewel = false)
{
    JewelsXmlBoard board;
    JewelsXmlJewel jewel;
    jewel.x = 200;
    jewel.y = 200;
    jewel.image = "frame";
    jewel.movable = movableJewel;
    jewel.places = {{210, 210}, {260, 210}, {210, 260}};
    jewel.stones.push_back({0, 0, "ruby", {{210, 210}}});
    jewel.stones.push_back({40, 0, "jade", {{210, 210}, {260, 210}}});
    jewel.stones.push_back({80, 0, "pearl", {{210, 260}}});
    board.jewels.push_back(jewel);
    return board;
}

class Recorder : public TreeGameListener {
public:
    void OnPartSelected() override { events.push_back("selected"); }
    void OnPartPlaced() override { events.push_back("placed"); }
    void OnPartReturned() override { events.push_back("returned"); }
    void OnTreeCompleted() override { events.push_back("completed"); }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> events;
};

// The board of a description with solid pictures (jewels 100 x 100, stones
// 20 x 20) lent to its pieces and laid out.
struct LaidOutBoard {
    explicit LaidOutBoard(const JewelsXmlBoard& description)
    {
        board.Build(description);
        for (TreePiece* piece : board.pieces) {
            const int size = piece->isJewel ? 100 : 20;
            auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
            image->Create(size, size);
            uint32_t* bits = image->GetBits();
            for (int i = 0; i < size * size; ++i)
                bits[i] = 0xFF336699u;
            piece->picture.SetImage(image.get());
            images.push_back(std::move(image));
        }
        board.LayOut();
        board.listener = &recorder;
        for (TreePiece* piece : board.pieces)
            if (!piece->isJewel)
                stones.push_back(piece);
    }
    TreePiece& Stone(int i) { return *stones.at(static_cast<std::size_t>(i)); }
    TreePiece& Jewel() { return *board.jewels.front(); }
    // Press on the piece's centre, drag it by the pointer so its centre
    // lands at (x, y), and release with a single click.
    void Move(TreePiece& piece, int x, int y)
    {
        board.Pick(piece.centreX, piece.centreY);
        board.Drag(x, y);
        board.Drop();
    }

    TreeBoard board;
    Recorder recorder;
    std::vector<std::unique_ptr<Korvo::MemoryImage>> images;
    // The stones in file order, however picking reorders the pieces.
    std::vector<TreePiece*> stones;
};

} // namespace jewelstest
