/*
 * Reads typed values out of one ini section and reports what cannot be read. Int, Color and Rect
 * all start from String, which trims, so a blank value counts as missing and gives the default
 * without a report. A malformed value adds a line naming file, section and key to the caller's
 * problem list, if there is one, and reading goes on.
 */
#include "game/ui/UiValues.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"

#include <climits>

UiValues::UiValues(const IniSection& section, std::string file, std::string sectionName,
                   std::vector<std::string>* problems)
    : mSection(section), mFile(std::move(file)), mSectionName(std::move(sectionName)), mProblems(problems)
{
}

bool UiValues::Has(const char* key) const { return mSection.HasKey(key); }

std::string UiValues::String(const char* key) const
{
    std::string value;
    mSection.GetString(key, "", value);
    return Korvo::Trim(value);
}

std::string UiValues::Where() const { return mFile + ": [" + mSectionName + "]"; }

void UiValues::Problem(const std::string& text) const
{
    if (mProblems != nullptr)
        mProblems->push_back(Where() + ": " + text);
}

int UiValues::Int(const char* key, int def) const
{
    const std::string text = String(key);
    if (text.empty())
        return def;
    int value = def;
    std::string error;
    const std::string where = Where();
    if (!numbers::ReadInt(text, value, {where, key}, &error)) {
        if (mProblems != nullptr)
            mProblems->push_back(error);
        return def;
    }
    return value;
}

uint32_t UiValues::Color(const char* key) const
{
    const std::string text = String(key);
    if (text.empty())
        return 0;
    int64_t value = 0;
    std::string error;
    const std::string where = Where();
    // Read in 64 bits, so that both the signed and the unsigned spelling of a word are accepted:
    // -1 and 4294967295 both become 0xFFFFFFFF.
    if (!numbers::ReadInt(text, value, {where, key}, &error, INT_MIN, UINT32_MAX)) {
        if (mProblems != nullptr)
            mProblems->push_back(error);
        return 0;
    }
    return static_cast<uint32_t>(value);
}

Korvo::Rect UiValues::Rect(const char* key) const
{
    const std::string text = String(key);
    Korvo::Rect rect;
    if (text.empty())
        return rect;
    // Read as "%d,%d,%d,%d" reads: what comes before a fault is kept.
    numbers::NumberScanner scanner(text);
    int* fields[] = {&rect.mX, &rect.mY, &rect.mWidth, &rect.mHeight};
    int read = 0;
    // With "10,20" two fields are filled, the third comma is not there, and read stops at 2: the
    // fault is reported and the rectangle still carries x 10 and y 20.
    while (read < 4 && (read == 0 || scanner.SkipChar(',')) &&
           scanner.ReadInt(*fields[read]) != numbers::NumberStatus::NoNumber)
        ++read;
    // Text after the fourth number is reported too, though all four are kept.
    if (read != 4 || !scanner.AtEnd())
        Problem("\"" + std::string(key) + "\": \"" + text + "\" is not four numbers x,y,width,height");
    return rect;
}

Korvo::Color ColorOfWord(uint32_t word)
{
    // A word without a top byte is opaque, so alpha 0 cannot be written: 0x80FF0000 is red at
    // alpha 128, while 0x00FF0000 is red at 255.
    const int alpha = word < 0x1000000u ? 255 : static_cast<int>(word >> 24);
    return Korvo::Color(static_cast<int>(word >> 16 & 0xFF), static_cast<int>(word >> 8 & 0xFF),
                        static_cast<int>(word & 0xFF), alpha);
}
