/*
 * Turns the bytes of a file into XML elements, one per call. OpenFile chooses how bytes become
 * characters; TakeChar serves pushed-back characters first and then the reader's, as 16-bit units;
 * NextElement runs a state machine over them, whose state is the element's type and a few local
 * flags. The push-back stack lets input be replayed: the '<' that ends a text run, the low half of
 * a surrogate pair, or the end tag made up for a self-closing tag. mSection carries the open tags
 * from call to call, so that an end tag can be checked against the innermost one.
 */
#include "core/XMLParser.h"

#include "core/PakFile.h"
#include "core/StringUtil.h"

#include <cstdio>
#include <cwctype>

namespace Korvo {

XMLElement::XMLElement() = default;
XMLElement::~XMLElement() = default;

namespace {

// Vertical tab and form feed count as blanks here although XML does not list them as such.
// NextElement rejects the other control characters outside quotes, so this set decides which ones
// are let through.
bool IsXMLSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u' ';
}

} // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser()
{
    CloseFile();
}

// Clears the pointer after closing, so OpenFile and the destructor can both call this without
// closing a file twice.
void XMLParser::CloseFile()
{
    if (mFile) {
        PakFClose(mFile);
        mFile = nullptr;
    }
}

// Prepares for the first character of a file. mPushedBack and mReader are left alone, because
// OpenFile has settled both before it calls this.
void XMLParser::Reset()
{
    mSection.clear();
    mLineNum = 1;
    mHasFailed = false;
    mErrorText.clear();
    mBomPending = true;
    mByteSwap = false;
}

bool XMLParser::OpenFile(const std::string& fileName)
{
    // A parser may be reused: nothing of an earlier file may leak into this one.
    CloseFile();
    mPushedBack.clear();

    mFile = PakFOpen(fileName.c_str(), "r");
    // Reset is not reached on this path, so mFileName and mSection still hold the values of the
    // file before.
    if (!mFile) {
        mLineNum = 0;
        mErrorText = u"Unable to open file " + StringToWString(fileName);
        mHasFailed = true;
        return false;
    }

    if (!mKeepReader) {
        PakFSeek(mFile, 0, SEEK_END);
        const long size = PakFTell(mFile);
        PakFSeek(mFile, 0, SEEK_SET);

        uint8_t head[3] = {0, 0, 0};
        // Asks for no more bytes than the file holds. An empty file gives got = 0, fails both
        // signature tests and ends up with READER_BYTE.
        const std::size_t want = size >= 3 ? 3 : (size > 0 ? static_cast<std::size_t>(size) : 0);
        const std::size_t got = want ? PakFRead(head, 1, want, mFile) : 0;
        // Without a signature the file is read one byte per character, even if it holds UTF-8: the
        // bytes C3 A9 then give U+00C3 and U+00A9 instead of U+00E9. A caller that knows better
        // sets mReader and mKeepReader before opening.
        if (got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
            mReader = READER_UTF16;
        else if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
            mReader = READER_UTF8;
        else
            mReader = READER_BYTE;
        // Reading starts at the first byte: the signature is read as a character.
        PakFSeek(mFile, 0, SEEK_SET);
    }

    mFileName = fileName;
    Reset();
    return true;
}

bool XMLParser::ReadRawByte(uint8_t& byte)
{
    // With no file open this looks like the end of the input, so NextElement gives false instead
    // of reading through a null handle.
    if (!mFile)
        return false;
    return PakFRead(&byte, 1, 1, mFile) == 1;
}

XMLParser::ReadResult XMLParser::ReadByteChar(char32_t& ch)
{
    uint8_t b;
    if (!ReadRawByte(b))
        return READ_END;
    ch = b;
    return READ_OK;
}

// The lead byte gives the top bits and the number of bytes to follow, and each of those adds six
// bits. E2 82 AC starts with value 2, becomes 0x82 and then 0x20AC. The outer loop goes round
// again just to skip the signature.
XMLParser::ReadResult XMLParser::ReadUTF8Char(char32_t& ch)
{
    for (;;) {
        uint8_t lead;
        if (!ReadRawByte(lead))
            return READ_END;

        char32_t value;
        int follow;
        if (lead < 0x80) {
            value = lead;
            follow = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            // C0 and C1 could encode only values below 0x80, which a single byte already covers.
            if (lead == 0xC0 || lead == 0xC1)
                return READ_ILLEGAL;
            value = lead & 0x1F;
            follow = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            value = lead & 0x0F;
            follow = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            value = lead & 0x07;
            follow = 3;
        } else if ((lead & 0xFC) == 0xF8) {
            value = lead & 0x03;
            follow = 4;
        } else {
            // A continuation byte or FC..FF cannot start a character.
            return READ_ILLEGAL;
        }

        for (int i = 0; i < follow; ++i) {
            uint8_t next;
            if (!ReadRawByte(next) || (next & 0xC0) != 0x80)
                return READ_ILLEGAL;
            // A lead byte with no value bits needs some in the next byte's top positions. E0 9F is
            // refused because 9F & 20 is 0, while E0 A0 passes and begins U+0800, the first value
            // that needs three bytes.
            if (i == 0 && value == 0) {
                // Overlong: the same value fits a shorter sequence.
                static const uint8_t kTopBits[5] = {0, 0, 0x20, 0x30, 0x38};
                if (follow >= 2 && (next & kTopBits[follow]) == 0)
                    return READ_ILLEGAL;
            }
            value = (value << 6) | (next & 0x3F);
        }

        // D800 to DFFF are halves of UTF-16 pairs and not characters of their own; XML also
        // excludes U+FFFE and U+FFFF.
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
            return READ_ILLEGAL;

        // The first U+FEFF is swallowed and reading goes on with the next character; a later one
        // is returned like any other.
        if (value == 0xFEFF && mBomPending) {
            mBomPending = false;
            continue;
        }
        ch = value;
        return READ_OK;
    }
}

XMLParser::ReadResult XMLParser::ReadUTF16Char(char32_t& ch)
{
    auto readUnit = [this](char16_t& unit) {
        uint8_t bytes[2];
        if (!mFile || PakFRead(bytes, 1, 2, mFile) != 2)
            return false;
        // Bytes are joined low first. A file that begins FE FF therefore gives 0xFFFE, which turns
        // mByteSwap on below; its next bytes 00 41 give 0x4100 and are swapped to 0x0041, the
        // letter A.
        unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
        if (mByteSwap)
            unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
        return true;
    };

    char16_t unit;
    if (!readUnit(unit))
        return READ_END;
    // The flag is cleared whatever the first unit is, so a signature is recognised only at the
    // very start. The unit after a signature takes its place, read with the byte order just found.
    if (mBomPending) {
        mBomPending = false;
        if (unit == 0xFEFF || unit == 0xFFFE) {
            mByteSwap = unit == 0xFFFE;
            if (!readUnit(unit))
                return READ_END;
        }
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        char16_t low;
        if (!readUnit(low) || low < 0xDC00 || low > 0xDFFF)
            return READ_END;
        // Each half carries ten bits: D801 DC37 gives 0x10000 + (1 << 10) + 0x37, which is
        // 0x10437.
        ch = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
        return READ_OK;
    }
    ch = unit;
    return READ_OK;
}

XMLParser::ReadResult XMLParser::ReadChar(char32_t& ch)
{
    switch (mReader) {
    case READER_BYTE:
        return ReadByteChar(ch);
    case READER_UTF16:
        return ReadUTF16Char(ch);
    case READER_UTF8:
    default:
        return ReadUTF8Char(ch);
    }
}

XMLParser::ReadResult XMLParser::TakeChar(char16_t& ch)
{
    if (!mPushedBack.empty()) {
        ch = mPushedBack.back();
        mPushedBack.pop_back();
        return READ_OK;
    }
    char32_t cp;
    const ReadResult r = ReadChar(cp);
    if (r != READ_OK)
        return r;
    if (cp <= 0xFFFF) {
        ch = static_cast<char16_t>(cp);
    } else if (cp <= 0x10FFFF) {
        // Elements hold 16-bit text: a character beyond U+FFFF becomes its
        // surrogate pair; the low half waits among the pushed-back characters.
        const char32_t v = cp - 0x10000;
        // For U+1F600 v is 0xF600, so the high half is D800 + 3D = D83D and the waiting low half
        // is DC00 + 200 = DE00.
        ch = static_cast<char16_t>(0xD800 + (v >> 10));
        mPushedBack.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        // Five-byte and large four-byte forms name no Unicode character.
        ch = 0xFFFD;
    }
    return READ_OK;
}

// The constant false lets NextElement report an error and leave in one statement.
bool XMLParser::Fail(const char16_t* text)
{
    mErrorText = text;
    mHasFailed = true;
    return false;
}

bool XMLParser::Fail(const std::u16string& text)
{
    mErrorText = text;
    mHasFailed = true;
    return false;
}

bool XMLParser::AddAttribute(XMLElement* element, const std::u16string& name, const std::u16string& value)
{
    auto [it, added] = element->mAttributes.insert_or_assign(name, value);
    (void)it;
    if (name != u"/")
        element->mAttributeOrder.push_back(name);
    return added;
}

// Works in one pass and does not look at replaced text again, so "&amp;lt;" gives "&lt;" and not
// '<'.
std::u16string XMLParser::DecodeEntities(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c != u'&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::size_t semi = text.find(u';', i + 1);
        // With no ';' in the rest of the text there is no entity to close, so the rest is copied
        // as it stands, '&' included.
        if (semi == std::u16string::npos) {
            out.append(text, i, std::u16string::npos);
            break;
        }
        const std::u16string name = text.substr(i + 1, semi - i - 1);
        char16_t rep = u'&';
        if (name == u"lt")
            rep = u'<';
        else if (name == u"amp")
            rep = u'&';
        else if (name == u"gt")
            rep = u'>';
        else if (name == u"quot")
            rep = u'"';
        else if (name == u"apos")
            rep = u'\'';
        else if (name == u"nbsp")
            rep = u' ';
        else if (name == u"cr")
            rep = u'\n';
        out.push_back(rep);
        i = semi + 1;
    }
    return out;
}

// Each round of the outer loop reads one element. The type starts as NONE; '<' makes it START, any
// other stored character makes it TEXT, and a START turns into END, INSTRUCTION or COMMENT
// depending on what follows the '<'. Characters are collected raw and decoded once the piece they
// belong to is complete, so an entity cannot act as markup.
bool XMLParser::NextElement(XMLElement* element)
{
    if (!element)
        return false;

    for (;;) {
        element->mType = XMLElement::TYPE_NONE;
        element->mSection = mSection;
        element->mValue.clear();
        element->mInstruction.clear();
        element->mAttributes.clear();
        element->mAttributeOrder.clear();

        bool pendingSpace = false;
        bool inQuote = false;
        bool quoteClosed = false;
        bool inAttributes = false;
        bool inValue = false;
        std::u16string attrName;
        std::u16string attrValue;
        std::u16string lastAttrName;

        // Clearing inValue here makes the next stored character begin a new attribute name.
        auto completeAttribute = [&]() {
            AddAttribute(element, DecodeEntities(attrName), DecodeEntities(attrValue));
            attrName.clear();
            attrValue.clear();
            lastAttrName.clear();
            inValue = false;
        };

        // Puts a character where the current state wants it. In a start tag it goes to the tag
        // name until a blank has passed, then to an attribute name, and after '=' to that
        // attribute's value.
        auto storeChar = [&](char16_t c) {
            if (element->mType == XMLElement::TYPE_NONE)
                element->mType = XMLElement::TYPE_TEXT;
            if (element->mType == XMLElement::TYPE_START) {
                // A blank is judged only when the next character is known. In b = "1" the blank
                // before '=' keeps the name open, and the one after it leaves a value still to
                // come. After b="" the value is empty too, but quoteClosed shows that it is
                // finished, so the next character starts another attribute.
                if (pendingSpace) {
                    if (!inAttributes)
                        inAttributes = true;
                    else if ((inValue && (!attrValue.empty() || quoteClosed)) || (!inValue && c != u'='))
                        completeAttribute();
                    pendingSpace = false;
                }
                if (inAttributes) {
                    if (c == u'=') {
                        inValue = true;
                        quoteClosed = false;
                    } else if (inValue) {
                        attrValue.push_back(c);
                    } else {
                        attrName.push_back(c);
                    }
                } else {
                    element->mValue.push_back(c);
                }
            } else {
                // Unquoted blanks in text collapse to one space and vanish at both ends. Leading
                // ones are not noted while mValue is empty, and trailing ones wait for a further
                // character that does not come.
                if (pendingSpace) {
                    element->mValue.push_back(u' ');
                    pendingSpace = false;
                }
                element->mValue.push_back(c);
            }
        };

        bool finished = false;
        while (!finished) {
            char16_t c = 0;
            const ReadResult r = TakeChar(c);
            // The end of the input is normal between elements, and blanks after the last tag leave
            // the type at NONE. Inside an element, a run of text included, it is an error.
            if (r == READ_END) {
                if (element->mType == XMLElement::TYPE_NONE)
                    return false;
                return Fail(u"Unexpected End of File");
            }
            if (r == READ_ILLEGAL)
                return Fail(element->mType == XMLElement::TYPE_NONE ? u"Illegal Character" : u"Unexpected End of File");
            // Counted before any state handles the character, so line feeds within comments,
            // instructions and quotes count as well.
            if (c == u'\n')
                ++mLineNum;

            int& kind = element->mType;

            // Quotes, '<' and a lone '>' mean nothing inside a comment. The closing mark is
            // collected with the body and cut off once its last character arrives.
            if (kind == XMLElement::TYPE_COMMENT) {
                std::u16string& body = element->mInstruction;
                body.push_back(c);
                const std::size_t n = body.size();
                if (c == u'>' && n >= 3 && body[n - 2] == u'-' && body[n - 3] == u'-') {
                    body.erase(n - 3);
                    finished = true;
                }
                continue;
            }

            if (kind == XMLElement::TYPE_INSTRUCTION) {
                // The target collects in mValue until the first blank. That blank goes to
                // mInstruction, which is then no longer empty and so receives all the rest: for
                // xml version="1.0" the target is xml and the instruction text starts with the
                // blank.
                const bool toTarget = element->mInstruction.empty() && !std::iswspace(static_cast<wint_t>(c));
                std::u16string& dest = toTarget ? element->mValue : element->mInstruction;
                dest.push_back(c);
                const std::size_t n = dest.size();
                if (c == u'>' && n >= 2 && dest[n - 2] == u'?') {
                    dest.erase(n - 2);
                    finished = true;
                }
                continue;
            }

            // In a tag the mark only switches inQuote and is dropped. In text it is kept as a
            // character but still switches, so '<' and '>' between two marks are plain text there
            // too.
            if (c == u'"') {
                inQuote = !inQuote;
                if (!inQuote)
                    quoteClosed = true;
                if (kind == XMLElement::TYPE_START || kind == XMLElement::TYPE_END)
                    continue;
                storeChar(c);
                continue;
            }

            if (!inQuote) {
                if (c == u'<') {
                    if (kind == XMLElement::TYPE_NONE) {
                        kind = XMLElement::TYPE_START;
                        continue;
                    }
                    if (kind == XMLElement::TYPE_TEXT) {
                        mPushedBack.push_back(c);
                        finished = true;
                        continue;
                    }
                    return Fail(u"Unexpected '<'");
                }
                if (c == u'>') {
                    if (kind == XMLElement::TYPE_START) {
                        // The closing slash can turn up in three places: as an attribute name of
                        // its own when a blank precedes it, at the end of the last value as in
                        // b=1/, or at the end of the tag name when there are no attributes.
                        bool selfClosing = false;
                        if (attrName == u"/") {
                            selfClosing = true;
                        } else {
                            if (!attrName.empty()) {
                                const std::u16string completed = DecodeEntities(attrName);
                                completeAttribute();
                                lastAttrName = completed;
                            }
                            if (!lastAttrName.empty()) {
                                std::u16string& value = element->mAttributes[lastAttrName];
                                if (!value.empty() && value.back() == u'/') {
                                    value = DecodeEntities(value.substr(0, value.size() - 1));
                                    selfClosing = true;
                                }
                            } else if (!element->mValue.empty() && element->mValue.back() == u'/') {
                                element->mValue.pop_back();
                                selfClosing = true;
                            }
                        }
                        if (selfClosing) {
                            // The next call gives the matching end tag.
                            mPushedBack.push_back(u'>');
                            // TakeChar takes from the back, so the end tag is pushed last
                            // character first: for the name ab the pushes are '>', 'b', 'a', '/'
                            // and '<'. The name also joins mSection below, so the replayed end tag
                            // finds its match.
                            for (auto it = element->mValue.rbegin(); it != element->mValue.rend(); ++it)
                                mPushedBack.push_back(*it);
                            mPushedBack.push_back(u'/');
                            mPushedBack.push_back(u'<');
                        }
                        if (!mSection.empty())
                            mSection.push_back(u'/');
                        mSection += element->mValue;
                    } else if (kind == XMLElement::TYPE_END) {
                        if (mSection.empty())
                            return Fail(u"Unexpected End");
                        // With mSection "a/b" the last name is b and the erase leaves "a"; an end
                        // tag for a then finds no slash and empties the section. Both sides of the
                        // comparison are raw names, since mValue is decoded only after the loop.
                        const std::size_t slash = mSection.rfind(u'/');
                        const std::u16string last =
                            slash == std::u16string::npos ? mSection : mSection.substr(slash + 1);
                        if (last != element->mValue)
                            return Fail(u"End '" + element->mValue + u"' Doesn't Match Start '" + last + u"'");
                        mSection.erase(slash == std::u16string::npos ? 0 : slash);
                    } else {
                        return Fail(u"Unexpected '>'");
                    }
                    finished = true;
                    continue;
                }
                // A '/' or '?' changes the kind only while the tag name is still empty; later on
                // it is stored like other characters.
                if (c == u'/' && kind == XMLElement::TYPE_START && element->mValue.empty()) {
                    kind = XMLElement::TYPE_END;
                    continue;
                }
                if (c == u'?' && kind == XMLElement::TYPE_START && element->mValue.empty()) {
                    kind = XMLElement::TYPE_INSTRUCTION;
                    continue;
                }
                if (IsXMLSpace(c)) {
                    if (!element->mValue.empty()) {
                        // The blank after "!--" is what turns the tag into a comment, and it is
                        // not kept in the body.
                        pendingSpace = true;
                        if (kind == XMLElement::TYPE_START && element->mValue == u"!--")
                            kind = XMLElement::TYPE_COMMENT;
                    }
                    continue;
                }
                // The accepted blanks are handled above, so what arrives here is a stray control
                // character. Within quotes this test is not reached.
                if (c <= 0x20)
                    return Fail(u"Illegal Character");
            }

            storeChar(c);
        }

        // Finishing: an attribute still being built is completed ("/" of a
        // self-closing tag lands here and is kept out of the order).
        if (!attrName.empty())
            completeAttribute();
        element->mValue = DecodeEntities(element->mValue);

        // Starting over clears the element, so a file that ends after a skipped comment still ends
        // normally.
        if (element->mType == XMLElement::TYPE_COMMENT && !mAllowComments)
            continue;
        return true;
    }
}

} // namespace Korvo
