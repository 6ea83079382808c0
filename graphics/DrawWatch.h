// A watch over what the drawing contexts draw, for a test that audits the
// frames the game presents: which text is drawn where and in which colour,
// and what is drawn after it over the same pixels. The game never sets
// one; every drawing call then costs one test of a pointer.
//
// Each drawing call that reaches a destination is told twice, before and
// after, with the destination pixels it may touch (cut to the clip, a
// conservative box for turned and transformed pictures). A run of text in
// one colour is told as a whole: the glyphs it draws come between its two
// calls, as pictures. Drawing runs on the main thread only, so the watch
// does too.
#pragma once

#include "graphics/Rect.h"

#include <string>

namespace Korvo {

class Font;
class Graphics;
class Image;

class DrawWatch {
public:
    virtual ~DrawWatch() = default;

    // Text about to be drawn in g's colour: x its left edge, y its baseline,
    // both before g's translation.
    virtual void TextBegins(Graphics& g, Font& font, const std::u16string& text, int x, int y) = 0;
    virtual void TextEnds(Graphics& g) = 0;
    // A picture (image not null) or a fill, outline or line (image null)
    // about to be drawn onto g's destination, touching at most bounds.
    virtual void DrawBegins(Graphics& g, Image* image, const Rect& bounds) = 0;
    virtual void DrawEnds(Graphics& g) = 0;
};

// The watch set, null when none (the game's case).
DrawWatch* GetDrawWatch();
// Sets or (null) removes the watch; the caller keeps it alive meanwhile.
void SetDrawWatch(DrawWatch* watch);

namespace drawwatch {
extern DrawWatch* gWatch;
} // namespace drawwatch

// Tells the watch, if any, of one drawing call for as long as it lives.
class WatchedDraw {
public:
    WatchedDraw(Graphics& g, Image* image, const Rect& bounds) : mGraphics(g), mWatch(drawwatch::gWatch)
    {
        if (mWatch != nullptr)
            mWatch->DrawBegins(g, image, bounds);
    }
    ~WatchedDraw()
    {
        if (mWatch != nullptr)
            mWatch->DrawEnds(mGraphics);
    }
    WatchedDraw(const WatchedDraw&) = delete;
    WatchedDraw& operator=(const WatchedDraw&) = delete;

private:
    Graphics& mGraphics;
    DrawWatch* mWatch;
};

// The same for a run of text.
class WatchedText {
public:
    WatchedText(Graphics& g, Font& font, const std::u16string& text, int x, int y)
        : mGraphics(g), mWatch(drawwatch::gWatch)
    {
        if (mWatch != nullptr)
            mWatch->TextBegins(g, font, text, x, y);
    }
    ~WatchedText()
    {
        if (mWatch != nullptr)
            mWatch->TextEnds(mGraphics);
    }
    WatchedText(const WatchedText&) = delete;
    WatchedText& operator=(const WatchedText&) = delete;

private:
    Graphics& mGraphics;
    DrawWatch* mWatch;
};

} // namespace Korvo
