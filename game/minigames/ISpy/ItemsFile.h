// The reader of a room's "Items.txt": an XML file in which every start tag
// named exactly "Item" is one hidden object, with the attributes "name" (its
// picture's file name; folder and extension are cut off) and "x", "y" (its
// top-left corner). Other elements and nesting do not matter.
//
// The file comes with the data, so it is held to bounds: a file too big to be
// a room's list, one with too many items, or one the XML reader gives up on
// yields no items and a message that says what is wrong and where.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Item_t;

namespace ispy {

// Far beyond any room (a screen holds a few dozen objects).
inline constexpr long kMaxItemsFileBytes = 256 * 1024;
inline constexpr int kMaxItems = 256;
// Coordinates beyond it are taken as it.
inline constexpr int kMaxCoordinate = 1 << 20;

enum class ItemsResult {
    Read,     // items holds the file's items, in file order
    Missing,  // no such file: no items, and nothing wrong with the data
    Refused,  // malformed or too big: no items, error says why
};

ItemsResult ReadItemsFile(const std::string& path, std::vector<std::unique_ptr<Item_t>>& items, std::string& error);

} // namespace ispy
