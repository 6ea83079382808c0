// The story characters: one record per section of the character file, in
// case-insensitive name order, with the character's portrait and map picture
// and where each is shown.
#pragma once

#include <string>
#include <vector>

class PersRecord {
public:
    std::string mName;     // the section name
    std::string mPortrait; // "images/pers/" + name
    std::string mMapImage; // "images/map/" + name
    int mX = 0;            // where the portrait stands on the board
    int mY = 0;
    int mMapX = 0; // where the character stands on the stage map
    int mMapY = 0;
};

class PersCatalog {
public:
    // Reads the records, replacing what it held; an unreadable file leaves
    // the catalog empty.
    void Load(const std::string& fileName);
    void Clear() { std::vector<PersRecord>().swap(mRecords); }
    // The first record of exactly that name; null when none.
    const PersRecord* FindByName(const std::string& name) const;

    std::vector<PersRecord> mRecords;
};

// The game's characters, read at start-up.
extern PersCatalog gPersCatalog;
