// A font of fixed cells for tests of text fields, free of GoogleTest so that
// a fuzz target can use it too.
#pragma once

#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <string>

namespace KorvoTest::edittest {

// Each character is a cell `advance` pixels wide, except '#', which the font
// cannot show (width 0). A character draws as a bar 4 pixels wide, 2 pixels
// in from the cell's left edge, from the top of the ascent over the full
// height, so the gaps between characters show what lies under the text.
// Ascent 12, height 16.
class CellFont : public Korvo::Font {
public:
    explicit CellFont(int advance = 8) : mAdvance(advance)
    {
        mAscent = 12;
        mHeight = 16;
    }
    int CharWidth(char16_t c) override { return c == u'#' ? 0 : mAdvance; }
    int CharWidthKern(char16_t c, char16_t) override { return CharWidth(c); }
    int StringWidth(const std::u16string& text) override
    {
        int width = 0;
        for (char16_t c : text)
            width += CharWidth(c);
        return width;
    }
    void DrawString(Korvo::Graphics* g, int x, int y, const std::u16string& text, const Korvo::Color& color,
                    const Korvo::Rect&) override
    {
        Korvo::Color old = g->mColor;
        g->SetColor(color);
        for (char16_t c : text) {
            if (CharWidth(c) > 0)
                g->FillRect(x + 2, y - mAscent, 4, mHeight);
            x += CharWidth(c);
        }
        g->SetColor(old);
    }
    void DrawStringW(Korvo::Graphics* g, int x, int y, const std::u16string& text, const Korvo::Color& color,
                     const Korvo::Rect& clip) override
    {
        DrawString(g, x, y, text, color, clip);
    }
    Korvo::Font* Duplicate() override { return new CellFont(*this); }

    int mAdvance;
};

} // namespace KorvoTest::edittest
