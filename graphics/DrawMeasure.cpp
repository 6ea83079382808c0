#include "graphics/DrawMeasure.h"

namespace Korvo {

namespace {

// The plain image draws nothing: its drawing calls are the base class's
// empty ones, so a measure costs only the calls' own placing.
Image& SizedTarget(Image& image, int width, int height)
{
    image.mWidth = width > 0 ? width : 0;
    image.mHeight = height > 0 ? height : 0;
    return image;
}

} // namespace

DrawMeasure::DrawMeasure(int width, int height, bool is3D) : mGraphics(&SizedTarget(mTarget, width, height))
{
    mGraphics.mIs3D = is3D;
}

DrawMeasure::~DrawMeasure() = default;

void DrawMeasure::Begin()
{
    mOuter = GetDrawWatch();
    SetDrawWatch(this);
    mGraphics.PushState();
    mBox = Rect();
    mTextDepth = 0;
    mKnown = true;
}

Rect DrawMeasure::End()
{
    mGraphics.PopState();
    SetDrawWatch(mOuter);
    mOuter = nullptr;
    return mBox;
}

void DrawMeasure::TextBegins(Graphics&, Font&, const std::u16string& text, int, int)
{
    if (mTextDepth++ == 0)
        mTextTold = text.empty();
}

void DrawMeasure::TextEnds(Graphics&)
{
    if (mTextDepth > 0 && --mTextDepth == 0 && !mTextTold)
        mKnown = false;
}

void DrawMeasure::DrawBegins(Graphics&, Image*, const Rect& bounds)
{
    mTextTold = true;
    mBox = mBox.Bounding(bounds);
}

void DrawMeasure::DrawEnds(Graphics&) {}

} // namespace Korvo
