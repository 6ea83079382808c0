// A two-state button of a group: a release over it checks it (also when it
// was checked already), a release elsewhere unchecks it, and either is told
// to its check-box listener, which unchecks the others of the group. It
// draws from images owned elsewhere (one sheet with a rectangle per look, or
// an image per look), or as a white frame round a grey box with a yellow
// cross when it has none.
#pragma once

#include "framework/widgets/Widget.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <string>

namespace Korvo {
class Font;
class Image;
} // namespace Korvo

class RadioButton : public Korvo::Widget {
public:
    RadioButton(Korvo::Image* uncheckedImage, Korvo::Image* checkedImage, int id, Korvo::CheckboxListener* listener,
                Korvo::Image* overImage = nullptr, Korvo::Image* downImage = nullptr,
                Korvo::Image* disabledImage = nullptr);
    ~RadioButton() override;
    RadioButton(const RadioButton&) = delete;
    RadioButton& operator=(const RadioButton&) = delete;

    // Stores the state; with tell, the listener hears it. Redraws.
    virtual void SetChecked(bool checked, bool tell);
    virtual bool IsChecked() const { return mChecked; }
    // Keeps a copy (none for null).
    void SetFont(Korvo::Font* font);

    void Draw(Korvo::Graphics* g) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    Korvo::CheckboxListener* mListener;
    int mId;
    bool mChecked = false;
    // Not owned; the unchecked image is also the sheet of the rectangles.
    Korvo::Image* mUncheckedImage;
    Korvo::Image* mCheckedImage;
    Korvo::Image* mOverImage;
    Korvo::Image* mDownImage;
    Korvo::Image* mDisabledImage;
    Korvo::Rect mCheckedRect, mUncheckedRect, mOverRect, mDownRect, mDisabledRect;
    std::u16string mLabel;
    Korvo::Font* mFont = nullptr; // owned
    // 0 centred, 1 against the right edge, other values against the left.
    int mJustification = 0;
    Korvo::Color mFrameColor{255, 255, 255, 255};
    Korvo::Color mInsideColor{80, 80, 80, 255};
    Korvo::Color mCrossColor{255, 255, 0, 255};
};
