/*
 * Cuts a text into lines by overwriting the line ends with NULs once, in the constructor; NextLine
 * then moves a cursor over the runs between them, so CR LF pairs and empty lines vanish as gaps.
 */
#include "core/StrParser.h"

#include <cstring>

namespace com_string {

StrParser_t::StrParser_t(const char* text, std::size_t length)
    : mText(new char[length + 1]), mLength(text ? length : 0)
{
    if (mLength > 0)
        std::memcpy(mText.get(), text, mLength);
    mText[mLength] = '\0';
    for (std::size_t i = 0; i < mLength; ++i) {
        char& c = mText[i];
        if (c == '\t')
            c = ' ';
        else if (c == '\r' || c == '\n')
            c = '\0';
    }
}

StrParser_t::~StrParser_t() = default;

char* StrParser_t::NextLine()
{
    for (;;) {
        while (mCursor < mLength && mText[mCursor] == '\0')
            ++mCursor;
        if (mCursor >= mLength)
            return nullptr;
        char* line = &mText[mCursor];
        bool blanksOnly = true;
        while (mCursor < mLength && mText[mCursor] != '\0') {
            if (mText[mCursor] != ' ')
                blanksOnly = false;
            ++mCursor;
        }
        // Only a ';' in the first column marks a comment; after leading blanks it counts as text.
        if (line[0] != ';' && !blanksOnly)
            return line;
    }
}

} // namespace com_string
