// The values of one section of a UI description or style file, read the way
// those files are written: text trimmed, integers decimal or "0x" hex,
// colours packed 0xAARRGGBB, rectangles "x,y,width,height". A value that is
// there but does not read gives the default and a problem naming the file,
// the section and the key, so that a broken file is told, never obeyed half.
#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

class IniSection;

class UiValues {
public:
    // problems may be null: faults are then not told.
    UiValues(const IniSection& section, std::string file, std::string sectionName,
             std::vector<std::string>* problems);

    bool Has(const char* key) const;
    // Trimmed; "" when missing.
    std::string String(const char* key) const;
    // def when missing, empty or not a number.
    int Int(const char* key, int def) const;
    // The packed word; 0 (opaque black, see ColorOfWord) when missing or not
    // a number.
    uint32_t Color(const char* key) const;
    // Numbers missing at the end stay 0; anything but four numbers is a
    // problem.
    Korvo::Rect Rect(const char* key) const;

    // Tells a fault of this section: "<file>: [<section>]: <text>".
    void Problem(const std::string& text) const;
    const std::string& File() const { return mFile; }

private:
    std::string Where() const;

    const IniSection& mSection;
    std::string mFile;
    std::string mSectionName;
    std::vector<std::string>* mProblems;
};

// A colour word as the widgets take it: the alpha byte as written, opaque
// when the word is below 0x1000000 (no alpha written).
Korvo::Color ColorOfWord(uint32_t word);
