// What the hidden-object tests share: item pictures made in memory, and a
// room folder written to disk ("data/rooms.txt" with its rooms' item lists)
// under a scratch folder that is the current folder meanwhile.
#pragma once

#include "game/minigames/ISpy/Item.h"
#include "graphics/MemoryImage.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace ispytest {

// A w x h picture, opaque everywhere except where transparent(x, y) says.
template <class Transparent>
std::unique_ptr<Korvo::MemoryImage> Picture(int w, int h, Transparent transparent)
{
    std::vector<uint32_t> bits(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[static_cast<size_t>(y * w + x)] = transparent(x, y) ? 0x00FFFFFFu : 0xFF804020u;
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    image->SetBits(bits.data(), w, h, true);
    return image;
}

inline std::unique_ptr<Korvo::MemoryImage> OpaquePicture(int w, int h)
{
    return Picture(w, h, [](int, int) { return false; });
}

// Gives every item of the room a fully opaque picture of the size.
template <class RoomT>
void GivePictures(RoomT& room, int w, int h)
{
    for (auto& item : room.items) {
        item->SetImage(OpaquePicture(w, h));
    }
}

// The text with LF turned into CR LF.
inline std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A scratch folder that is the current folder for the fixture's life.
struct RoomFolder {
    RoomFolder() : chdir(dir.Path()) {}
    void Write(const std::string& rel, const std::string& text) { testsupport::WriteFile(dir / rel, CrLf(text)); }

    testsupport::TempDir dir;
    testsupport::ScopedChdir chdir;
};

// An "Items.txt" of the named items, each at (10 i, 20 i).
inline std::string ItemsXml(const std::vector<std::string>& names)
{
    std::string xml = "<Items>\n";
    for (size_t i = 0; i < names.size(); ++i)
        xml += "  <Item name=\"" + names[i] + ".png\" x=\"" + std::to_string(10 * i) + "\" y=\"" +
               std::to_string(20 * i) + "\"/>\n";
    return xml + "</Items>\n";
}

} // namespace ispytest
