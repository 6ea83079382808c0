/*
 * Turns the sections of a style file into typed style records, kept by name in one map, and finds
 * them again. LoadWidgetStyles reads the file and passes it to LoadWidgetStylesFrom, which takes
 * each section's kind from its "Type" and has ReadStyle build the matching record. The readers
 * only say which key fills which field; parsing, defaults and the telling of faults are left to
 * UiValues. Widgets can find a style by name only once the loading is done.
 */
#include "game/ui/WidgetStyles.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/ui/UiValues.h"
#include "platform/system/DebugOutput.h"

// Owns the records. FindWidgetStyle hands out plain pointers into it, so loading a section of the
// same name again destroys the record an earlier pointer refers to.
WidgetStyleMap gWidgetStyles;

namespace {

struct KindName {
    const char* name;
    WidgetKind kind;
};
// Names are compared whole and with their case, so "button" matches nothing. A new kind needs a
// row here, a case in ReadStyle and, if it shares a style, a line in StyleFitsKind.
constexpr KindName kKindNames[] = {
    {"DialogButton", WidgetKind::DialogButton}, {"Button", WidgetKind::Button},
    {"RadioButton", WidgetKind::RadioButton},   {"CheckBox", WidgetKind::CheckBox},
    {"Slider", WidgetKind::Slider},             {"Link", WidgetKind::Link},
    {"NumberLabel", WidgetKind::NumberLabel},   {"ListBox", WidgetKind::ListBox},
    {"Edit", WidgetKind::Edit},
};

// Only the number 1 switches a flag on: a missing key, 0, 2 or a word all read as false.
bool IsOne(const UiValues& values, const char* key) { return values.Int(key, 0) == 1; }

} // namespace

bool WidgetKindOfName(const std::string& name, WidgetKind& kind)
{
    // kind is written only on a match, so a caller must look at the result before using it.
    for (const KindName& entry : kKindNames)
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    return false;
}

bool StyleFitsKind(WidgetKind style, WidgetKind element)
{
    // Each kind is reduced to the one that stands for its family, and two kinds fit when these are
    // equal: NumberLabel against Link compares Link with Link. RadioButton stays itself although
    // it shares the ButtonStyle struct, so a plain button style does not fit a radio button.
    auto family = [](WidgetKind kind) {
        if (kind == WidgetKind::DialogButton)
            return WidgetKind::Button;
        if (kind == WidgetKind::NumberLabel)
            return WidgetKind::Link;
        return kind;
    };
    return family(style) == family(element);
}

int FontIdOfName(const std::string& name)
{
    // A missing "Font" arrives here as an empty string and gets the "no resource" id without a
    // lookup.
    return name.empty() ? RESOURCE_ID_MAX : GetResourceIdByName(name);
}

void ReadButtonStyle(const UiValues& values, ButtonStyle& style)
{
    // Every field listed is assigned, so what the record held before does not survive: a missing
    // key leaves an empty rectangle, an empty string or colour word 0.
    style.normalRect = values.Rect("NormalRect");
    style.overRect = values.Rect("OverRect");
    style.downRect = values.Rect("DownRect");
    style.disabledRect = values.Rect("DisabledRect");
    style.image = values.String("Image");
    style.normalImage = values.String("NormalImage");
    style.overImage = values.String("OverImage");
    style.downImage = values.String("DownImage");
    style.disabledImage = values.String("DisabledImage");
    style.labelColor = values.Color("COLOR_LABEL");
    style.labelHiliteColor = values.Color("COLOR_LABEL_HILITE");
    style.font = FontIdOfName(values.String("Font"));
    style.doFinger = IsOne(values, "DoFinger");
}

void ReadRadioButtonStyle(const UiValues& values, ButtonStyle& style)
{
    // A radio button takes all the button keys first and then adds its two own rectangles, so a
    // key added to ReadButtonStyle reaches it too.
    ReadButtonStyle(values, style);
    style.uncheckedRect = values.Rect("UncheckedRect");
    style.checkedRect = values.Rect("CheckedRect");
}

void ReadCheckBoxStyle(const UiValues& values, CheckBoxStyle& style)
{
    style.image = values.String("Image");
    style.uncheckedRect = values.Rect("UncheckedRect");
    style.checkedRect = values.Rect("CheckedRect");
    style.doFinger = IsOne(values, "DoFinger");
}

void ReadSliderStyle(const UiValues& values, SliderStyle& style)
{
    style.trackImage = values.String("ImageTrack");
    style.thumbImage = values.String("ImageThumb");
    style.doFinger = IsOne(values, "DoFinger");
}

void ReadLinkStyle(const UiValues& values, LinkStyle& style)
{
    style.font = FontIdOfName(values.String("Font"));
    style.color = values.Color("Color");
    style.overColor = values.Color("OverColor");
    style.underline = values.Int("UnderLine", 0);
    style.underlineOffset = values.Int("UnderOffset", 0);
    style.shadowX = values.Int("ShadowX", 0);
    style.shadowY = values.Int("ShadowY", 0);
    style.shadowColor = values.Color("ShadowColor");
    style.doFinger = IsOne(values, "DoFinger");
    // The one number here whose default is not 0; it agrees with the initial value in LinkStyle.
    style.align = values.Int("Align", 1);
    style.wrappedDraw = IsOne(values, "WrappedDraw");
    style.inset = values.Int("Inset", 0);
}

void ReadListBoxStyle(const UiValues& values, ListBoxStyle& style)
{
    style.font = FontIdOfName(values.String("Font"));
    style.textColor = values.Color("COLOR_TEXT");
    style.hiliteColor = values.Color("COLOR_HILITE");
    style.backColor = values.Color("COLOR_BKG");
}

void ReadEditStyle(const UiValues& values, EditStyle& style)
{
    style.font = FontIdOfName(values.String("Font"));
    style.textColor = values.Color("COLOR_TEXT");
    style.hiliteColor = values.Color("COLOR_HILITE");
    style.backColor = values.Color("COLOR_BKG");
    style.outlineColor = values.Color("COLOR_OUTLINE");
}

std::unique_ptr<WidgetStyle> ReadStyle(WidgetKind kind, const UiValues& values)
{
    // Each case builds the concrete type, so that its reader can fill the fields, and then moves
    // it into this base pointer. The virtual destructor of WidgetStyle lets the map destroy the
    // record through it.
    std::unique_ptr<WidgetStyle> style;
    switch (kind) {
    case WidgetKind::DialogButton:
    case WidgetKind::Button: {
        auto button = std::make_unique<ButtonStyle>();
        ReadButtonStyle(values, *button);
        style = std::move(button);
        break;
    }
    case WidgetKind::RadioButton: {
        auto radio = std::make_unique<ButtonStyle>();
        ReadRadioButtonStyle(values, *radio);
        style = std::move(radio);
        break;
    }
    case WidgetKind::CheckBox: {
        auto box = std::make_unique<CheckBoxStyle>();
        ReadCheckBoxStyle(values, *box);
        style = std::move(box);
        break;
    }
    case WidgetKind::Slider: {
        auto slider = std::make_unique<SliderStyle>();
        ReadSliderStyle(values, *slider);
        style = std::move(slider);
        break;
    }
    case WidgetKind::Link:
    case WidgetKind::NumberLabel: {
        auto link = std::make_unique<LinkStyle>();
        ReadLinkStyle(values, *link);
        style = std::move(link);
        break;
    }
    case WidgetKind::ListBox: {
        auto list = std::make_unique<ListBoxStyle>();
        ReadListBoxStyle(values, *list);
        style = std::move(list);
        break;
    }
    case WidgetKind::Edit: {
        auto edit = std::make_unique<EditStyle>();
        ReadEditStyle(values, *edit);
        style = std::move(edit);
        break;
    }
    }
    // Set here for all cases, since the readers leave it alone. It keeps apart kinds that share a
    // struct, and tells code holding a WidgetStyle which struct lies behind it.
    style->kind = kind;
    return style;
}

void LoadWidgetStylesFrom(IniFile_t& file, const std::string& fileName, WidgetStyleMap& styles,
                          std::vector<std::string>* problems)
{
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        // Holds a reference to the section, not a copy, so it is made anew for each one and must
        // not outlive the file.
        const UiValues values(*it.GetSection(), fileName, it.GetName(), problems);
        const std::string type = values.String("Type");
        WidgetKind kind;
        // A section without "Type" is passed over silently, while an unknown word is told. Neither
        // touches the map.
        if (type.empty())
            continue;
        if (!WidgetKindOfName(type, kind)) {
            values.Problem("\"Type\": \"" + type + "\" is no kind of widget");
            continue;
        }
        // A value that does not read does not stop the record: the style is stored with that field
        // at its default, and the fault is in problems.
        styles[it.GetName()] = ReadStyle(kind, values);
    }
}

void LoadWidgetStyles(const std::string& fileName, std::vector<std::string>* problems)
{
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return;
    // Faults go to a local list first, so that they reach the debug output even when the caller
    // gave no list, and so that entries already in the caller's list are not printed again.
    std::vector<std::string> found;
    LoadWidgetStylesFrom(file, fileName, gWidgetStyles, &found);
    for (const std::string& problem : found)
        platform::OutputDebugText(problem + "\n");
    if (problems != nullptr)
        problems->insert(problems->end(), found.begin(), found.end());
}

const WidgetStyle* FindWidgetStyle(const std::string& name)
{
    // Uses find because operator[] would add a null record under every name asked for.
    auto it = gWidgetStyles.find(name);
    return it != gWidgetStyles.end() ? it->second.get() : nullptr;
}
