/*
 * Turns the sections of an ini file into background records held by section name, and keeps one
 * picture loaded for the background on show. Load opens the file and passes it to Read, which
 * builds the records; SetCurrent then looks a record up and swaps the picture. Clearing the
 * records leaves that picture alone.
 */
#include "game/catalogs/BacksTable.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "platform/system/DebugOutput.h"

BacksTable gBacksTable;

// Writes point only on success. With whole false, "120,45 left" gives (120, 45); with whole true
// the same piece is refused.
bool ReadBackPoint(const std::string& piece, Korvo::Point& point, bool whole)
{
    numbers::NumberScanner scanner(piece);
    int xy[2] = {0, 0};
    if (!scanner.ReadIntTuple(xy, 2) || (whole && !scanner.AtEnd()))
        return false;
    point = Korvo::Point(xy[0], xy[1]);
    return true;
}

void BacksTable::Load(const std::string& fileName)
{
    Clear();
    IniFile_t file;
    if (file.LoadFromFile(fileName, true))
        Read(file, fileName);
}

void BacksTable::Read(IniFile_t& file, const std::string& source)
{
    Clear();
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        const IniSection& section = *it.GetSection();
        BackRecord record;
        section.GetString("Image", "", record.mImage);
        std::string points;
        section.GetString("Points", "", points);
        std::vector<std::string> pieces;
        Korvo::SplitString(points.c_str(), ';', pieces);
        for (const std::string& piece : pieces) {
            Korvo::Point point;
            if (ReadBackPoint(piece, point, false))
                record.mPoints.push_back(point);
            else
                platform::OutputDebugText(source + ": background [" + it.GetName() + "] point \"" + piece +
                                          "\" is not x,y; it is left out\n");
        }
        mRecords[it.GetName()] = std::move(record);
    }
}

const BackRecord* BacksTable::Find(const std::string& name) const
{
    // The returned pointer leads into mRecords, so it must not be kept across a Clear, Load or
    // Read.
    const auto it = mRecords.find(name);
    return it == mRecords.end() ? nullptr : &it->second;
}

void BacksTable::SetCurrent(const std::string& name)
{
    const BackRecord* record = Find(name);
    if (record == nullptr)
        return;
    const std::string path = kImageFolder + record->mImage;
    // A different path drops the old picture first, which makes the test below load the new one.
    // The same path is loaded again only if its image is gone, for instance after
    // ReleaseCurrentImage.
    if (mCurrent.image.Name() != path)
        mCurrent.ReleaseImage();
    if (mCurrent.GetImage() == nullptr)
        mCurrent.Load(path);
}
