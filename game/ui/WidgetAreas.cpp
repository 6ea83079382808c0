#include "game/ui/WidgetAreas.h"

#include "graphics/DrawMeasure.h"

namespace {

// A widget's drawing may reach past its box on any side: it is measured
// this far inside a large target.
constexpr int kMargin = 4096;

} // namespace

std::optional<Korvo::Rect> DrawnBox(Korvo::Widget& widget)
{
    Korvo::DrawMeasure measure(2 * kMargin + widget.mWidth, 2 * kMargin + widget.mHeight, false);
    Korvo::Rect box = measure.Measure([&](Korvo::Graphics& g) {
        g.Translate(kMargin, kMargin);
        widget.Draw(&g);
    });
    if (!measure.Known())
        return std::nullopt;
    box.mX -= kMargin;
    box.mY -= kMargin;
    return box;
}
