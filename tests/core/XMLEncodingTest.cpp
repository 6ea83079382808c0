#include "core/XMLParser.h"
#include "tests/core/XMLTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Korvo::XMLElement;
using Korvo::XMLParser;
using xmltest::Outcome;
using xmltest::ReadAll;
using Strings = std::vector<std::string>;

namespace {

std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

const std::string kUtf8Bom = "\xEF\xBB\xBF";

class XMLEncoding : public ::testing::Test, public xmltest::XMLFileTest {
public:
    // Reads with the reader preset and the signature check switched off.
    Outcome ParseWith(XMLParser::Reader reader, const std::string& bytes)
    {
        XMLParser parser;
        parser.mKeepReader = true;
        parser.mReader = reader;
        if (!parser.OpenFile(Write(bytes)))
            return Outcome{{}, true, "open failed", 0};
        return ReadAll(parser);
    }
};

} // namespace

TEST_F(XMLEncoding, SignatureChoosesTheReader)
{
    struct Case {
        std::string file;
        const char* text;
    };
    const std::u16string doc = u"<a>\u00E9\u4E2D</a>";
    const Case cases[] = {
        {"\xFF\xFE" + Utf16(doc, false), "a|'\\u00E9\\u4E2D'"},
        {"\xFE\xFF" + Utf16(doc, true), "a|'\\u00E9\\u4E2D'"},
        {kUtf8Bom + "<a>\xC3\xA9\xE4\xB8\xAD</a>", "a|'\\u00E9\\u4E2D'"},
        // Without a signature every byte is one character.
        {"<a>\xC3\xA9</a>", "a|'\\u00C3\\u00A9'"},
        {"<a>\xE9\xFF</a>", "a|'\\u00E9\\u00FF'"},
    };
    for (const Case& c : cases) {
        Outcome o = Parse(c.file);
        EXPECT_EQ(o.elements, (Strings{"|<a>", c.text, "a|</a>"})) << c.text;
        EXPECT_FALSE(o.failed) << c.text << ": " << o.error;
    }
}

TEST_F(XMLEncoding, ShortFilesPickTheByteReader)
{
    struct Case {
        std::string file;
        bool failed;
    };
    const Case cases[] = {
        {"", false},
        {"\xFF", true},             // one byte: a character, text without an end
        {"\xFF\xFE", false},        // a UTF-16 signature and nothing else
        {"\xEF\xBB", true},         // too short for the UTF-8 signature
        {kUtf8Bom, false},
    };
    for (const Case& c : cases) {
        Outcome o = Parse(c.file);
        EXPECT_TRUE(o.elements.empty());
        EXPECT_EQ(o.failed, c.failed) << c.file.size();
        EXPECT_EQ(o.error, c.failed ? "Unexpected End of File" : "");
    }
}

TEST_F(XMLEncoding, Utf16BothByteOrdersReadElementByElement)
{
    const std::u16string doc = u"<?xml version=\"1.0\"?>\r\n<r k=\"\u00E9&amp;\">\n <t>\U0001D11E x</t>\n</r>\n";
    const Strings expected = {"|<?xml| version=\"1.0\"?>", "|<r k='\\u00E9&'>", "r|<t>",
                              "r/t|'\\uD834\\uDD1E x'", "r/t|</t>", "r|</r>"};
    for (bool bigEndian : {false, true}) {
        const std::string bom = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        Outcome o = Parse(bom + Utf16(doc, bigEndian));
        EXPECT_EQ(o.elements, expected) << (bigEndian ? "big" : "little");
        EXPECT_FALSE(o.failed) << o.error;
        EXPECT_EQ(o.line, 5);
    }
}

TEST_F(XMLEncoding, Utf16SurrogatesAndSecondSignature)
{
    // A low surrogate alone and a second signature are ordinary characters.
    Outcome o = Parse("\xFF\xFE" + Utf16(u"<a>\xDC00\xFEFF</a>", false));
    EXPECT_EQ(o.elements, (Strings{"|<a>", "a|'\\uDC00\\uFEFF'", "a|</a>"}));
    EXPECT_FALSE(o.failed);

    // A high surrogate without its low half ends the input.
    o = Parse("\xFF\xFE" + Utf16(u"<a>x\xD800y</a>", false));
    EXPECT_EQ(o.elements, (Strings{"|<a>"}));
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.error, "Unexpected End of File");

    // So does an odd last byte.
    o = Parse("\xFF\xFE" + Utf16(u"<r/>", false) + "x");
    EXPECT_EQ(o.elements, (Strings{"|<r>", "r|</r>"}));
    EXPECT_FALSE(o.failed);
}

TEST_F(XMLEncoding, Utf16WithoutSignatureWhenKeptReads)
{
    Outcome o = ParseWith(XMLParser::READER_UTF16, Utf16(u"<a>\u4E2D</a>", false));
    EXPECT_EQ(o.elements, (Strings{"|<a>", "a|'\\u4E2D'", "a|</a>"}));
    EXPECT_FALSE(o.failed);
}

TEST_F(XMLEncoding, Utf8WithoutSignatureWhenKeptReads)
{
    // A fresh parser's reader is UTF-8; keeping it skips the signature check.
    XMLParser parser;
    parser.mKeepReader = true;
    ASSERT_TRUE(parser.OpenFile(Write("<a>\xC3\xA9</a>")));
    Outcome o = ReadAll(parser);
    EXPECT_EQ(o.elements, (Strings{"|<a>", "a|'\\u00E9'", "a|</a>"}));

    o = ParseWith(XMLParser::READER_BYTE, kUtf8Bom + "<a/>");
    ASSERT_FALSE(o.elements.empty());
    EXPECT_EQ(o.elements[0], "|'\\u00EF\\u00BB\\u00BF'");
}

TEST_F(XMLEncoding, Utf8SignatureSkippedOnlyOnce)
{
    Outcome o = Parse(kUtf8Bom + "<a>x" + kUtf8Bom + "y</a>");
    EXPECT_EQ(o.elements, (Strings{"|<a>", "a|'x\\uFEFFy'", "a|</a>"}));

    // Without a leading signature the first U+FEFF anywhere is the one skipped.
    o = ParseWith(XMLParser::READER_UTF8, "<a>x" + kUtf8Bom + "y" + kUtf8Bom + "z</a>");
    EXPECT_EQ(o.elements, (Strings{"|<a>", "a|'xy\\uFEFFz'", "a|</a>"}));
}

TEST_F(XMLEncoding, Utf8LegalSequences)
{
    struct Case {
        std::string bytes;
        const char* units;
    };
    const Case cases[] = {
        {"\x7F", "\\u007F"},
        {"\xC2\x80", "\\u0080"},
        {"\xDF\xBF", "\\u07FF"},
        {"\xE0\xA0\x80", "\\u0800"},
        {"\xED\x9F\xBF", "\\uD7FF"},
        {"\xEE\x80\x80", "\\uE000"},
        {"\xEF\xBF\xBD", "\\uFFFD"},
        {"\xF0\x90\x80\x80", "\\uD800\\uDC00"},
        {"\xF0\x9D\x84\x9E", "\\uD834\\uDD1E"},
        {"\xF4\x8F\xBF\xBF", "\\uDBFF\\uDFFF"},
        // Beyond U+10FFFF there is no 16-bit form: the replacement character.
        {"\xF4\x90\x80\x80", "\\uFFFD"},
        {"\xF8\x88\x80\x80\x80", "\\uFFFD"},
        {"\xFB\xBF\xBF\xBF\xBF", "\\uFFFD"},
    };
    for (const Case& c : cases) {
        Outcome o = Parse(kUtf8Bom + "<a>" + c.bytes + "</a>");
        EXPECT_EQ(o.elements, (Strings{"|<a>", std::string("a|'") + c.units + "'", "a|</a>"})) << c.units;
        EXPECT_FALSE(o.failed) << c.units;
    }
}

TEST_F(XMLEncoding, Utf8IllegalSequences)
{
    const std::string cases[] = {
        "\x80",                 // continuation byte in lead position
        "\xBF",
        "\xFC\x80\x80\x80\x80\x80",
        "\xFF",
        "\xC0\x80",             // overlong two-byte forms
        "\xC1\xBF",
        "\xE0\x80\x80",         // overlong three-byte forms
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\x80",     // overlong four-byte forms
        "\xF0\x8F\xBF\xBF",
        "\xF8\x80\x80\x80\x80", // overlong five-byte forms
        "\xF8\x87\xBF\xBF\xBF",
        "\xED\xA0\x80",         // surrogates
        "\xED\xBF\xBF",
        "\xEF\xBF\xBE",         // non-characters FFFE and FFFF
        "\xEF\xBF\xBF",
        "\xC3\x41",             // wrong continuation byte
        "\xE2\x82",             // continuation missing at the end
        "\xC3",
    };
    for (const std::string& seq : cases) {
        // Between elements the reader's complaint is an illegal character.
        Outcome o = Parse(kUtf8Bom + "<a>\n" + seq);
        EXPECT_EQ(o.elements, (Strings{"|<a>"}));
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.error, "Illegal Character") << seq.size();
        EXPECT_EQ(o.line, 2);

        // Inside an element it ends the input early.
        o = Parse(kUtf8Bom + "<a>x" + seq + "</a>");
        EXPECT_EQ(o.error, "Unexpected End of File") << seq.size();
    }
}
