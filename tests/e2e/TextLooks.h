// Whether the words of a screen read at a glance, judged from the frames the
// player gets: where a label's letters go on the screen, the contrast of its
// colour against every pixel behind them (the frame drawn with the label
// hidden), measured as readers of the web's accessibility rules measure it
// (relative luminance, 4.5:1 for text, 3:1 for text over 24 pixels).
#pragma once

#include "tests/e2e/BoardLooks.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace textlooks {

using testsupport::Box;
using testsupport::Shot;

inline double Channel(uint32_t value)
{
    const double c = static_cast<double>(value & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double Luminance(uint32_t rgb)
{
    return 0.2126 * Channel(rgb >> 16) + 0.7152 * Channel(rgb >> 8) + 0.0722 * Channel(rgb);
}
inline double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
inline uint32_t Rgb(const Korvo::Color& colour)
{
    return uint32_t(colour.mRed & 0xFF) << 16 | uint32_t(colour.mGreen & 0xFF) << 8 | uint32_t(colour.mBlue & 0xFF);
}

// Where a one-line label writes its letters: its text's width, placed as
// the label aligns it, from the top of its capitals to the foot of its
// descenders (a wrapping label's one line stands centred in its height).
inline Box TextBox(Korvo::HyperlinkWidget& label)
{
    Korvo::Font* font = label.mFont;
    const int width = font->StringWidth(label.mLabel);
    int x = 0;
    if (label.mJustification == 1)
        x = (label.mWidth - width) / 2;
    else if (label.mJustification == 2)
        x = label.mWidth - width;
    const int height = font->GetAscent() - font->GetAscentPadding() + font->GetDescent();
    const int top = label.mWordWrap ? (label.mHeight - font->GetHeight()) / 2 - 1
                                    : (font->GetAscent() + label.mHeight) / 2 - 1 - font->GetAscent() +
                                          font->GetAscentPadding();
    const Korvo::Point at = label.GetAbsPos();
    return Box{at.mX + x, at.mY + top, width, height};
}

// The lowest contrast between the colour and a pixel of the box.
inline double LowestContrast(const Shot& shot, const Box& box, uint32_t colour)
{
    double lowest = 21.0;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, shot.height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, shot.width); ++x)
            lowest = std::min(lowest, Contrast(shot.At(x, y), colour));
    return lowest;
}

// The contrast the text needs: 3:1 for large letters (over 24 pixels), 4.5:1
// for the rest.
inline double NeededContrast(Korvo::HyperlinkWidget& label)
{
    return label.mFont->GetHeight() > 24 ? 3.0 : 4.5;
}

// What one label shows: its words, the box of its letters and the lowest
// contrast of its colour against what lies behind them.
struct Legibility {
    std::string words;
    Box box;
    double contrast = 0.0;
    double needed = 4.5;
};

// The labels' legibility in the next frame: the frame is drawn once with
// the labels hidden, to see what lies behind their letters. Labels that are
// hidden or have no words are left out.
inline std::vector<Legibility> Legible(campaign::Campaign& c, const std::vector<Korvo::HyperlinkWidget*>& labels)
{
    std::vector<Korvo::HyperlinkWidget*> shown;
    for (Korvo::HyperlinkWidget* label : labels)
        if (label != nullptr && label->mVisible && !label->mLabel.empty() && label->mAlpha > 200)
            shown.push_back(label);
    // Hidden as the game hides a widget: marked for drawing, so that a
    // screen that otherwise redraws only the areas that move (the 2D road
    // keeps the screen between frames) draws what lies behind the letters.
    for (Korvo::HyperlinkWidget* label : shown)
        label->SetVisible(false);
    const Shot behind = boardlooks::Frame(c);
    for (Korvo::HyperlinkWidget* label : shown)
        label->SetVisible(true);
    std::vector<Legibility> found;
    for (Korvo::HyperlinkWidget* label : shown) {
        Legibility one;
        one.words = std::string(label->mLabel.begin(), label->mLabel.end());
        one.box = TextBox(*label);
        one.contrast = LowestContrast(behind, one.box, Rgb(label->mColor));
        one.needed = NeededContrast(*label);
        found.push_back(one);
    }
    return found;
}

// Where a button's words show in the next frame: the box of the pixels that
// change when its label is taken away (empty when nothing changes).
inline Box LabelInk(campaign::Campaign& c, Korvo::ButtonWidget& button)
{
    const Shot with = boardlooks::Frame(c);
    const std::u16string label = button.mLabel;
    // Marked for drawing, as a change the game makes is: a frame drawn only
    // where something moved would still show the words.
    button.mLabel.clear();
    button.MarkDirty();
    const Shot without = boardlooks::Frame(c);
    button.mLabel = label;
    button.MarkDirty();
    int left = with.width, right = -1, top = with.height, bottom = -1;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            if (boardlooks::Differs(with.At(x, y), without.At(x, y), 24)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

} // namespace textlooks
