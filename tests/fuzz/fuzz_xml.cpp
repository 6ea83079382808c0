// Feeds arbitrary files to the XML reader. The first input byte picks how the
// file starts (so each character reader gets its share) and whether comments
// are returned; the rest is the file's content.
#include "core/XMLParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// One scratch file per process, removed when the process ends.
struct ScratchFile {
    std::string path;
    ScratchFile()
    {
        std::random_device rd;
        path = (std::filesystem::temp_directory_path() /
                ("korvo-fuzz-xml-" + std::to_string(rd()) + "-" + std::to_string(rd()) + ".xml"))
                   .string();
    }
    ~ScratchFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static ScratchFile scratch;
    if (size == 0)
        return 0;

    const uint8_t mode = data[0];
    std::string content;
    switch (mode % 7) {
    case 0: break;                          // as written: the signature decides
    case 1: content = "\xFF\xFE"; break;    // UTF-16, little-endian
    case 2: content = "\xFE\xFF"; break;    // UTF-16, byte-swapped
    case 3: content = "\xEF\xBB\xBF"; break; // UTF-8
    default: break;                         // 4..6: a preset reader is kept
    }
    content.append(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    Korvo::XMLParser parser;
    parser.mAllowComments = (mode & 0x80) != 0;
    if (mode % 7 >= 4) {
        static const Korvo::XMLParser::Reader kReaders[3] = {
            Korvo::XMLParser::READER_BYTE, Korvo::XMLParser::READER_UTF8, Korvo::XMLParser::READER_UTF16};
        parser.mKeepReader = true;
        parser.mReader = kReaders[mode % 7 - 4];
    }
    if (!parser.OpenFile(scratch.path))
        return 0;

    Korvo::XMLElement element;
    int lastLine = parser.GetCurrentLineNum();
    while (parser.NextElement(&element)) {
        Check(element.mType >= Korvo::XMLElement::TYPE_START && element.mType <= Korvo::XMLElement::TYPE_COMMENT);
        Check(element.mType != Korvo::XMLElement::TYPE_COMMENT || parser.mAllowComments);
        for (const std::u16string& name : element.mAttributeOrder)
            Check(name != u"/" && element.mAttributes.count(name) == 1);
        Check(parser.GetCurrentLineNum() >= lastLine);
        lastLine = parser.GetCurrentLineNum();
    }
    Check(parser.HasFailed() != parser.GetErrorText().empty());
    return 0;
}
