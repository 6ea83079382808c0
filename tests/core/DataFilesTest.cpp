// Every data file the game ships must read: an ini-style text that parses to
// nothing, or an XML file the reader stops in, is a broken file.
#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "core/XMLParser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A hidden-object room's item list is XML, though its name ends in ".txt".
bool IsXmlText(const fs::path& file) { return file.filename() == "Items.txt"; }

std::vector<fs::path> ShippedFiles(const std::string& extension)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(KORVO_DATA_DIR)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = Korvo::StringToLower(entry.path().extension().string());
        const bool xml = ext == ".xml" || IsXmlText(entry.path());
        if (extension == ".xml" ? xml : ext == extension && !xml)
            files.push_back(entry.path());
    }
    return files;
}

} // namespace

TEST(ShippedData, IniFilesParseAndEndLinesWithCrLf)
{
    ASSERT_FALSE(ShippedFiles(".txt").empty());
    for (const fs::path& file : ShippedFiles(".txt")) {
        IniFile_t ini;
        ini.LoadFromFile(file.string(), true);
        EXPECT_GT(ini.GetSectionCount(), 0) << file;
        std::string bytes = testsupport::ReadFile(file.string());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << ": a line ends without CR LF";
            }
        }
    }
}

TEST(ShippedData, XmlFilesReadToTheEnd)
{
    for (const fs::path& file : ShippedFiles(".xml")) {
        Korvo::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(file.string())) << file;
        Korvo::XMLElement element;
        int elements = 0;
        while (parser.NextElement(&element))
            ++elements;
        EXPECT_FALSE(parser.HasFailed()) << file << ": " << Korvo::WStringToString(parser.GetErrorText());
        EXPECT_GT(elements, 0) << file;
    }
}
