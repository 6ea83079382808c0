// Helpers for the XML reader tests: write a file, read it element by element
// and describe each element as one short line.
#pragma once

#include "core/XMLParser.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace xmltest {

// ASCII stays as it is; any other code unit becomes \uXXXX.
inline std::string Show(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

// "section|<name a='1'>", "section|</name>", "section|'text'",
// "section|<?target|rest?>", "section|<!--body-->".
inline std::string Describe(const Korvo::XMLElement& e)
{
    std::string d = Show(e.mSection) + "|";
    switch (e.mType) {
    case Korvo::XMLElement::TYPE_START:
        d += "<" + Show(e.mValue);
        for (const std::u16string& name : e.mAttributeOrder) {
            auto it = e.mAttributes.find(name);
            d += " " + Show(name) + "='" + (it == e.mAttributes.end() ? "?" : Show(it->second)) + "'";
        }
        d += ">";
        break;
    case Korvo::XMLElement::TYPE_END:
        d += "</" + Show(e.mValue) + ">";
        break;
    case Korvo::XMLElement::TYPE_TEXT:
        d += "'" + Show(e.mValue) + "'";
        break;
    case Korvo::XMLElement::TYPE_INSTRUCTION:
        d += "<?" + Show(e.mValue) + "|" + Show(e.mInstruction) + "?>";
        break;
    case Korvo::XMLElement::TYPE_COMMENT:
        d += "<" + Show(e.mValue) + Show(e.mInstruction) + "-->";
        break;
    default:
        d += "none";
    }
    return d;
}

struct Outcome {
    std::vector<std::string> elements;
    bool failed = false;
    std::string error;
    int line = 0;
};

// Reads until NextElement gives false (with a safety cap on the count).
inline Outcome ReadAll(Korvo::XMLParser& parser)
{
    Outcome o;
    Korvo::XMLElement e;
    for (int i = 0; i < 10000 && parser.NextElement(&e); ++i)
        o.elements.push_back(Describe(e));
    o.failed = parser.HasFailed();
    o.error = Show(parser.GetErrorText());
    o.line = parser.GetCurrentLineNum();
    return o;
}

// Writes bytes to a fresh file and reads it with a new parser.
class XMLFileTest {
public:
    std::string Write(const std::string& bytes, const std::string& name = "test.xml")
    {
        std::string path = mDir / name;
        testsupport::WriteFile(path, bytes);
        return path;
    }

    Outcome Parse(const std::string& bytes, bool allowComments = false)
    {
        Korvo::XMLParser parser;
        parser.mAllowComments = allowComments;
        if (!parser.OpenFile(Write(bytes)))
            return Outcome{{}, true, "open failed", 0};
        return ReadAll(parser);
    }

    testsupport::TempDir mDir;
};

} // namespace xmltest
