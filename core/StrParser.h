// Line reader of the sound descriptions: walks a private copy of a text line by
// line, skipping empty lines, lines of blanks and ';' comment lines.
#pragma once

#include <cstddef>
#include <memory>

namespace com_string {

class StrParser_t {
public:
    // Copies length bytes of text. In the copy every tab becomes a blank and
    // every CR and LF a NUL, so each line is a zero-terminated string.
    StrParser_t(const char* text, std::size_t length);
    virtual ~StrParser_t();
    StrParser_t(const StrParser_t&) = delete;
    StrParser_t& operator=(const StrParser_t&) = delete;

    // The next line that is neither blank-only nor a comment, as a pointer into
    // the copy (not trimmed; valid while the parser lives), or null at the end.
    char* NextLine();

private:
    std::unique_ptr<char[]> mText;
    std::size_t mLength;
    std::size_t mCursor = 0;
};

} // namespace com_string
