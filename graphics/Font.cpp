/*
 * Gives the base font's defaults: the metrics come from the public fields, and the width calls
 * funnel into StringWidth or StringWidthW, so a derived font that overrides those two changes the
 * character widths with them.
 */
#include "graphics/Font.h"

namespace Korvo {

Font::Font() = default;

Font::~Font() = default;

int Font::GetAscent()
{
    return mAscent;
}

int Font::GetAscentPadding()
{
    return mAscentPadding;
}

int Font::GetDescent()
{
    return mHeight - mAscent;
}

int Font::GetHeight()
{
    return mHeight;
}

int Font::GetLineSpacingOffset()
{
    return mLineSpacingOffset;
}

int Font::GetLineSpacing()
{
    return mHeight + mLineSpacingOffset;
}

int Font::StringWidth(const std::u16string&)
{
    return 0;
}

int Font::CharWidth(char16_t ch)
{
    return StringWidth(std::u16string(1, ch));
}

int Font::CharWidthKern(char16_t ch, char16_t)
{
    return CharWidth(ch);
}

int Font::StringWidthW(const std::u16string&)
{
    return 0;
}

int Font::CharWidthW(char16_t ch)
{
    return StringWidthW(ch == 0 ? std::u16string() : std::u16string(1, ch));
}

int Font::CharWidthKernW(char16_t ch, char16_t)
{
    // Goes to the plain CharWidth, so a font whose W widths differ must override this too.
    return CharWidth(ch);
}

void Font::DrawString(Graphics*, int, int, const std::u16string&, const Color&, const Rect&) {}

void Font::DrawStringW(Graphics*, int, int, const std::u16string&, const Color&, const Rect&) {}

} // namespace Korvo
