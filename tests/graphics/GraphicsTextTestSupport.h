// Fake fonts of the text-output tests.
#pragma once

#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include "tests/support/GraphicsTestSupport.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace texttest {

inline std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t ch : text)
        out += ch == u'\n' ? '|' : ch < 0x80 ? char(ch) : '?';
    return out;
}

// Every character is 10 pixels wide unless given a width of its own.
// Ascent 10 with 2 of padding, height 14 and a line-spacing offset of 2:
// line spacing 16, descent 4, and a wrapped block's first baseline lies 8
// below its top. Logs each DrawString as "x,y #aarrggbb 'text'".
class FixedFont : public Korvo::Font {
public:
    FixedFont()
    {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 14;
        mLineSpacingOffset = 2;
    }

    int StringWidth(const std::u16string& text) override
    {
        int width = 0;
        for (char16_t ch : text) {
            auto it = mWidths.find(ch);
            width += it != mWidths.end() ? it->second : mAdvance;
        }
        return width;
    }
    void DrawString(Korvo::Graphics* g, int x, int y, const std::u16string& text, const Korvo::Color& color,
                    const Korvo::Rect& clip) override
    {
        mGraphics.push_back(g);
        mClips.push_back(clip);
        mCalls.push_back(gfxtest::Fmt("%d,%d %s '%s'", x, y, gfxtest::C(color).c_str(), Narrow(text).c_str()));
    }
    Korvo::Font* Duplicate() override { return new FixedFont(*this); }

    // The calls so far, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(mCalls);
        mGraphics.clear();
        mClips.clear();
        return calls;
    }

    int mAdvance = 10;
    std::map<char16_t, int> mWidths;
    std::vector<std::string> mCalls;
    std::vector<Korvo::Graphics*> mGraphics;
    std::vector<Korvo::Rect> mClips;
};

// Also logs the character pairs the wrapper measures with.
class KernLogFont : public FixedFont {
public:
    int CharWidthKern(char16_t ch, char16_t prev) override
    {
        mPairs.push_back(Narrow(std::u16string(1, ch)) + (prev == 0 ? std::string("<none>") : Narrow(std::u16string(1, prev))));
        return FixedFont::CharWidthKern(ch, prev);
    }

    std::vector<std::string> mPairs;
};

} // namespace texttest
