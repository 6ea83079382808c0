/*
 * Copies the fields of a style that has already been read onto a live widget of the matching kind.
 * On a null style each Apply function returns before touching the widget, which keeps the look it
 * was built with. Those that load pictures hand UIDescription::ReadImage a slot that is already
 * null, because ReadImage leaves a slot alone when it finds nothing. Colours pass through
 * ColorOfWord, and fonts through UIDescription::GetFont with an empty file name, so a style
 * without a valid font id ends at the fallback font.
 */
#include "game/ui/StyleAppliers.h"

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/ui/RadioButton.h"
#include "game/ui/SkinnedWidgets.h"
#include "game/ui/UIDescription.h"
#include "game/ui/UiValues.h"
#include "game/ui/WidgetStyles.h"
#include "graphics/Image.h"

using namespace Korvo;

namespace {

// The last step of both button appliers. A label colour word such as 0xFF8000 has no alpha byte,
// and ColorOfWord makes it opaque: red 255, green 128, blue 0, alpha 255.
void SetLabelLook(const ButtonStyle& style, ButtonWidget& button)
{
    button.mDoFinger = style.doFinger;
    button.SetColor(ButtonWidget::COLOR_LABEL, ColorOfWord(style.labelColor));
    button.SetColor(ButtonWidget::COLOR_LABEL_HILITE, ColorOfWord(style.labelHiliteColor));
    button.SetFont(UIDescription::GetFont(style.font, ""));
}

// The four state rectangles, and the four state images cleared, so that a
// style put on again leaves no image of the earlier one.
void SetRectsClearImages(const ButtonStyle& style, ButtonWidget& button)
{
    button.mNormalRect = style.normalRect;
    button.mOverRect = style.overRect;
    button.mDownRect = style.downRect;
    button.mDisabledRect = style.disabledRect;
    button.mButtonImage = nullptr;
    button.mOverImage = nullptr;
    button.mDownImage = nullptr;
    button.mDisabledImage = nullptr;
}

// Expects the slots to be cleared beforehand, since a name that finds nothing does not change its
// slot. The names record what the style asked for, found or not; index 0 is left to the caller,
// whose normal picture is handled differently for each kind of button.
void ReadStateImages(UIDescription& ui, const ButtonStyle& style, ButtonWidget& button, std::string names[4])
{
    ui.ReadImage(button.mOverImage, style.overImage, "");
    ui.ReadImage(button.mDownImage, style.downImage, "");
    ui.ReadImage(button.mDisabledImage, style.disabledImage, "");
    names[1] = style.overImage;
    names[2] = style.downImage;
    names[3] = style.disabledImage;
}

} // namespace

// Takes one of two roads: a style with an "image" fills only the component image and leaves the
// four state images null, while a style without one fills the over, down and disabled images.
void ApplyDialogButtonStyle(UIDescription& ui, const ButtonStyle* style, ZELDialogButton& button)
{
    if (style == nullptr)
        return;
    SetRectsClearImages(*style, button);
    if (!style->image.empty()) {
        // One image holds every look, cut by the rectangles.
        button.mComponentImage = nullptr;
        ui.ReadImage(button.mComponentImage, style->image, "");
        button.mImageNames[0] = style->image;
    } else {
        ReadStateImages(ui, *style, button, button.mImageNames);
    }
    SetLabelLook(*style, button);
}

// Unlike the dialog button, this one reads the normal picture and the state pictures together, so
// the clearing has to come before all four reads.
void ApplyButtonStyle(UIDescription& ui, const ButtonStyle* style, ZELButtonWidget& button)
{
    if (style == nullptr)
        return;
    SetRectsClearImages(*style, button);
    ui.ReadImage(button.mButtonImage, style->image, "");
    button.mImageNames[0] = style->image;
    ReadStateImages(ui, *style, button, button.mImageNames);
    SetLabelLook(*style, button);
}

// The sheet goes into the unchecked slot only; the checked slot stays null, and the two looks
// differ by their rectangles.
void ApplyRadioButtonStyle(UIDescription& ui, const ButtonStyle* style, RadioButton& radio)
{
    if (style == nullptr)
        return;
    radio.mUncheckedImage = nullptr;
    radio.mCheckedImage = nullptr;
    radio.mOverImage = nullptr;
    radio.mDownImage = nullptr;
    radio.mDisabledImage = nullptr;
    // "Image" is the sheet the rectangles cut.
    ui.ReadImage(radio.mUncheckedImage, style->image, "");
    ui.ReadImage(radio.mOverImage, style->overImage, "");
    ui.ReadImage(radio.mDownImage, style->downImage, "");
    ui.ReadImage(radio.mDisabledImage, style->disabledImage, "");
    radio.mCheckedRect = style->checkedRect;
    radio.mUncheckedRect = style->uncheckedRect;
    radio.mOverRect = style->overRect;
    radio.mDownRect = style->downRect;
    radio.mDisabledRect = style->disabledRect;
    // For a radio button made by UIDescription::LoadElement this value does not last: the
    // element's own "DoFinger" key is written over it afterwards.
    radio.mDoFinger = style->doFinger;
    radio.SetColor(0, ColorOfWord(style->labelColor));
    radio.SetColor(1, ColorOfWord(style->labelHiliteColor));
    radio.SetFont(UIDescription::GetFont(style->font, ""));
}

void ApplyCheckBoxStyle(UIDescription& ui, const CheckBoxStyle* style, ZELCheckbox& box)
{
    if (style == nullptr)
        return;
    // A local that starts as null, so both of the box's slots become null when the style's picture
    // is not found.
    Image* image = nullptr;
    ui.ReadImage(image, style->image, "");
    box.mUncheckedImage = image;
    box.mCheckedImage = image;
    box.mImageNames[0] = style->image;
    box.mImageNames[1] = style->image;
    // A width of 0 stands for a style that gives no rectangles. A picture 40 by 18 then gives (0,
    // 0, 20, 18) unchecked and (20, 0, 20, 18) checked; with an odd width of 41 both halves are
    // still 20 wide and the last column is not used. Without a picture both rectangles are empty.
    if (style->checkedRect.mWidth == 0) {
        // The image's left half unchecked, its right half checked.
        const int width = image != nullptr ? image->GetWidth() : 0;
        const int height = image != nullptr ? image->GetHeight() : 0;
        box.mUncheckedRect = Rect(0, 0, width / 2, height);
        box.mCheckedRect = Rect(width / 2, 0, width / 2, height);
    } else {
        box.mUncheckedRect = style->uncheckedRect;
        box.mCheckedRect = style->checkedRect;
    }
    box.mDoFinger = style->doFinger;
}

void ApplySliderStyle(UIDescription& ui, const SliderStyle* style, ZELSlider& slider)
{
    if (style == nullptr)
        return;
    slider.mTrackImage = nullptr;
    slider.mThumbImage = nullptr;
    // The table image is used only when the style's name is empty. A name that is given but found
    // nowhere leaves the slot null.
    ui.ReadImage(slider.mTrackImage, style->trackImage, "IMAGE_SLIDER_TRACK");
    ui.ReadImage(slider.mThumbImage, style->thumbImage, "IMAGE_SLIDER_THUMB");
    // These stay empty when the fallback images are used, since they repeat the style's own words.
    slider.mImageNames[0] = style->trackImage;
    slider.mImageNames[1] = style->thumbImage;
    slider.mDoFinger = style->doFinger;
}

// Needs no description to load through, as a link style brings a font, colours and layout numbers
// but no pictures.
void ApplyLinkStyle(const LinkStyle* style, HyperlinkWidget& link)
{
    if (style == nullptr)
        return;
    link.SetFont(UIDescription::GetFont(style->font, ""));
    link.mColor = ColorOfWord(style->color);
    link.mOverColor = ColorOfWord(style->overColor);
    link.mUnderlineSize = style->underline;
    link.mUnderlineOffset = style->underlineOffset;
    link.mShadowOffsetX = style->shadowX;
    link.mShadowOffsetY = style->shadowY;
    link.mShadowColor = ColorOfWord(style->shadowColor);
    link.mDoFinger = style->doFinger;
    link.mJustification = style->align;
    link.mWordWrap = style->wrappedDraw;
    link.mInset = style->inset;
}

void ApplyEditStyle(const EditStyle* style, EditWidget& edit)
{
    if (style == nullptr)
        return;
    edit.SetFont(UIDescription::GetFont(style->font, ""));
    edit.SetColor(EditWidget::COLOR_TEXT, ColorOfWord(style->textColor));
    edit.SetColor(EditWidget::COLOR_HILITE, ColorOfWord(style->hiliteColor));
    edit.SetColor(EditWidget::COLOR_BKG, ColorOfWord(style->backColor));
    edit.SetColor(EditWidget::COLOR_OUTLINE, ColorOfWord(style->outlineColor));
}
