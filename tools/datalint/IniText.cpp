/*
 * Reads an ini file twice over: the game's parser supplies the values, and a scan of the same text
 * notes the line of each section and key. Names are lower-cased both when noted and when looked
 * up, so findings get their line whatever the case. The free functions read values, rectangles and
 * picture sizes for the checks.
 */
#include "tools/datalint/IniText.h"

#include "tools/datalint/LintFiles.h"

#include "core/NumberReader.h"
#include "graphics/ImageLib.h"

#include <memory>

namespace datalint {

using namespace files;

// The line maps are not cleared first, so use a fresh IniText for each file.
bool IniText::Load(const std::string& programDir, const std::string& rel)
{
    const std::string path = Resolve(programDir, rel);
    std::string text;
    if (path.empty() || !ReadWhole(path, text))
        return false;
    ini.Parse(text.data(), text.size(), true);
    const std::vector<std::string> lines = Lines(text);
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        const int number = static_cast<int>(i + 1);
        if (!line.empty() && line[0] == '[') {
            const auto close = line.find(']');
            section = Lower(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // emplace keeps the first header of a repeated section, while the assignment below
            // keeps the last line of a repeated key.
            mSectionLines.emplace(section, number);
            continue;
        }
        const auto eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos)
            continue;
        // The newline between section and key keeps pairs apart that would otherwise join to the
        // same text, such as "ab" + "c" and "a" + "bc".
        mKeyLines[section + '\n' + Lower(Trim(line.substr(0, eq)))] = number;
    }
    return true;
}

int IniText::SectionLine(const std::string& section) const
{
    auto it = mSectionLines.find(Lower(section));
    return it == mSectionLines.end() ? 1 : it->second;
}

int IniText::KeyLine(const std::string& section, const std::string& key) const
{
    auto it = mKeyLines.find(Lower(section) + '\n' + Lower(key));
    return it == mKeyLines.end() ? SectionLine(section) : it->second;
}

IniSection* IniText::Section(const std::string& name)
{
    if (!ini.HasSection(name))
        return nullptr;
    IniSection* section = ini.GetSection(name);
    return section->GetKeyCount() > 0 ? section : nullptr;
}

std::vector<std::string> IniText::SectionNames()
{
    std::vector<std::string> names;
    for (auto it = ini.SectionsBegin(); it != ini.SectionsEnd(); ++it)
        names.emplace_back(it.GetName());
    return names;
}

std::string Value(const IniSection& section, const std::string& key)
{
    std::string value;
    section.GetString(key, "", value);
    return value;
}

bool ReadIntRect(const std::string& text, IntRect& r)
{
    numbers::NumberScanner scanner(text);
    int parts[4] = {0, 0, 0, 0};
    // r is written only on success: "10,20,30,40" fills it, while three numbers or text after the
    // fourth leave it alone.
    if (!scanner.ReadIntTuple(parts, 4) || scanner.Position() != text.size())
        return false;
    r = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool ImageSize(const std::string& programDir, const std::string& rel, int& width, int& height)
{
    std::unique_ptr<Korvo::ImageLib::Image> image = Korvo::ImageLib::GetImage(Join(programDir, rel), true);
    // On false, width and height keep the caller's values.
    if (image == nullptr || image->GetBits() == nullptr)
        return false;
    width = image->GetWidth();
    height = image->GetHeight();
    return true;
}

} // namespace datalint
