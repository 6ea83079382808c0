// A descriptor parser for the tests: it writes every command down as text and
// reports errors the way fonts do, through the fatal-error box.
#pragma once

#include "graphics/AppServices.h"
#include "graphics/fonts/DescParser.h"

#include <string>
#include <vector>

namespace desctest {

// 16-bit text to 8-bit for messages; units above 255 become '?'.
inline std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return out;
}

inline std::u16string Widen(const std::string& s)
{
    std::u16string out;
    for (unsigned char c : s)
        out.push_back(c);
    return out;
}

// Commands:
//   Define name value   defines, as image fonts do
//   Str value           records "Str=" and the value by DataToString
//   Strings value       records "Strings=" and the values by DataToStringVector
//   Fail                fails with "Failed"
//   anything else       records the whole command by DataElementToString
class RecordingParser : public Korvo::DescParserW {
public:
    explicit RecordingParser(std::string fileName = "test.txt") : mFileName(std::move(fileName)) {}

    bool Load() { return LoadDescriptor(mFileName); }

    bool Error(const std::u16string& text) override
    {
        mErrors.push_back(text);
        return ReportFatalError(Korvo::FontDescriptorErrorPrefix(mFileName), text);
    }

    bool HandleCommand(const Korvo::ListDataElement& params) override
    {
        const auto& p = params.mElementVector;
        const std::u16string word = static_cast<const Korvo::SingleDataElementW&>(*p[0]).mString;
        if (word == u"Define" && p.size() == 3) {
            if (p[1]->mIsList)
                return Error(u"Invalid Paramater Type");
            const auto& name = static_cast<const Korvo::SingleDataElementW&>(*p[1]).mString;
            if (IsImmediate(name))
                return Error(u"Invalid Paramater Type");
            return DefineValue(name, *p[2]);
        }
        if (word == u"Str" && p.size() == 2) {
            std::u16string s;
            if (!DataToString(*p[1], s))
                return Error(u"Not a string");
            mCommands.push_back("Str=" + Narrow(s));
            return true;
        }
        if (word == u"Strings" && p.size() == 2) {
            std::vector<std::u16string> v;
            if (!DataToStringVector(*p[1], v))
                return Error(u"Not strings");
            std::string joined = "Strings=";
            for (const auto& s : v)
                joined += "[" + Narrow(s) + "]";
            mCommands.push_back(joined);
            return true;
        }
        if (word == u"Fail")
            return Error(u"Failed");
        mCommands.push_back(Narrow(DataElementToString(params)));
        mLines.push_back(mCurrentLineNum);
        return true;
    }

    std::string mFileName;
    std::vector<std::string> mCommands;
    std::vector<int> mLines;
    std::vector<std::u16string> mErrors;
};

} // namespace desctest
