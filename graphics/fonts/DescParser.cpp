/*
 * Turns the bytes of a descriptor file into executed commands and converts their parameters for
 * handlers. LoadDescriptor decodes the bytes to 16-bit characters, collects one command at a time
 * in mCurrentLine and passes it to ParseLine, which has Tokenize build a tree of words and lists
 * and gives that tree to HandleCommand. Handlers can call the DataTo functions on the parameters
 * and DefineValue to store named values, which later commands see through GetDefine, so the order
 * of commands in a file matters. Failures travel back as false, with Error keeping the text.
 */
#include "graphics/fonts/DescParser.h"

#include "core/PakFile.h"
#include "core/StringUtil.h"
#include "graphics/AppServices.h"

#include <cstdint>
#include <utility>

namespace Korvo {

// ---------------------------------------------------------------- values

std::unique_ptr<DataElement> SingleDataElementW::Clone() const
{
    return std::make_unique<SingleDataElementW>(*this);
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    mElementVector.reserve(other.mElementVector.size());
    for (const auto& e : other.mElementVector)
        mElementVector.push_back(e->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this != &other) {
        // Cloned before the old elements go, so that assigning a list one of
        // its own nested lists is safe.
        std::vector<std::unique_ptr<DataElement>> copy;
        copy.reserve(other.mElementVector.size());
        for (const auto& e : other.mElementVector)
            copy.push_back(e->Clone());
        // The old elements are freed here. If other was one of them it is gone after this line, so
        // nothing below may read it.
        mElementVector = std::move(copy);
    }
    return *this;
}

std::unique_ptr<DataElement> ListDataElement::Clone() const
{
    return std::make_unique<ListDataElement>(*this);
}

// ---------------------------------------------------------------- helpers

namespace {

// The 8-bit code page is Latin-1: units above 255 cannot be shown and become
// '?'. The error box takes each text into a buffer of 256 bytes, so a longer
// text is cut at 255 characters.
std::string ToAnsi(const std::u16string& text)
{
    constexpr std::size_t kMaxChars = 255;
    std::string out;
    const std::size_t n = text.size() < kMaxChars ? text.size() : kMaxChars;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        out.push_back(c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    }
    return out;
}

bool IsQuote(char16_t c)
{
    return c == u'\'' || c == u'"';
}

// The characters of a descriptor file, from its bytes.
class DescReader {
public:
    // A two-byte mark picks the decoding and is skipped: FF FE means low byte first, FE FF high
    // byte first. Without a mark each byte is one character from 0 to 255.
    explicit DescReader(std::string bytes) : mBytes(std::move(bytes))
    {
        if (mBytes.size() >= 2) {
            const auto b0 = static_cast<unsigned char>(mBytes[0]);
            const auto b1 = static_cast<unsigned char>(mBytes[1]);
            if (b0 == 0xFF && b1 == 0xFE) {
                mMode = Mode::Utf16LE;
                mPos = 2;
            } else if (b0 == 0xFE && b1 == 0xFF) {
                mMode = Mode::Utf16BE;
                mPos = 2;
            }
        }
    }

    bool IsWide() const { return mMode != Mode::Bytes; }

    // The next character, or -1 at the end. A half unit at the end is the end.
    int32_t Next()
    {
        if (mHavePushed) {
            mHavePushed = false;
            return mPushed;
        }
        if (mMode == Mode::Bytes) {
            if (mPos >= mBytes.size())
                return -1;
            return static_cast<unsigned char>(mBytes[mPos++]);
        }
        // mPos never passes the size: it starts at 2 only when two bytes exist and moves by 2 only
        // after this test. The unsigned subtraction therefore cannot wrap.
        if (mBytes.size() - mPos < 2) {
            mPos = mBytes.size();
            return -1;
        }
        const auto a = static_cast<unsigned char>(mBytes[mPos]);
        const auto b = static_cast<unsigned char>(mBytes[mPos + 1]);
        mPos += 2;
        return mMode == Mode::Utf16LE ? (a | b << 8) : (a << 8 | b);
    }

    void PushBack(char16_t c)
    {
        mHavePushed = true;
        mPushed = c;
    }

private:
    enum class Mode { Bytes, Utf16LE, Utf16BE };
    std::string mBytes;
    std::size_t mPos = 0;
    Mode mMode = Mode::Bytes;
    bool mHavePushed = false;
    char16_t mPushed = 0;
};

bool ReadWholeFile(const std::string& fileName, std::string& out)
{
    // Read as bytes through PakFRead: the character reader of packed entries
    // drops carriage-return bytes, which would break 16-bit text.
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return false;
    out.clear();
    char chunk[4096];
    for (;;) {
        const std::size_t got = PakFRead(chunk, 1, sizeof(chunk), file);
        if (got == 0)
            break;
        out.append(chunk, got);
    }
    PakFClose(file);
    return true;
}

} // namespace

// ---------------------------------------------------------------- parser

DescParserW::DescParserW() = default;
DescParserW::~DescParserW() = default;

bool DescParserW::Error(const std::u16string& text)
{
    mError = text;
    return false;
}

const DataElement* DescParserW::GetDefine(const std::u16string& name) const
{
    // The pointer returned belongs to mDefineMap and dies when DefineValue replaces that name;
    // clone the value to keep it longer.
    auto it = mDefineMap.find(WStringToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

// Each round of the outer loop gathers one command and executes it before the next is read, so a
// handler's new Defines, or a change to mCmdSep, take effect from the following command.
// mDefineMap is not cleared, and Defines from an earlier file remain usable. A file that does not
// open leaves mError empty.
bool DescParserW::LoadDescriptor(const std::string& fileName)
{
    mError.clear();
    mCurrentLineNum = 0;
    // Text left over from an earlier call would be glued to the first command.
    mCurrentLine.clear();

    std::string bytes;
    if (!ReadWholeFile(fileName, bytes))
        return false;
    DescReader reader(std::move(bytes));

    bool ok = true;
    int lineCount = 0;
    bool atEnd = false;
    while (ok && !atEnd) {
        bool atLineStart = true;
        bool blankSeen = false;
        bool inComment = false;
        bool inSingle = false;
        bool inDouble = false;
        bool escapePending = false;

        // The line number is taken with a command's first character. With two newlines read so far
        // it is 3, and it stays 3 however many lines the command covers.
        auto append = [&](char16_t c) {
            if (mCurrentLine.empty())
                mCurrentLineNum = lineCount + 1;
            mCurrentLine.push_back(c);
        };
        auto appendHeldEscape = [&]() {
            if (escapePending) {
                append(u'\\');
                escapePending = false;
            }
        };

        for (;;) {
            const int32_t next = reader.Next();
            if (next < 0) {
                atEnd = true;
                break;
            }
            const auto c = static_cast<char16_t>(next);
            if (reader.IsWide() && c == 0xFFFF)
                break;
            if (c == u'\r')
                continue;
            const bool blank = c == u' ' || c == u'\t';
            if (c == u'\n')
                ++lineCount;
            // Leading blanks and empty lines are dropped. A new command also starts in this state,
            // so a '#' straight after a ';' begins a comment although it is not first on its line.
            if (atLineStart) {
                if (blank) {
                    blankSeen = true;
                    continue;
                }
                if (c == u'\n')
                    continue;
                // An unindented line ends the pending command, but its first character is already
                // read. It goes back to the reader and opens the next command; mCurrentLine is
                // empty by then, so this test does not stop at it again.
                if ((mCmdSep & CMDSEP_NO_INDENT) && !blankSeen && !mCurrentLine.empty()) {
                    reader.PushBack(c);
                    break;
                }
                atLineStart = false;
                if (c == u'#') {
                    inComment = true;
                    continue;
                }
            }
            // The newline is kept as part of the command, where it separates words for Tokenize
            // and keeps the lines apart in an error message. A comment's newline is dropped with
            // the comment.
            if (c == u'\n') {
                atLineStart = true;
                blankSeen = false;
                if (inComment) {
                    inComment = false;
                    continue;
                }
                appendHeldEscape();
                append(c);
                continue;
            }
            if (inComment)
                continue;

            const bool quoted = inSingle || inDouble;
            // Inside quotes a backslash is held until the next character shows what it escapes, so
            // that an escaped quote does not close the string. It is then written out as well,
            // because Tokenize removes escapes; a pair stays a pair here and becomes one backslash
            // there.
            if (c == u'\\') {
                if (!quoted) {
                    append(c);
                } else if (escapePending) {
                    append(u'\\');
                    append(u'\\');
                    escapePending = false;
                } else {
                    escapePending = true;
                }
                continue;
            }
            if (c == u'\'' && !inDouble) {
                if (escapePending) {
                    appendHeldEscape();
                } else {
                    inSingle = !inSingle;
                }
                append(c);
                continue;
            }
            if (c == u'"' && !inSingle) {
                if (escapePending) {
                    appendHeldEscape();
                } else {
                    inDouble = !inDouble;
                }
                append(c);
                continue;
            }
            if (c == u';' && !quoted && (mCmdSep & CMDSEP_SEMICOLON))
                break;
            appendHeldEscape();
            append(c);
        }

        // The last command of a file is executed even without a closing ';'. mCurrentLine stays
        // filled during ParseLine so that FormatErrorMessage can quote it, and the copy keeps the
        // text being parsed steady if a handler alters the member.
        if (!mCurrentLine.empty()) {
            const std::u16string command = mCurrentLine;
            if (!ParseLine(command))
                ok = false;
        }
        if (ok)
            mCurrentLine.clear();
    }

    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return ok;
}

bool DescParserW::ParseLine(const std::u16string& text)
{
    ListDataElement command;
    if (!Tokenize(text, command))
        return false;
    if (command.mElementVector.empty())
        return true;
    if (command.mElementVector.front()->mIsList) {
        Error(u"Missing Command");
        return false;
    }
    return HandleCommand(command);
}

bool DescParserW::Tokenize(const std::u16string& text, ListDataElement& target)
{
    // levels is the path of open lists, with target at the bottom and the innermost list last.
    // word is the word being built; null means that the next ordinary character starts a new one.
    // On failure target keeps what was added so far.
    std::vector<ListDataElement*> levels{&target};
    SingleDataElementW* word = nullptr;
    bool inSingle = false;
    bool inDouble = false;
    bool escape = false;

    auto append = [&](char16_t c) {
        if (!word) {
            auto fresh = std::make_unique<SingleDataElementW>();
            word = fresh.get();
            levels.back()->mElementVector.push_back(std::move(fresh));
        }
        word->mString.push_back(c);
    };

    for (char16_t c : text) {
        if (escape) {
            append(c);
            escape = false;
            continue;
        }
        // Quotes do not end a word: 'It''s' closes and reopens, and stays a single word with its
        // four quote characters for Unquote to resolve.
        if (c == u'\'') {
            if (!inDouble)
                inSingle = !inSingle;
            append(c);
            continue;
        }
        if (c == u'"') {
            if (!inSingle)
                inDouble = !inDouble;
            append(c);
            continue;
        }
        if (c == u'\\') {
            escape = true;
            continue;
        }
        if (inSingle || inDouble) {
            append(c);
            continue;
        }
        switch (c) {
        case u')':
            if (levels.size() == 1) {
                Error(u"Unexpected List End");
                return false;
            }
            levels.pop_back();
            word = nullptr;
            break;
        case u'(': {
            // A list must be separated from a word before it: a(b) fails, while a (b) gives a word
            // and a list.
            if (word) {
                Error(u"Unexpected List Start");
                return false;
            }
            auto list = std::make_unique<ListDataElement>();
            ListDataElement* nested = list.get();
            levels.back()->mElementVector.push_back(std::move(list));
            levels.push_back(nested);
            break;
        }
        case u' ':
        case u'\t':
        case u'\n':
        case u',':
            word = nullptr;
            break;
        default:
            append(c);
            break;
        }
    }

    bool ok = true;
    if (inSingle) {
        Error(u"Unterminated Single Quotes");
        ok = false;
    } else if (inDouble) {
        Error(u"Unterminated Double Quotes");
        ok = false;
    }
    if (levels.size() > 1) {
        Error(u"Unterminated List");
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- conversions

bool DescParserW::IsImmediate(const std::u16string& word)
{
    if (word.empty())
        return false;
    const char16_t c = word[0];
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || IsQuote(c);
}

std::u16string DescParserW::Unquote(const std::u16string& text)
{
    if (text.empty() || !IsQuote(text[0]))
        return text;
    const char16_t q = text[0];
    std::u16string out;
    out.reserve(text.size());
    // A quote of the opening kind is kept only when the character before it is the same quote. In
    // 'It''s' the opening quote, the first of the pair and the closing quote go, the second of the
    // pair stays, and the result is It's.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != q || (i > 0 && text[i - 1] == q))
            out.push_back(text[i]);
    }
    return out;
}

bool DescParserW::DereferenceList(const ListDataElement& list, ListDataElement& out)
{
    // Built aside, so that out may be the list itself or one of its parts.
    ListDataElement result;
    for (const auto& element : list.mElementVector) {
        if (element->mIsList) {
            auto nested = std::make_unique<ListDataElement>();
            if (!DereferenceList(static_cast<const ListDataElement&>(*element), *nested))
                return false;
            result.mElementVector.push_back(std::move(nested));
            continue;
        }
        const std::u16string& word = static_cast<const SingleDataElementW&>(*element).mString;
        if (word.empty())
            continue;
        if (IsQuote(word[0])) {
            result.mElementVector.push_back(std::make_unique<SingleDataElementW>(Unquote(word)));
        } else if (IsImmediate(word)) {
            result.mElementVector.push_back(element->Clone());
        } else {
            const DataElement* define = GetDefine(word);
            if (!define) {
                Error(u"Unable to Dereference \"" + word + u"\"");
                return false;
            }
            // A Define that is a list goes in as one nested element, not spread out: with A as (1,
            // 2), the list (A, 3) becomes ((1, 2), 3). Its elements need no second lookup, because
            // DefineValue resolved them when storing the list.
            result.mElementVector.push_back(define->Clone());
        }
    }
    out.mElementVector = std::move(result.mElementVector);
    return true;
}

// A word that names no Define is no error and gives its own text. The lookup goes one step: if X
// holds the word Y, the result is Y even when Y has since been defined.
bool DescParserW::DataToString(const DataElement& value, std::u16string& out)
{
    if (value.mIsList)
        return false;
    const DataElement* word = &value;
    if (const DataElement* define = GetDefine(static_cast<const SingleDataElementW&>(value).mString)) {
        if (define->mIsList)
            return false;
        word = define;
    }
    out = Unquote(static_cast<const SingleDataElementW*>(word)->mString);
    return true;
}

bool DescParserW::DataToList(const DataElement& value, ListDataElement& out)
{
    if (value.mIsList)
        return DereferenceList(static_cast<const ListDataElement&>(value), out);
    const DataElement* define = GetDefine(static_cast<const SingleDataElementW&>(value).mString);
    if (!define || !define->mIsList)
        return false;
    out = static_cast<const ListDataElement&>(*define);
    return true;
}

bool DescParserW::DataToStringVector(const DataElement& value, std::vector<std::u16string>& out)
{
    out.clear();
    ListDataElement temp;
    const ListDataElement* list = nullptr;
    if (value.mIsList) {
        if (!DereferenceList(static_cast<const ListDataElement&>(value), temp))
            return false;
        list = &temp;
    } else {
        // A lone word has to name a Define, so a single number must be written as a list: (5) is
        // accepted, while 5 raises the dereference error unless something is defined under that
        // name.
        const std::u16string& name = static_cast<const SingleDataElementW&>(value).mString;
        const DataElement* define = GetDefine(name);
        if (!define) {
            Error(u"Unable to Dereference \"" + name + u"\"");
            return false;
        }
        if (!define->mIsList)
            return false;
        list = static_cast<const ListDataElement*>(define);
    }
    for (const auto& element : list->mElementVector) {
        if (element->mIsList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElementW&>(*element).mString);
    }
    return true;
}

// One element that does not convert empties the whole result, so a caller is not left with half a
// vector. DataToDoubleVector follows the same rule.
bool DescParserW::DataToIntVector(const DataElement& value, std::vector<int>& out)
{
    out.clear();
    std::vector<std::u16string> texts;
    if (!DataToStringVector(value, texts))
        return false;
    out.reserve(texts.size());
    for (const auto& text : texts) {
        int n = 0;
        if (!WStringToInt(text, n)) {
            out.clear();
            return false;
        }
        out.push_back(n);
    }
    return true;
}

bool DescParserW::DataToDoubleVector(const DataElement& value, std::vector<double>& out)
{
    out.clear();
    std::vector<std::u16string> texts;
    if (!DataToStringVector(value, texts))
        return false;
    out.reserve(texts.size());
    for (const auto& text : texts) {
        double d = 0;
        if (!WStringToDouble(text, d)) {
            out.clear();
            return false;
        }
        out.push_back(d);
    }
    return true;
}

std::u16string DescParserW::DataElementToString(const DataElement& value)
{
    if (!value.mIsList)
        return static_cast<const SingleDataElementW&>(value).mString;
    std::u16string out = u"(";
    const auto& elements = static_cast<const ListDataElement&>(value).mElementVector;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += u", ";
        out += DataElementToString(*elements[i]);
    }
    out += u")";
    return out;
}

// Values are stored as copies, so redefining A later leaves a list built from it unchanged. The
// copy is finished before the map entry is replaced, which lets value be the name's own old value.
// A quoted word keeps its quotes here, and DataToString removes them on reading.
bool DescParserW::DefineValue(const std::u16string& name, const DataElement& value)
{
    std::unique_ptr<DataElement> stored;
    if (value.mIsList) {
        auto list = std::make_unique<ListDataElement>();
        if (!DereferenceList(static_cast<const ListDataElement&>(value), *list))
            return false;
        stored = std::move(list);
    } else if (const DataElement* define = GetDefine(static_cast<const SingleDataElementW&>(value).mString)) {
        stored = define->Clone();
    } else {
        stored = value.Clone();
    }
    mDefineMap[WStringToUpper(name)] = std::move(stored);
    return true;
}

// ---------------------------------------------------------------- errors

std::string DescParserW::FormatErrorMessage(const std::string& errorPrefix, const std::u16string& error) const
{
    // The error and the command are cut to 255 characters separately, so a long command cannot
    // push out the error text. When ParseLine is called outside a file mCurrentLine is normally
    // empty, and the message then ends after the error.
    std::string message = errorPrefix + ToAnsi(error);
    if (!mCurrentLine.empty())
        message += " on Line " + StrFormat("%d:\r\n\r\n", mCurrentLineNum) + ToAnsi(mCurrentLine);
    return message;
}

bool DescParserW::ReportFatalError(const std::string& errorPrefix, const std::u16string& error)
{
    PopupFatalError(FormatErrorMessage(errorPrefix, error));
    return false;
}

std::string FontDescriptorErrorPrefix(const std::string& fileName)
{
    return "Font Descriptor Error in " + fileName + "\r\n";
}

} // namespace Korvo
