// A value between 0 and 1 set by clicking on a track or dragging a thumb
// along it. The track is one image of three equal cells (start cap, middle
// piece repeated, end cap); images are owned elsewhere. The listener hears
// the value while a drag moves it and once more at every release.
#pragma once

#include "framework/widgets/Widget.h"

namespace Korvo {

class Image;

class Slider : public Widget {
public:
    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    // Clamped to 0 .. 1; does not tell the listener.
    virtual void SetValue(double value);
    virtual bool HasTransparencies();

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

    // Along the axis: the slider's length, the thumb's length and where the
    // thumb starts for the current value.
    int AxisLength() const;
    int ThumbLength() const;
    int ThumbStart() const;

    SliderListener* mListener = nullptr; // not owned; may be null
    double mVal = 0.0;
    int mId = 0;
    Image* mTrackImage = nullptr; // not owned
    Image* mThumbImage = nullptr; // not owned
    bool mDragging = false;
    int mRelX = 0;
    int mRelY = 0;
    bool mHorizontal = true;

private:
    int AxisCoord(int x, int y) const { return mHorizontal ? x : y; }
    void SetCursorKind(int kind);
};

} // namespace Korvo
