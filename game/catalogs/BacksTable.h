// The board's backgrounds: "data/backs.txt" gives, one section per
// background (the section name is the name a stage uses), the picture under
// "images/backs/" and the points on it where jewels may lie. The table also
// holds the picture of the background on show: it is loaded when a
// background is set and kept until another one is.
#pragma once

#include "game/effects/Picture.h"
#include "graphics/Rect.h"

#include <map>
#include <string>
#include <vector>

class IniFile_t;

class BackRecord {
public:
    std::string mImage;                 // file name under "images/backs/"
    std::vector<Korvo::Point> mPoints;  // jewel points in screen pixels, in file order
};

// One jewel point as the file writes it, "x,y". With whole set nothing but
// white space may follow; without it the rest of the piece is ignored, as
// the game reads the file.
bool ReadBackPoint(const std::string& piece, Korvo::Point& point, bool whole);

class BacksTable {
public:
    static constexpr const char* kImageFolder = "images/backs/";

    // Reads the file, replacing the records (not the picture on show); an
    // unreadable file leaves no records.
    void Load(const std::string& fileName);
    // One record per section; a "Points" piece that is not "x,y" is left out
    // with a line in the debug output that names the source.
    void Read(IniFile_t& file, const std::string& source);
    void Clear() { mRecords.clear(); }

    // The record of exactly that name; null when none.
    const BackRecord* Find(const std::string& name) const;
    // Shows the named background: its picture is loaded unless it is already
    // the one on show. A name the table does not hold changes nothing.
    void SetCurrent(const std::string& name);
    void ReleaseCurrentImage() { mCurrent.ReleaseImage(); }
    // The background on show; its image is null before one is set, or when
    // its file cannot be read.
    Picture& Current() { return mCurrent; }

    std::map<std::string, BackRecord> mRecords;

private:
    Picture mCurrent;
};

// The game's backgrounds, read at start-up.
extern BacksTable gBacksTable;
