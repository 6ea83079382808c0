// The jewel game's board file on arbitrary bytes, and the board built from
// whatever it takes: the reader either refuses the file with a message and
// no board, or gives a board within its bounds on which every stone can be
// placed; the board then takes presses, drags and drops at points from the
// input, and Skip's placing completes it.
#include "game/minigames/jewels/JewelsXml.h"
#include "game/minigames/jewels/TreeBoard.h"
#include "graphics/MemoryImage.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class Count : public TreeGameListener {
public:
    void OnPartSelected() override {}
    void OnPartPlaced() override {}
    void OnPartReturned() override {}
    void OnTreeCompleted() override { ++completed; }
    int completed = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static fuzzscratch::Folder folder("jewelboard");
    const std::string path = folder / "jewels.xml";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    JewelsXmlBoard description;
    std::string error;
    const bool read = JewelsXml::Read(path, description, error);
    fuzzscratch::Remove(path);
    if (!read) {
        Check(description.jewels.empty());
        Check(!error.empty());
        return 0;
    }
    Check(error.empty());
    Check(!description.jewels.empty() && description.jewels.size() <= JewelsXml::kMaxJewels);
    Check(description.StoneCount() >= 1 && description.StoneCount() <= JewelsXml::kMaxStones);

    static Korvo::MemoryImage* picture = [] {
        auto* image = new Korvo::MemoryImage(nullptr);
        image->Create(12, 10);
        uint32_t* bits = image->GetBits();
        for (int i = 0; i < 12 * 10; ++i)
            bits[i] = (i % 7 == 0) ? 0x00000000u : 0xFF204060u;
        return image;
    }();
    TreeBoard board;
    board.Build(description);
    for (TreePiece* piece : board.pieces)
        piece->picture.SetImage(picture);
    board.LayOut();
    Count count;
    board.listener = &count;
    // Presses, drags and releases at points taken from the input.
    for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        const int x = static_cast<int>(data[i]) * 4 - 100;
        const int y = static_cast<int>(data[i + 1]) * 4 - 100;
        board.Pick(x, y);
        board.Drag(static_cast<int>(data[i + 2]) * 4, static_cast<int>(data[i + 3]) * 4);
        board.Drop();
        board.Update();
    }
    Check(count.completed <= 1);
    if (!board.complete)
        board.PlaceAll();
    Check(board.complete);
    Check(board.AllPlaced());
    Check(count.completed == 1);
    for (TreePiece* piece : board.pieces)
        piece->picture.SetImage(nullptr);
    return 0;
}
