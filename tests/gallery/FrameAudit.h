// The audit of one drawn frame: while it watches, it hears every drawing
// call the game makes onto the screen (graphics/DrawWatch.h) and which
// widget makes it (framework/widgets/WidgetDrawWatch.h), and keeps for
// each run of text its letters' pixels, the pixels behind them and
// whatever is drawn over them afterwards. From that it finds:
// - a text whose letters reach outside its box (the widget that draws it);
// - a text whose letters the clip cuts;
// - a text that a later drawing covers (a picture, a fill, another text);
// - a text crowded by something of nearly its own colour under or right
//   beside its letters (an ornament);
// - a text that does not stand out from what lies behind it: the WCAG
//   contrast between its colour and the pixels behind its letters.
//
// The letters' pixels come from the text drawn again in white on black with
// the same font at the same place (its own mask), so they are known however
// little the text shows on its background. What lies behind is the screen
// just before the text is drawn: shadows drawn before it belong to its
// background, nothing drawn later does. A pixel counts as covered when a
// later drawing changes it by more than a small step; a text counts as
// covered when that happens to at least 2% of its letters' pixels (and 3
// pixels), so that a stray anti-aliased corner is not a fault. The contrast
// is taken pixel by pixel over the letters' cores (the mask at half
// coverage or more): over all of them (the median) it must reach 4.5:1 (3:1
// for a font over 24 px), so that a gradient or a glossy band does not
// decide alone; and every letter (the median of its own pixels) must still
// reach 3:1 (the least WCAG asks of anything that must be seen), so that an
// ornament behind one letter fails the text though the rest reads well.
// Nothing may lie under or within 2 px of the letters that comes as close
// to their colour as 2.25:1: an ornament of the text's own colours crowding
// it. A disabled widget's text is held to neither (WCAG asks no contrast of
// an inactive control), only to its box and to what covers it.
#pragma once

#include "framework/widgets/WidgetDrawWatch.h"
#include "graphics/Color.h"
#include "graphics/DrawWatch.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class Image;
class MemoryImage;
class Widget;
} // namespace Korvo

namespace frameaudit {

// A text as a finding tells it: UTF-8.
std::string Utf8(const std::u16string& text);

// WCAG's relative luminance of an sRGB colour (0xRRGGBB in the low bytes).
double Luminance(uint32_t rgb);
// WCAG's contrast ratio of two luminances: 1 to 21.
double Contrast(double a, double b);

// One drawing call that reached the screen.
struct DrawCall {
    Korvo::Image* image = nullptr; // the picture; null for a fill, line or text
    int text = -1;                 // the text's index, for a text
    Korvo::Color color;            // of a fill
    Korvo::Widget* widget = nullptr;
    Korvo::Widget* top = nullptr;  // the widget under the widget manager that holds it
    Korvo::Rect bounds;
};

struct TextRun {
    std::u16string text;
    Korvo::Color color;
    int size = 0;              // the font's size in pixels
    Korvo::Widget* widget = nullptr;
    Korvo::Widget* top = nullptr;
    Korvo::Rect box;           // the widget's rectangle on the screen
    Korvo::Rect clip;
    Korvo::Rect ink;           // where its letters reach, unclipped
    int draw = -1;             // its drawing call
    std::vector<int> core;     // the letters' pixels on the screen (y * width + x)
    std::vector<uint32_t> behind; // the screen at each before the text was drawn
    std::vector<int> behindDraw;  // the call that had drawn each (-1 none)
    std::vector<int> letterOf;    // the character of the text each belongs to
    int cut = 0;               // letters' pixels the clip or the screen's edge cuts away
    std::map<int, int> coveredBy; // call -> letters' pixels it changed
    int crowded = 0;              // pixels of nearly its colour under or beside its letters
    std::map<int, int> crowdedBy; // call -> those of them it drew
    bool shadow = false;       // the shadow of the same text drawn just after it
};

struct Finding {
    std::string text;   // UTF-8
    std::string reason; // "outside its box", "cut", "covered", "contrast"
    std::string detail;
};

class FrameAudit : public Korvo::DrawWatch, public Korvo::WidgetDrawWatch {
public:
    // Watches what is drawn onto the screen image (nothing else is looked
    // at) from now until it goes.
    explicit FrameAudit(Korvo::Image* screen);
    ~FrameAudit() override;
    FrameAudit(const FrameAudit&) = delete;
    FrameAudit& operator=(const FrameAudit&) = delete;

    // The texts of the widgets under `top` (all when null), each fault once.
    std::vector<Finding> Check(Korvo::Widget* top = nullptr) const;

    // How a widget is called in a finding; the class and id by default.
    std::function<std::string(Korvo::Widget*)> mNameOf;
    // How a picture is called; its file by default.
    std::function<std::string(Korvo::Image*)> mPictureName;

    std::string WhatDrew(int call) const;
    // The drawing call that changed the screen's pixel (x, y) last: what
    // the player sees there; -1 when nothing did or outside the screen.
    int Owner(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight ? mOwner[size_t(y) * size_t(mWidth) + size_t(x)] : -1;
    }
    // Every run of text under `top` (all when null) with what the audit
    // knows of it, a line each: for a developer asking why a text passes.
    std::string Runs(Korvo::Widget* top = nullptr) const;

    std::vector<DrawCall> mCalls;
    std::vector<TextRun> mTexts;

    // Thresholds (see the top of the file).
    static constexpr int kChange = 12;          // a channel step that counts as a change
    static constexpr int kFadedOut = 16;        // a text drawn at less alpha is faded out: not shown
    static constexpr double kCoveredShare = 0.02;
    static constexpr int kCoveredPixels = 3;
    static constexpr int kCrowdedPixels = 8;
    static constexpr double kContrast = 4.5;      // over all its letters (the median)
    static constexpr double kLargeContrast = 3.0; // the same for a font over 24 px
    static constexpr int kLargeSize = 24;
    static constexpr double kLetterContrast = 3.0; // every letter (the median of its pixels) at least
    static constexpr int kLetterPixels = 6;        // a letter of fewer pixels (a dot, a comma) is not judged alone

    // --- DrawWatch ---------------------------------------------------------------------
    void TextBegins(Korvo::Graphics& g, Korvo::Font& font, const std::u16string& text, int x, int y) override;
    void TextEnds(Korvo::Graphics& g) override;
    void DrawBegins(Korvo::Graphics& g, Korvo::Image* image, const Korvo::Rect& bounds) override;
    void DrawEnds(Korvo::Graphics& g) override;
    // --- WidgetDrawWatch ---------------------------------------------------------------
    void WidgetBegins(Korvo::Widget& widget) override;
    void WidgetEnds(Korvo::Widget& widget) override;

    // How well a text reads: its contrast over all its letters (the
    // median), its worst letter's, and the drawing behind what reads worst.
    struct Legibility {
        double median = 21.0;
        int worstLetter = -1;
        double worst = 21.0;
        int behind = -1;
    };
    Legibility Read(const TextRun& run) const;

private:
    // The screen's pixels while they can be read: row after row, pitch
    // in pixels, 0xXXRRGGBB. False when they cannot be read now.
    bool Pixels(uint32_t*& base, int& pitch) const;
    // Keeps the screen under bounds before call; after it, the pixels it
    // changed become its own and the letters it changed are covered.
    void Before(const Korvo::Rect& bounds);
    void After(int call);
    std::string NameOf(Korvo::Widget* widget) const;
    std::string PictureName(Korvo::Image* image) const;

    Korvo::Image* mScreen;
    int mWidth = 0, mHeight = 0;
    std::vector<Korvo::Widget*> mWidgets; // drawing now, outermost first
    int mDepth = 0;                       // drawing calls under way (glyphs nest in text)
    bool mWatching = false;               // the outermost call is on the screen
    Korvo::Rect mBounds;
    std::vector<uint32_t> mKept;
    std::vector<int> mOwner;  // the call that last changed each pixel
    std::vector<int> mLetter; // the text whose letter a pixel is, -1 none
    std::unique_ptr<Korvo::MemoryImage> mMask;
};

// The findings as lines "<text>: <reason>: <detail>".
std::string Describe(const std::vector<Finding>& findings);

} // namespace frameaudit
