// The jewel kinds: "data/jewels.txt" gives one kind per section, in the
// order the ini reader hands the sections over (case-insensitive name
// order), with the picture it shows on the board. A stage names the kinds its
// levels offer; the board places jewels of those kinds.
#pragma once

#include "game/effects/ImageHolder.h"

#include <string>
#include <vector>

class IniFile_t;

namespace Korvo {
class MemoryImage;
}

class JewelType {
public:
    Korvo::MemoryImage* GetImage() const { return mImage.Get(); }

    std::string mName;      // the section name
    std::string mImageName; // a resource id's name, or a file under "images/jewels/"
    int mIndex = 0;         // the kind's place in the catalog
    ImageHolder mImage;     // null until ResolveImages, or when the picture is missing
};

class JewelCatalog {
public:
    static constexpr const char* kImageFolder = "images/jewels/";

    // Reads the kinds, replacing what the catalog held (pictures not yet
    // resolved); an unreadable file leaves it empty.
    void Load(const std::string& fileName);
    void Read(IniFile_t& file);
    void Clear() { std::vector<JewelType>().swap(mTypes); }

    // Each kind's picture: the loaded resource when its image name is a
    // resource id's, else its own image loaded from "images/jewels/".
    void ResolveImages();

    // The first kind of exactly that name; null when none.
    const JewelType* Find(const std::string& name) const;

    std::vector<JewelType> mTypes;
};

// The game's jewel kinds, read at start-up.
extern JewelCatalog gJewelCatalog;
