// Putting a style on a widget of its kind. Images named by the style are
// found through the description (a file of that name, else an image of the
// id table); the fonts through UIDescription::GetFont. A null style does
// nothing.
#pragma once

class UIDescription;
class RadioButton;
class ZELButtonWidget;
class ZELCheckbox;
class ZELDialogButton;
class ZELSlider;
struct ButtonStyle;
struct CheckBoxStyle;
struct EditStyle;
struct LinkStyle;
struct SliderStyle;

namespace Korvo {
class EditWidget;
class HyperlinkWidget;
} // namespace Korvo

void ApplyDialogButtonStyle(UIDescription& ui, const ButtonStyle* style, ZELDialogButton& button);
void ApplyButtonStyle(UIDescription& ui, const ButtonStyle* style, ZELButtonWidget& button);
void ApplyRadioButtonStyle(UIDescription& ui, const ButtonStyle* style, RadioButton& radio);
void ApplyCheckBoxStyle(UIDescription& ui, const CheckBoxStyle* style, ZELCheckbox& box);
void ApplySliderStyle(UIDescription& ui, const SliderStyle* style, ZELSlider& slider);
// Hyperlinks and number labels.
void ApplyLinkStyle(const LinkStyle* style, Korvo::HyperlinkWidget& link);
void ApplyEditStyle(const EditStyle* style, Korvo::EditWidget& edit);
