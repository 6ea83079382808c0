// What the hidden-object tests share: item pictures made in memory, and a
// room folder written to disk ("data/rooms.txt" with its rooms' item lists)
// under a scratch folder that is the current folder meanwhile.
#pragma once

#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/Room.h"
#include "graphics/MemoryImage.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ispytest {

// A w x h picture, opaque everywhere except where transparent(x, y) says.
template <class Transparent>
std::unique_ptr<Korvo::MemoryImage> PictureWithHoles(int w, int h, Transparent transparent)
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
    return PictureWithHoles(w, h, [](int, int) { return false; });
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

// A pixel where the player sees the item (no item not yet found is drawn
// over it there), and where a click finds it (no earlier item that may be
// found takes the click), and which accept(x, y) takes; false when there is
// none.
inline bool VisiblePoint(const Room& room, const Item_t& target, int& outX, int& outY,
                         const std::function<bool(int, int)>& accept = nullptr)
{
    const Korvo::Rect& r = target.hitRect;
    size_t at = 0;
    while (at < room.items.size() && room.items[at].get() != &target)
        ++at;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
            if (!target.HitTest(x, y) || (accept && !accept(x, y)))
                continue;
            bool hidden = false;
            for (size_t k = 0; k < room.items.size() && !hidden; ++k) {
                const Item_t& other = *room.items[k];
                if (&other == &target || other.found || !other.HitTest(x, y))
                    continue;
                const bool drawnOver = k > at;
                const bool takesClick = k < at && other.IsActive() && other.listed;
                hidden = drawnOver || takesClick;
            }
            if (!hidden) {
                outX = x;
                outY = y;
                return true;
            }
        }
    }
    return false;
}

} // namespace ispytest
