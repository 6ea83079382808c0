/*
 * Reads a room's item list from XML into Item_t objects, all or nothing. The file's size is
 * checked before the parser opens it, and items are then collected one start tag at a time. Any
 * refusal goes through Refuse, which drops what was collected so far, so a caller does not get a
 * partial list.
 */
#include "game/minigames/ISpy/ItemsFile.h"

#include "core/NumberReader.h"
#include "core/PakFile.h"
#include "core/StringUtil.h"
#include "core/XMLParser.h"
#include "game/minigames/ISpy/Item.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstdio>


namespace ispy {

namespace {

// Returns Refused so that callers can pass it straight on. A line of 0 means no line is known, and
// the message then leaves the number out.
ItemsResult Refuse(const std::string& path, int line, const std::string& why,
                   std::vector<std::unique_ptr<Item_t>>& items, std::string& error)
{
    items.clear();
    error = "\"" + path + "\"" + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why +
            "; the room has no items";
    return ItemsResult::Refused;
}

std::string Attribute(Korvo::XMLElement& element, const char16_t* name)
{
    const auto it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? std::string() : Korvo::WStringToString(it->second);
}

} // namespace

ItemsResult ReadItemsFile(const std::string& path, std::vector<std::unique_ptr<Item_t>>& items, std::string& error)
{
    items.clear();
    error.clear();
    PakFileHandle* f = PakFOpen(path.c_str(), "rb");
    if (f == nullptr)
        return ItemsResult::Missing;
    PakFSeek(f, 0, SEEK_END);
    const long size = PakFTell(f);
    PakFClose(f);
    // Exactly 262144 bytes is still accepted; a negative size, which is no usable length, is
    // refused along with too large a one.
    if (size < 0 || size > kMaxItemsFileBytes)
        return Refuse(path, 0, "is too big to be a room's item list", items, error);

    Korvo::XMLParser parser;
    if (!parser.OpenFile(path))
        return ItemsResult::Missing;
    Korvo::XMLElement element;
    while (parser.NextElement(&element)) {
        if (element.mType != Korvo::XMLElement::TYPE_START || element.mValue != u"Item")
            continue;
        // Tested before the item is added: the 256th is kept and a 257th refuses the whole file.
        if (static_cast<int>(items.size()) >= kMaxItems)
            return Refuse(path, parser.GetCurrentLineNum(),
                          "holds more than " + std::to_string(kMaxItems) + " items", items, error);
        auto item = std::make_unique<Item_t>();
        item->name = Korvo::GetFileName(Attribute(element, u"name"), true);
        item->imageName = item->name;
        // Far off any screen either way, and small enough that a position
        // stays exact in a float and its picture's far edge in an int.
        const int x = std::clamp(numbers::LeadingInt(Attribute(element, u"x")), -kMaxCoordinate, kMaxCoordinate);
        const int y = std::clamp(numbers::LeadingInt(Attribute(element, u"y")), -kMaxCoordinate, kMaxCoordinate);
        // The home position is kept apart from the current one so that Room::Reset can put the
        // item back.
        item->homeX = item->x = static_cast<float>(x);
        item->homeY = item->y = static_cast<float>(y);
        items.push_back(std::move(item));
    }
    // The loop also ends when the parser fails, so failure has to be told apart from the normal
    // end here.
    if (parser.HasFailed())
        return Refuse(path, parser.GetCurrentLineNum(),
                      "is not well-formed XML (" + Korvo::WStringToString(parser.GetErrorText()) + ")", items, error);
    return ItemsResult::Read;
}

} // namespace ispy
