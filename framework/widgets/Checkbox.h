// An on/off box that toggles on every press and tells its listener. It draws
// from images owned elsewhere (one image per look, or one image holding both
// looks as two rectangles), or as a plain box with a cross when it has none.
#pragma once

#include "framework/widgets/Widget.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Korvo {

class Image;

class Checkbox : public Widget {
public:
    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    // Marks the box dirty even when the state is unchanged; the listener
    // hears it only when tell is true.
    virtual void SetChecked(bool checked, bool tell = true);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    CheckboxListener* mListener = nullptr; // not owned; may be null
    int mId = 0;
    bool mChecked = false;
    Image* mUncheckedImage = nullptr; // not owned
    Image* mCheckedImage = nullptr;   // not owned
    // With a width, the looks are these parts of the unchecked image.
    Rect mCheckedRect;
    Rect mUncheckedRect;
    Color mOutlineColor{255, 255, 255, 255};
    Color mBkgColor{80, 80, 80, 255};
    Color mCheckColor{255, 255, 0, 255};
};

} // namespace Korvo
