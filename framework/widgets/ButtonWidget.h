// The framework's push button: reports presses, clicks, hover and holding to
// a listener under its id, and draws one of four looks (normal, over, down,
// disabled) from images or as a plain bevelled face, with an optional fade of
// the over look.
#pragma once

#include "framework/widgets/Widget.h"
#include "graphics/Rect.h"

#include <string>

namespace Korvo {

class Font;
class Graphics;
class Image;

class ButtonWidget : public Widget {
public:
    enum {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
        NUM_COLORS = 6,
    };

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    // With a width in the rectangle, that part of the button image; else the
    // whole given image.
    virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int x, int y);
    // Keeps a copy of the font (none for null).
    virtual void SetFont(Font* font);
    // Held down with the pointer over it, and enabled.
    virtual bool IsButtonDown();

    // A look exists: the image is set or the rectangle has a width.
    bool HaveButtonImage(Image* image, const Rect& rect) const;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    int mId;
    std::u16string mLabel;
    // 0 centred, 1 against the right edge, anything else against the left.
    int mLabelJustify = 0;
    Font* mFont = nullptr; // owned
    Image* mButtonImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;
    bool mBtnNoDraw = false;
    bool mFrameNoDraw = false;
    ButtonListener* mButtonListener;
    double mOverAlpha = 0.0;
    double mOverAlphaSpeed = 0.0;       // fade-out per update
    double mOverAlphaFadeInSpeed = 0.0; // fade-in per update
    int mButtonAlpha = 255;

protected:
    // The label's top-left text position for the current font.
    void LabelPosition(int* x, int* y);
    // Makes the default font when the label needs one and none is set.
    void EnsureDefaultFont();
    // The look changes when the pointer comes or goes.
    bool HoverChangesLook();
};

} // namespace Korvo
