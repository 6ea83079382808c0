// Pull reader for the XML dialect of the data files (the resource manifest and
// the mini-games' data).
//
// Open a file, then call NextElement until it gives false: each call yields a
// start tag with its attributes, an end tag, a run of text or a processing
// instruction. The dialect is small and lenient: no DTD, no namespaces, no
// CDATA, no numeric character references, attribute values only in double
// quotes, and a fixed list of named entities. Files are read through the
// pack-aware file functions, so they come from the mounted pack when present.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PakFileHandle;

namespace Korvo {

class XMLElement {
public:
    enum Type {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    XMLElement();
    ~XMLElement();

    int mType = TYPE_NONE;
    // The parser's section path when the element began: for a start tag the
    // path of its parent, for an end tag the path that still includes it.
    std::u16string mSection;
    // Tag name, text, instruction target, or "!--" for a comment; entities decoded.
    std::u16string mValue;
    // The rest of an instruction or the body of a comment, as written.
    std::u16string mInstruction;
    // Looking up a missing name gives an empty value (and adds the name).
    std::map<std::u16string, std::u16string> mAttributes;
    // Names in the order they were added; a repeated name is listed again.
    std::vector<std::u16string> mAttributeOrder;
};

class XMLParser {
public:
    // How the file's bytes become characters.
    enum Reader {
        READER_BYTE,  // one byte per character, 0..255
        READER_UTF8,
        READER_UTF16, // little-endian unless a byte-swapped signature says otherwise
    };

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file (mode "r") and, unless mKeepReader is set, chooses the
    // reader from its byte-order signature. False with "Unable to open file "
    // and the name as error text, and line 0, when it cannot be opened.
    bool OpenFile(const std::string& fileName);
    // True with the next element; false at the end of the input or on an
    // error (HasFailed tells which, GetErrorText and GetCurrentLineNum say
    // what and where).
    bool NextElement(XMLElement* element);

    std::u16string GetErrorText() const { return mErrorText; }
    std::string GetFileName() const { return mFileName; }
    int GetCurrentLineNum() const { return mLineNum; }
    bool HasFailed() const { return mHasFailed; }

    // Inserts or replaces the attribute; every name but "/" is appended to
    // the element's attribute order. True when the name was new.
    bool AddAttribute(XMLElement* element, const std::u16string& name, const std::u16string& value);
    // Replaces the named entities lt, amp, gt, quot, apos, nbsp (a blank) and
    // cr (a line feed); an unknown name between '&' and ';' becomes '&' alone.
    static std::u16string DecodeEntities(const std::u16string& text);

    std::string mFileName;
    std::u16string mErrorText;
    int mLineNum = 0;
    PakFileHandle* mFile = nullptr;
    bool mHasFailed = false;
    // Return comments as elements instead of skipping them.
    bool mAllowComments = false;
    // Read before the file, last pushed first.
    std::vector<char16_t> mPushedBack;
    // The raw names of the open start tags, joined by "/".
    std::u16string mSection;
    Reader mReader = READER_UTF8;
    // Keep mReader when opening instead of choosing by the signature.
    bool mKeepReader = false;
    bool mBomPending = false;
    bool mByteSwap = false;

protected:
    enum ReadResult { READ_OK, READ_END, READ_ILLEGAL };

    void Reset();
    // The three readers each give one character (beyond U+FFFF as a whole
    // code point), the plain end of the input, or an illegal character.
    ReadResult ReadByteChar(char32_t& ch);
    ReadResult ReadUTF8Char(char32_t& ch);
    ReadResult ReadUTF16Char(char32_t& ch);

private:
    ReadResult ReadChar(char32_t& ch);
    // The next 16-bit unit: pushed-back characters first, then the reader.
    ReadResult TakeChar(char16_t& ch);
    bool ReadRawByte(uint8_t& byte);
    bool Fail(const char16_t* text);
    bool Fail(const std::u16string& text);
    void CloseFile();
};

} // namespace Korvo
