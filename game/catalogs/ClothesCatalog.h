// The clothes the heroine earns with clothes jewels: "data/clothes.txt"
// lists the categories in [Main] and describes every item in a section of
// its own: its category, its drawing order on the doll, what wearing it
// takes off, its picture and where on the doll it is drawn, and its cost.
//
// A player's owned clothes are stored as item ids, and an id is the item's
// place in the name order of the sections: adding, removing or renaming a
// section changes what stored lists mean.
#pragma once

#include "game/effects/ImageHolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IniFile_t;

namespace Korvo {
class MemoryImage;
}

// One place where an item's picture is drawn, relative to the doll; the
// four numbers after the position are read and kept.
struct ClothesDrawInfo {
    float x = 0.0f;
    float y = 0.0f;
    int a = 0, b = 0, c = 0, d = 0;
};

struct ClothesRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ClothesRect&) const = default;
};

class ClothesItem {
public:
    Korvo::MemoryImage* GetImage() const { return mImage.Get(); }
    int DrawCount() const { return static_cast<int>(mDrawInfo.size()); }

    std::string mName; // the section name
    std::string mCaption;
    int mCost = 20;  // clothes jewels that earn it ("Count")
    int mZOrder = 0; // drawing order on the doll, low first
    bool mRemovable = false;
    bool mReplace = false; // wearing it takes off the worn items of its category
    std::vector<std::string> mDeleteItems; // wearing it takes these off
    int mEffect = 0;
    std::vector<ClothesRect> mEffectRects;
    std::string mImageRoom; // a resource id's name, or a file under "images/clothes/"
    int mCategory = 0;
    std::vector<ClothesDrawInfo> mDrawInfo;
    int mId = 0; // its place in ClothesCatalog::mItems
    bool mAvailable = true;
    ImageHolder mImage;
};

class ClothesCatalog {
public:
    static constexpr const char* kImageFolder = "images/clothes/";
    static constexpr const char* kCategorySection = "Main";

    // Reads the catalog, replacing what it held; false (and an empty
    // catalog) when the file cannot be read.
    bool Load(const std::string& fileName);
    // source names the file in the debug output's lines about pieces of
    // DrawInfo or EffectRects that are left out.
    void Read(IniFile_t& file, const std::string& source);
    void Clear();

    // Every item's picture: the loaded resource when its image name is a
    // resource id's, else its own image from "images/clothes/". An item left
    // without a picture or without a place to draw it gets one line in the
    // debug output; the doll passes over it.
    void LoadImages();

    // The item of exactly that name in any category; null when none.
    ClothesItem* FindItem(const std::string& name) const;
    // Null for an id that is no item's.
    ClothesItem* ItemById(int id) const;
    // The item's id; 0 for an item not in the catalog.
    int IndexOfItem(const ClothesItem* item) const;
    int ItemCount() const { return static_cast<int>(mItems.size()); }

    // The category names of [Main] with their indexes.
    std::map<std::string, int> mCategoryIndex;
    // One map a category (at least one, for category 0): name to item.
    std::vector<std::map<std::string, ClothesItem*>> mByCategory;
    std::vector<std::unique_ptr<ClothesItem>> mItems;
    int mNextId = 0;
};

// The game's clothes, read at start-up.
extern ClothesCatalog gClothesCatalog;
