// The interface through which the drawing context, the text writer and the
// widgets measure and draw text. Image fonts and system fonts implement it;
// users hold fonts by Font pointer and never need to know the kind.
//
// Every measuring and drawing operation comes in a plain form and a W form
// that take the same 16-bit text. An image font's plain form looks only at
// the low 8 bits of each character, its W form at the full code.
#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <string>

namespace Korvo {

class Graphics;

class Font {
public:
    Font();
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font();

    virtual int GetAscent();
    virtual int GetAscentPadding();
    // Height minus ascent.
    virtual int GetDescent();
    virtual int GetHeight();
    virtual int GetLineSpacingOffset();
    // Height plus the line-spacing offset: the step from one line to the next.
    virtual int GetLineSpacing();

    // Widths in pixels; the base font measures everything as 0.
    virtual int StringWidth(const std::u16string& text);
    // StringWidth of the one-character text (also for the character 0).
    virtual int CharWidth(char16_t ch);
    // CharWidth of the character; the previous one is not looked at.
    virtual int CharWidthKern(char16_t ch, char16_t prevCh);
    virtual int StringWidthW(const std::u16string& text);
    // StringWidthW of the text the character makes up to its terminator, so
    // the character 0 measures the empty text.
    virtual int CharWidthW(char16_t ch);
    // The plain CharWidth of the character; the previous one is not looked
    // at.
    virtual int CharWidthKernW(char16_t ch, char16_t prevCh);

    // x is the left edge of the text and y its baseline, both before the
    // context's translation; the caller passes its colour and clip. The base
    // font draws nothing.
    virtual void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                            const Rect& clipRect);
    virtual void DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                             const Rect& clipRect);

    // A new, independent copy of this font; the caller owns it.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    // The empty part of the ascent above the tallest glyphs.
    int mAscentPadding = 0;
    int mHeight = 0;
    // Added to the height to step from one line to the next; may be negative.
    int mLineSpacingOffset = 0;
};

} // namespace Korvo
