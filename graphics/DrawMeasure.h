// Where a piece of drawing code would draw, without drawing: the code draws
// through a context onto a target that keeps no pixels, and the box of
// every destination pixel its calls may touch is gathered (the conservative
// boxes the drawing calls tell a watch: cut to the clip, the whole box of a
// turned or transformed picture). A screen that redraws only the areas that
// change asks it where its moving parts were and where they are.
//
// Text drawn by a font that draws straight into a display's memory tells no
// box (nor does text whose every glyph lies outside the clip); a measure
// that saw such text says so (Known() false), and the caller must take the
// whole area as changed.
#pragma once

#include "graphics/DrawWatch.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

namespace Korvo {

class DrawMeasure : private DrawWatch {
public:
    // A context over width x height pixels (the clip), drawing as a
    // destination of the given road would (3D: float positions and matrix
    // draws), without its pixels.
    DrawMeasure(int width, int height, bool is3D);
    ~DrawMeasure() override;
    DrawMeasure(const DrawMeasure&) = delete;
    DrawMeasure& operator=(const DrawMeasure&) = delete;

    // Runs draw(context) and returns the box of what it would touch (empty
    // when nothing). The context starts each time in its first state; any
    // watch set meanwhile is put back after.
    template <typename DrawFn>
    Rect Measure(DrawFn&& draw)
    {
        Begin();
        draw(mGraphics);
        return End();
    }

    // False when the last measured drawing drew text whose pixels told no
    // box.
    bool Known() const { return mKnown; }

private:
    void Begin();
    Rect End();

    void TextBegins(Graphics& g, Font& font, const std::u16string& text, int x, int y) override;
    void TextEnds(Graphics& g) override;
    void DrawBegins(Graphics& g, Image* image, const Rect& bounds) override;
    void DrawEnds(Graphics& g) override;

    Image mTarget;
    Graphics mGraphics;
    DrawWatch* mOuter = nullptr;
    Rect mBox;
    int mTextDepth = 0;
    bool mTextTold = false;
    bool mKnown = true;
};

} // namespace Korvo
