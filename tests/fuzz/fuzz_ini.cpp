// Ini parsing on arbitrary bytes: never crashes, every lookup answers, and a
// saved object reads back to the same text.
#include "core/IniFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

std::string TempName(const char* tag)
{
    static const std::string stem = [] {
        std::random_device rd;
        return (std::filesystem::temp_directory_path() / ("fuzz_ini_" + std::to_string(rd()))).string();
    }();
    return stem + tag;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Walk(IniFile_t& ini)
{
    int sections = 0;
    for (IniIterator s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s) {
        ++sections;
        IniSection* section = s.GetSection();
        if (!section || ini.GetSection(s.GetName()) != section)
            std::abort();
        const int keys = section->GetKeyCount();
        int seen = 0;
        for (IniIterator k = section->KeysBegin(); k != section->KeysEnd(); ++k) {
            ++seen;
            std::string value;
            section->GetString(k.GetName(), "", value);
            if (value != k.GetValue() || !section->HasKey(k.GetName()))
                std::abort();
            (void)section->GetInt(k.GetName(), 0);
            (void)section->GetFloat(k.GetName(), 0.0f);
            (void)section->GetInt(value, 1);
        }
        if (seen != keys || section->GetKeyCount() != keys)
            std::abort();
    }
    if (sections != ini.GetSectionCount())
        std::abort();
}

// Key names that begin with ';' or '[' (from indented lines) read back as
// comments or headers; everything else must survive a save and a load.
bool ReadsBackTheSame(IniFile_t& ini)
{
    for (IniIterator s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s)
        for (IniIterator k = s.GetSection()->KeysBegin(); k != s.GetSection()->KeysEnd(); ++k)
            if (k.GetName()[0] == ';' || k.GetName()[0] == '[')
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const bool clearFirst = size > 0 && (data[0] & 1);

    IniFile_t ini;
    ini.Parse(text, size, clearFirst);
    ini.Parse(text, size, !clearFirst);
    ini.Parse(text + size / 2, size - size / 2, false);
    Walk(ini);

    const std::string first = TempName("_a.ini");
    const std::string second = TempName("_b.ini");
    if (!ini.SaveToFile(first))
        std::abort();
    if (ReadsBackTheSame(ini)) {
        IniFile_t back;
        back.LoadFromFile(first, true);
        if (!back.SaveToFile(second) || ReadAll(first) != ReadAll(second))
            std::abort();
    }

    // A lookup by a name taken from the input adds at most that one section.
    // Names are zero-terminated strings.
    const std::string name(std::string(text, std::min<std::size_t>(size, 8)).c_str());
    const int before = ini.GetSectionCount();
    IniSection* looked = ini.GetSection(name);
    if (ini.GetSectionCount() > before + 1)
        std::abort();
    std::string out;
    looked->GetString(name, "d", out);
    looked->SetValue(name, out);
    Walk(ini);
    if (!ini.SaveToFile(first))
        std::abort();

    std::error_code ec;
    std::filesystem::remove(first, ec);
    std::filesystem::remove(second, ec);
    return 0;
}
