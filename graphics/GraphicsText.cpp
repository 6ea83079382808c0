// Text output of the drawing context: single lines with inline colour tags
// and justification, and the word-wrapping writers built on them.
#include "graphics/DrawWatch.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace Korvo {

namespace {

constexpr char16_t kCaret = u'^';
// A tag is the caret, six characters and a closing character.
constexpr size_t kTagLength = 8;

int Saturate(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Truncation toward zero, defined for any double.
int64_t TruncToInt64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.0e18)
        return INT64_MAX;
    if (v <= -9.0e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// alpha * 2^24 + red * 2^16 + green * 2^8 + blue, as the int the writers
// pass around (so opaque white is -1).
int PackColor(const Color& color)
{
    const uint32_t packed = uint32_t(color.mAlpha) * 0x1000000u + uint32_t(color.mRed) * 0x10000u +
                            uint32_t(color.mGreen) * 0x100u + uint32_t(color.mBlue);
    return static_cast<int>(packed);
}

// A hexadecimal digit's value; anything else counts as 0.
uint32_t HexDigit(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return uint32_t(ch - u'0');
    if (ch >= u'A' && ch <= u'F')
        return uint32_t(ch - u'A' + 10);
    if (ch >= u'a' && ch <= u'f')
        return uint32_t(ch - u'a' + 10);
    return 0;
}

// The colour a tag starting at the caret `at` names. Six characters
// beginning with 'o' are the restore colour when they spell "oldclr" and
// black otherwise.
uint32_t TagColor(const std::u16string& text, size_t at, int restoreColor)
{
    if (text[at + 1] == u'o')
        return text.compare(at + 1, 6, u"oldclr") == 0 ? static_cast<uint32_t>(restoreColor) : 0u;
    uint32_t color = 0;
    for (size_t i = 1; i <= 6; ++i)
        color = (color << 4) | HexDigit(text[at + i]);
    return color;
}

} // namespace

int Graphics::WriteString(const std::u16string& text, int x, int y, int width, int justification, bool draw,
                          int start, int length, int restoreColor)
{
    Font* font = mFont;
    if (font == nullptr)
        return 0;

    if (restoreColor == -1)
        restoreColor = PackColor(mColor);

    int64_t left = x;
    if (draw && (justification == 0 || justification == 1)) {
        const int64_t measured = WriteString(text, x, y, width, -1, false, start, length, restoreColor);
        if (justification == 0)
            left += (int64_t(width) - measured) / 2;
        else
            left += int64_t(width) - measured;
    }

    // A start outside the text is held to it rather than read past it.
    const size_t size = text.size();
    const size_t begin = start < 0 ? 0 : std::min(size_t(start), size);
    const size_t end = length < 0 || size_t(length) > size - begin ? size : begin + size_t(length);

    std::u16string segment;
    int64_t sum = 0;
    auto drawSegment = [&]() {
        if (draw && !segment.empty()) {
            WatchedText watched(*this, *font, segment, Saturate(left + sum), y);
            font->DrawString(this, Saturate(left + sum), y, segment, mColor, mClip);
        }
    };

    size_t i = begin;
    while (i < end) {
        const char16_t ch = text[i];
        if (ch != kCaret || !mWriteColoredString) {
            segment += ch;
            ++i;
            continue;
        }
        if (i + 1 < end && text[i + 1] == kCaret) {
            segment += kCaret;
            i += 2;
            continue;
        }
        // Too close to the end to hold a tag: the rest is dropped.
        if (end - i < kTagLength)
            break;

        const uint32_t color = TagColor(text, i, restoreColor);
        if (draw) {
            drawSegment();
            mColor.mRed = int((color >> 16) & 0xFF);
            mColor.mGreen = int((color >> 8) & 0xFF);
            mColor.mBlue = int(color & 0xFF);
        }
        if (!segment.empty())
            sum += font->StringWidth(segment);
        segment.clear();
        i += kTagLength;
    }

    drawSegment();
    if (!segment.empty())
        sum += font->StringWidth(segment);
    return Saturate(sum);
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::u16string& text, int lineSpacing, int justification,
                               int* widestLine, int length, int* lastWidth)
{
    Font* font = mFont;
    if (font == nullptr) {
        if (widestLine != nullptr)
            *widestLine = 0;
        return 0;
    }

    const Color startColor = mColor;
    // Opaque colours lose their alpha byte so that opaque white does not
    // read as -1, "the current colour", in the lines below.
    int restoreColor = PackColor(mColor);
    if ((static_cast<uint32_t>(restoreColor) & 0xFF000000u) == 0xFF000000u)
        restoreColor = static_cast<int>(static_cast<uint32_t>(restoreColor) & 0x00FFFFFFu);

    if (lineSpacing == -1)
        lineSpacing = font->GetLineSpacing();

    const size_t size = text.size();
    const size_t limit = length < 0 ? size : std::min(size_t(length), size);
    const int64_t wrapWidth = rect.mWidth;
    const bool wantWidths = widestLine != nullptr || lastWidth != nullptr;

    int64_t lineOffset = int64_t(font->GetAscent()) - font->GetAscentPadding();
    int startOffset = lastWidth != nullptr ? *lastWidth : 0;

    int widest = 0;
    bool anyLine = false;
    int lastExtent = 0;
    // A line that has been laid out: how far it reaches from rect.mX.
    auto countLine = [&](int64_t lineWidth) {
        const int extent = Saturate(int64_t(startOffset) + lineWidth);
        widest = std::max(widest, extent);
        lastExtent = extent;
        anyLine = true;
    };
    auto writeLine = [&](size_t from, size_t count, bool draw) {
        return WriteString(text, Saturate(int64_t(rect.mX) + startOffset), Saturate(rect.mY + lineOffset),
                           rect.mWidth, justification, draw, Saturate(int64_t(from)), Saturate(int64_t(count)),
                           restoreColor);
    };

    const size_t none = SIZE_MAX;
    int64_t running = startOffset;
    char16_t prev = 0;
    size_t lineStart = 0;
    size_t lastSpace = none;
    size_t pos = 0;
    while (pos < size) {
        const size_t charStart = pos;
        const char16_t ch = text[pos];
        if (ch == kCaret && mWriteColoredString && pos + 1 < size) {
            if (text[pos + 1] != kCaret) {
                pos += kTagLength; // the tag takes no room
                continue;
            }
            ++pos; // "^^" is measured as the one caret it writes
        } else if (ch == u' ') {
            lastSpace = pos;
        } else if (ch == u'\n') {
            lastSpace = pos;
            running = wrapWidth + 1;
        }

        running += font->CharWidthKern(ch, prev);
        prev = ch;
        if (running <= wrapWidth) {
            ++pos;
            continue;
        }

        if (lastSpace == none) {
            // Cut inside the word, before the character that did not fit
            // but after at least one. A "^^" pair counts as one character,
            // so it is never split into a lone caret at the end of one line
            // and a caret that would open a bogus tag on the next.
            const size_t lineEnd = charStart > lineStart ? charStart : pos + 1;
            const size_t shown = std::min(lineEnd, limit);
            if (shown <= lineStart)
                break; // the length limit leaves nothing of this line: done
            countLine(writeLine(lineStart, shown - lineStart, true));
            lineStart = lineEnd;
            pos = lineEnd;
        } else {
            const size_t shown = std::min(lastSpace, limit);
            if (shown > lineStart) {
                const int64_t baseline = TruncToInt64(double(rect.mY + lineOffset) + double(mTranslateY));
                const bool visible = baseline >= mClip.mY &&
                                     baseline < int64_t(mClip.mY) + mClip.mHeight + lineSpacing;
                if (visible)
                    countLine(writeLine(lineStart, shown - lineStart, true));
                else
                    countLine(wantWidths ? writeLine(lineStart, shown - lineStart, false) : 0);
            } else {
                countLine(0);
            }
            pos = lastSpace + 1;
            if (ch != u'\n') {
                while (pos < size && text[pos] == u' ')
                    ++pos;
            }
            lineStart = pos;
        }

        lineOffset += lineSpacing;
        running = 0;
        startOffset = 0;
        prev = 0;
        lastSpace = none;
    }

    if (lineStart < size) {
        const size_t shown = std::min(size, limit);
        if (shown > lineStart) {
            countLine(writeLine(lineStart, shown - lineStart, true));
            lineOffset += lineSpacing;
        }
    } else if (size > 0 && text.back() == u'\n') {
        // The empty line after a closing line feed.
        lineOffset += lineSpacing;
        startOffset = 0;
        countLine(0);
    }

    mColor = startColor;
    if (widestLine != nullptr)
        *widestLine = widest;
    if (lastWidth != nullptr && anyLine)
        *lastWidth = lastExtent;
    return Saturate(lineOffset - lineSpacing + font->GetDescent());
}

int Graphics::DrawStringWordWrapped(const std::u16string& text, int x, int y, int width, int lineSpacing,
                                    int justification, int* widestLine)
{
    if (mFont == nullptr) {
        if (widestLine != nullptr)
            *widestLine = 0;
        return 0;
    }
    const int top = Saturate(int64_t(y) + mFont->GetAscentPadding() - mFont->GetAscent());
    return WriteWordWrapped(Rect(x, top, width, 0), text, lineSpacing, justification, widestLine, -1, nullptr);
}

int Graphics::GetWordWrappedHeight(int width, const std::u16string& text, int lineSpacing, int* widestLine)
{
    return GetWordWrappedHeight(width, text, lineSpacing, -1, widestLine);
}

int Graphics::GetWordWrappedHeight(int width, const std::u16string& text, int lineSpacing, int length,
                                   int* widestLine)
{
    // A context without destination draws nothing; only the font is taken
    // over, so this context's colour, clip and tag switch play no part.
    Graphics measure;
    measure.mFont = mFont;
    return measure.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, widestLine, length, nullptr);
}

} // namespace Korvo
