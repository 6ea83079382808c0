// The named looks of the game's widgets. The style file "ui/interf.txt" is
// read once at start-up into gWidgetStyles: one section per style, named by
// the section, its kind by the key "Type". A widget of a UI description file
// names a style with "Description" or carries the same keys in its own
// section (game/ui/UIDescription.h).
#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IniFile_t;
class UiValues;

// The kinds a "Type" names, in style files and UI description files alike.
enum class WidgetKind {
    DialogButton,
    Button,
    RadioButton,
    CheckBox,
    Slider,
    Link,
    NumberLabel,
    ListBox,
    Edit,
};

// The kind a type name stands for (exact words); false for any other word.
bool WidgetKindOfName(const std::string& name, WidgetKind& kind);
// Whether a style of one kind can dress an element of another: buttons and
// dialog buttons share their styles, as links and number labels do.
bool StyleFitsKind(WidgetKind style, WidgetKind element);

struct WidgetStyle {
    virtual ~WidgetStyle() = default;
    WidgetKind kind = WidgetKind::Button;
};

// "DialogButton", "Button", and with the two radio rectangles "RadioButton".
struct ButtonStyle : WidgetStyle {
    Korvo::Rect normalRect, overRect, downRect, disabledRect;
    Korvo::Rect uncheckedRect, checkedRect; // radio buttons only
    std::string image;                      // one image holding every state
    std::string normalImage;                // read and kept; no widget uses it
    std::string overImage, downImage, disabledImage;
    uint32_t labelColor = 0;
    uint32_t labelHiliteColor = 0;
    int font = 113; // a resource id; 113 when "Font" names none
    bool doFinger = false;
};

struct CheckBoxStyle : WidgetStyle {
    std::string image;
    Korvo::Rect uncheckedRect, checkedRect;
    bool doFinger = false;
};

struct SliderStyle : WidgetStyle {
    std::string trackImage, thumbImage;
    bool doFinger = false;
};

// "Link" and "NumberLabel".
struct LinkStyle : WidgetStyle {
    int font = 113;
    uint32_t color = 0;
    uint32_t overColor = 0;
    int underline = 0;
    int underlineOffset = 0;
    int shadowX = 0, shadowY = 0;
    uint32_t shadowColor = 0;
    bool doFinger = false;
    int align = 1;
    bool wrappedDraw = false;
    int inset = 0;
};

// Kept in the registry; a list takes its font and colours from its own
// section of the UI file.
struct ListBoxStyle : WidgetStyle {
    int font = 113;
    uint32_t textColor = 0, hiliteColor = 0, backColor = 0;
};

struct EditStyle : WidgetStyle {
    int font = 113;
    uint32_t textColor = 0, hiliteColor = 0, backColor = 0, outlineColor = 0;
};

// The readers of one section as a style of each kind.
void ReadButtonStyle(const UiValues& values, ButtonStyle& style);
void ReadRadioButtonStyle(const UiValues& values, ButtonStyle& style);
void ReadCheckBoxStyle(const UiValues& values, CheckBoxStyle& style);
void ReadSliderStyle(const UiValues& values, SliderStyle& style);
void ReadLinkStyle(const UiValues& values, LinkStyle& style);
void ReadListBoxStyle(const UiValues& values, ListBoxStyle& style);
void ReadEditStyle(const UiValues& values, EditStyle& style);
// A new style of the kind read from the section.
std::unique_ptr<WidgetStyle> ReadStyle(WidgetKind kind, const UiValues& values);

// The resource id of a "Font" value (113 when it names none).
int FontIdOfName(const std::string& name);

using WidgetStyleMap = std::map<std::string, std::unique_ptr<WidgetStyle>>;
// Every style of the style file by name; the records live for the run.
extern WidgetStyleMap gWidgetStyles;

// Reads the style file into gWidgetStyles (a later section of a name
// replaces the earlier record); nothing when the file cannot be read. The
// faults of the file are told in problems when it is given, and on the debug
// output.
void LoadWidgetStyles(const std::string& fileName, std::vector<std::string>* problems = nullptr);
// The same over a file already read; fileName names it in the problems.
void LoadWidgetStylesFrom(IniFile_t& file, const std::string& fileName, WidgetStyleMap& styles,
                          std::vector<std::string>* problems);
// The style of that name (exact), or null.
const WidgetStyle* FindWidgetStyle(const std::string& name);
