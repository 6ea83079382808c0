/*
 * Checks the interface files under "ui": their sections, values, styles, pictures and fonts, and
 * the elements that screens look up by name. CheckUiFiles reads the style file first, because an
 * element naming a style is tested against that map, then goes through the text files found and
 * holds those in its tables to their elements and dialog ids. Problems gather in a list shared by
 * the readers and UiValues, which ReportProblems turns into errors with line numbers.
 * CheckMenuPopupFiles and CheckUiFallbackFont stand apart and can be called without it.
 */
#include "tools/datalint/UiLint.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/ui/UIDescription.h"
#include "game/ui/UiValues.h"
#include "graphics/fonts/FontData.h"
#include "game/ui/WidgetStyles.h"
#include "tools/datalint/LintFiles.h"

#include <map>
#include <string>
#include <vector>

namespace datalint {

namespace {

using namespace files;

constexpr const char* kStyleFile = "ui/interf.txt";

// What an element's "Type" must be: exactly "Point", or a name that WidgetKindOfName knows as a
// widget.
enum class Need { Widget, Point };

struct RequiredElement {
    const char* name;
    Need need;
};

// The keys of a section that a style of its kind would give: a section
// naming a style has none of its own. A list takes no style; it reads its
// own section whatever it names.
std::vector<const char*> StyleKeysOf(WidgetKind kind)
{
    static const std::vector<const char*> button = {
        "NormalRect",  "OverRect",  "DownRect",      "DisabledRect", "Image",       "NormalImage",
        "OverImage",   "DownImage", "DisabledImage", "COLOR_LABEL",  "COLOR_LABEL_HILITE", "Font"};
    switch (kind) {
    case WidgetKind::DialogButton:
    case WidgetKind::Button:
        return button;
    case WidgetKind::RadioButton: {
        // A copy, since button is static and adding to it would grow the plain buttons' list with
        // each call.
        std::vector<const char*> radio = button;
        radio.push_back("UncheckedRect");
        radio.push_back("CheckedRect");
        return radio;
    }
    case WidgetKind::CheckBox:
        return {"Image", "UncheckedRect", "CheckedRect"};
    case WidgetKind::Slider:
        return {"ImageTrack", "ImageThumb"};
    case WidgetKind::Link:
    case WidgetKind::NumberLabel:
        return {"Font",        "Color",       "OverColor",   "UnderLine", "UnderOffset",
                "ShadowX",     "ShadowY",     "ShadowColor", "Align",     "WrappedDraw", "Inset"};
    case WidgetKind::Edit:
        return {"Font", "COLOR_TEXT", "COLOR_HILITE", "COLOR_BKG", "COLOR_OUTLINE"};
    // With no keys returned, CheckElement calls none of a list box's own values unread.
    case WidgetKind::ListBox:
        break;
    }
    return {};
}

// The UI files the screens read and the elements they look up by name.
struct ScreenFile {
    const char* file;
    // Names are matched in any letter case; an empty list asks for no element.
    std::vector<RequiredElement> elements;
};

// The absence of one of these is an error of CheckUiFiles itself. The table is built once, at the
// first call.
const std::vector<ScreenFile>& ScreenFiles()
{
    static const std::vector<ScreenFile> files = {
        {"ui/title.txt", {{"Continue", Need::Widget}, {"Slider", Need::Point}}},
        {"ui/logos.txt", {}},
        // The players' dialogs and the high-score table.
        {"ui/newuser.txt", {{"Edit", Need::Widget}, {"Ok", Need::Widget}, {"Cancel", Need::Widget}}},
        {"ui/changeuser.txt",
         {{"Delete", Need::Widget},
          {"Select", Need::Widget},
          {"Cancel", Need::Widget},
          {"LBPos", Need::Point},
          {"LBSize", Need::Point}}},
        {"ui/highscores.txt",
         {{"Back", Need::Widget}, {"Reset", Need::Widget}, {"CaptionPos", Need::Point}, {"ListColor", Need::Point}}},
        {"ui/tip.txt", {{"Ok", Need::Widget}, {"TextColor", Need::Point}}},
        {"ui/help.txt",
         {{"Next", Need::Widget}, {"Prev", Need::Widget}, {"Close", Need::Widget}, {"DontShow", Need::Widget},
          {"DontShowLbl", Need::Widget}}},
    };
    return files;
}

// The pop-ups every screen opens. The whole run requires them
// (CheckMenuPopupFiles); the UI check holds them to their elements when there.
const std::vector<ScreenFile>& PopupFiles()
{
    // The mixed "UI/" and "ui/" spellings make no difference to CheckUiFiles, which lowers both
    // sides before comparing.
    static const std::vector<ScreenFile> files = {
        {"UI/GameMenuUI.txt",
         {{"Help", Need::Widget},
          {"Options", Need::Widget},
          {"Quit", Need::Widget},
          {"Continue", Need::Widget},
          {"Replay", Need::Widget},
          {"ButtonsXY", Need::Point},
          {"ButtonsWH", Need::Point}}},
        {"UI/pauseDialog.txt", {}},
        {"UI/QuitGame.txt", {}},
        {"UI/QuitGameSimple.txt", {}},
        {"ui/options.txt",
         {{"MusicVolume", Need::Widget},
          {"EffectVolume", Need::Widget},
          {"3DMode", Need::Widget},
          {"FullScreen", Need::Widget}}},
        {"UI/messagebox.txt", {{"Caption", Need::Widget}, {"Message", Need::Widget}, {"Ok", Need::Widget}}},
        {"UI/messageboxOKC.txt",
         {{"Caption", Need::Widget}, {"Message", Need::Widget}, {"Ok", Need::Widget}, {"Cancel", Need::Widget}}},
        // The stage map and the simple mode's level list.
        {"ui/map.txt", {{"Stage", Need::Widget}, {"StageName", Need::Widget}}},
        {"UI/SimpleUI.txt",
         {{"ScoreLbl", Need::Widget}, {"TimeLbl", Need::Widget}, {"LevelNameLbl", Need::Widget},
          {"LevelLbl", Need::Widget}, {"PrevPage", Need::Widget}, {"NextPage", Need::Widget},
          {"CB1", Need::Widget}, {"CB2", Need::Widget}, {"CB3", Need::Widget}, {"CB4", Need::Widget},
          {"CB5", Need::Widget}, {"CB6", Need::Widget}}},
        // The board and the pop-up that names its level.
        {"ui/board.txt",
         {{"LevelNameLbl", Need::Widget}, {"GameTypeLbl", Need::Widget}, {"TimeLbl", Need::Widget},
          {"MatchesLbl", Need::Widget}, {"TilesRemainingLbl", Need::Widget}, {"TimeLblCap", Need::Widget},
          {"ShowFree1Lbl", Need::Widget}, {"ShowFree2Lbl", Need::Widget}, {"Shuffle", Need::Widget},
          {"Hint", Need::Widget}, {"Undo", Need::Widget}, {"FreeTiles", Need::Widget}, {"ClothesValue", Need::Point},
          {"ImageType", Need::Point}}},
        {"ui/LevelName.txt",
         {{"Stage", Need::Widget}, {"LevelName", Need::Widget}, {"GameTypeLbl", Need::Widget}, {"ImagePos", Need::Point}}},
        // The board's pop-ups at the end of a level.
        {"ui/flywindowUI.txt", {{"Label", Need::Widget}}},
        {"ui/OneParaLeft.txt", {{"Message1", Need::Widget}, {"DontShow", Need::Widget}}},
        {"ui/LoseGameUI.txt", {{"NewBoardLbl", Need::Widget}, {"ReplayNewBoard", Need::Widget}}},
        // The hidden-object game and its room-clear pop-up.
        {"ui/ISpy.txt",
         {{"HintXY", Need::Point}, {"ListBoxXY", Need::Point}, {"PlashkaXY", Need::Point},
          {"ListColor", Need::Point}, {"TimerXY", Need::Point}}},
        {"ui/RoomClear.txt", {{"Ok", Need::Widget}}},
        // The main menu, its select-game pop-up and the clothes screen.
        {"ui/main.txt",
         {{"Game_Adventure", Need::Widget}, {"Game_Simple", Need::Widget}, {"Scores", Need::Widget},
          {"Help", Need::Widget}, {"Options", Need::Widget}, {"Exit", Need::Widget}, {"NameLbl", Need::Widget},
          {"ButtonsXY", Need::Point}, {"ButtonsWH", Need::Point}, {"Girl", Need::Point}}},
        {"UI/SelectGame.txt",
         {{"ScoreLbl", Need::Widget}, {"LevelNameLbl", Need::Widget}, {"StageLbl", Need::Widget}}},
        {"ui/clothes.txt", {{"GirlPos", Need::Point}}},
        // The memory game.
        {"ui/Memory.txt", {{"MemoryMX", Need::Point}}},
    };
    return files;
}

// The pop-ups whose dialog id the board answers: their [Main] "ID" must be
// the one it listens for.
struct DialogIdOfFile {
    const char* file;
    int id;
};
// Compared with the files found, in any letter case; one that is absent is not told through this
// table. "ui/LevelComplete.txt" stands in neither list above, so beyond the general element checks
// only its id is looked at.
constexpr DialogIdOfFile kBoardDialogIds[] = {
    {"ui/GameMenuUI.txt", 55},   {"ui/pauseDialog.txt", 103}, {"ui/LevelComplete.txt", 15},
    {"ui/OneParaLeft.txt", 102}, {"ui/LoseGameUI.txt", 305},
};

// The 1-based line of a section's header (any case), or 0.
int LineOfSection(const std::vector<std::string>& lines, const std::string& section)
{
    // The closing bracket is in the match, so "Stage" does not find "[StageName]"; text after the
    // bracket does not prevent a match.
    const std::string header = "[" + Lower(section) + "]";
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Lower(Trim(lines[i])).rfind(header, 0) == 0)
            return static_cast<int>(i + 1);
    return 0;
}

// A problem of the game's readers, "<file>: [<section>]: <what>", reported
// at its section's line as "[<section>]: <what>".
void ReportProblems(const std::vector<std::string>& problems, const std::string& rel,
                    const std::vector<std::string>& lines, Report& report)
{
    for (const std::string& problem : problems) {
        std::string text = problem;
        int line = 0;
        const auto open = problem.find(": [");
        const auto close = problem.find("]: ", open == std::string::npos ? 0 : open);
        if (open != std::string::npos && close != std::string::npos) {
            line = LineOfSection(lines, problem.substr(open + 3, close - open - 3));
            text = problem.substr(open + 2);
        }
        report.Error(rel, line, text);
    }
}

// False means that the file is not found or not readable, and then file and lines are as they
// came. On success both come from the same text, so lines can place the sections that file holds.
bool ReadIni(const std::string& programDir, const std::string& rel, IniFile_t& file, std::vector<std::string>& lines)
{
    const std::string path = Resolve(programDir, rel);
    std::string text;
    if (path.empty() || !ReadWhole(path, text))
        return false;
    file.Parse(text.data(), text.size(), true);
    lines = Lines(text);
    return true;
}

// Whether a picture name resolves as the game resolves it: a file of the
// folder, else an image resource name.
bool ImageResolves(const std::string& programDir, const std::string& name)
{
    // Callers test for an empty name first, so none is looked up here.
    return !Resolve(programDir, name).empty() || IsImageId(GetResourceIdByName(name));
}

bool FontResolves(const std::string& programDir, const std::string& name)
{
    return IsFontId(GetResourceIdByName(name)) || !Resolve(programDir, name).empty();
}

// The picture keys of a kind's own style keys.
std::vector<const char*> ImageKeysOf(WidgetKind kind)
{
    // These are the picture names among StyleKeysOf's keys for the kind; a new picture key must go
    // in both functions to be resolved here and told as unread beside a named style.
    switch (kind) {
    case WidgetKind::DialogButton:
    case WidgetKind::Button:
    case WidgetKind::RadioButton:
        return {"Image", "NormalImage", "OverImage", "DownImage", "DisabledImage"};
    case WidgetKind::CheckBox:
        return {"Image"};
    case WidgetKind::Slider:
        return {"ImageTrack", "ImageThumb"};
    default:
        return {};
    }
}

void CheckPictureAndFontKeys(const std::string& programDir, const UiValues& values,
                             const std::vector<const char*>& imageKeys)
{
    // An empty name is no fault here; only a name that leads nowhere is.
    for (const char* key : imageKeys) {
        const std::string name = values.String(key);
        if (!name.empty() && !ImageResolves(programDir, name))
            values.Problem("\"" + std::string(key) + "\": '" + name + "' is neither a picture nor an image resource");
    }
    // The font is looked at whatever imageKeys holds, so a call with an empty list still checks
    // it.
    const std::string font = values.String("Font");
    if (!font.empty() && !FontResolves(programDir, font))
        values.Problem("\"Font\": '" + font + "' is neither a font resource nor a font file");
}

// The styles of the style file; its faults reported.
WidgetStyleMap CheckStyles(const std::string& programDir, Report& report)
{
    WidgetStyleMap styles;
    IniFile_t file;
    std::vector<std::string> lines;
    if (!ReadIni(programDir, kStyleFile, file, lines)) {
        report.Error(kStyleFile, 0, "not found");
        // The empty map lets the run go on, but then an element naming a style is told as naming
        // an unknown one.
        return styles;
    }
    std::vector<std::string> problems;
    LoadWidgetStylesFrom(file, kStyleFile, styles, &problems);
    // A second pass over the raw sections resolves the names of pictures and fonts, adding to the
    // list the loader has begun.
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        const UiValues values(*it.GetSection(), kStyleFile, it.GetName(), &problems);
        // Meant to be set only when WidgetKindOfName returns true, so it is not to be read outside
        // that test.
        WidgetKind kind;
        if (WidgetKindOfName(values.String("Type"), kind))
            CheckPictureAndFontKeys(programDir, values, ImageKeysOf(kind));
    }
    ReportProblems(problems, kStyleFile, lines, report);
    return styles;
}

void CheckElement(const std::string& programDir, const WidgetStyleMap& styles, const UiValues& values)
{
    // Values cast to void here and below are read for the problems that UiValues notes on a bad
    // one; the result itself is not needed.
    const std::string type = values.String("Type");
    (void)values.Int("ID", -1);
    (void)values.Rect("Position");
    // Image and Point are not widgets: they take no style, so they are done with before the kind
    // is looked up.
    if (type == "Image") {
        const std::string image = values.String("Image");
        if (image.empty() || !ImageResolves(programDir, image))
            values.Problem("\"Image\": '" + image + "' is neither a picture nor an image resource");
        (void)values.Int("Level", 0);
        return;
    }
    if (type == "Point") {
        (void)values.Int("X", 0);
        (void)values.Int("Y", 0);
        return;
    }
    WidgetKind kind;
    if (!WidgetKindOfName(type, kind)) {
        values.Problem("\"Type\": '" + type + "' is no kind of element");
        return;
    }
    for (const char* key : {"Visible", "Disabled", "AddToWidget", "DoFinger"})
        (void)values.Int(key, 0);
    // An element either names a style or is its own style. In the first case the section's own
    // look is not examined as a style, only told as unread, and its picture names are not
    // resolved; in the second ReadStyle goes through it.
    if (values.Has("Description")) {
        const std::string name = values.String("Description");
        auto it = styles.find(name);
        // The else matters: only a style that was found has a kind to compare.
        if (it == styles.end())
            values.Problem("\"Description\": no style '" + name + "' in " + kStyleFile);
        else if (!StyleFitsKind(it->second->kind, kind))
            values.Problem("\"Description\": the style '" + name + "' is of another kind");
        // A look of its own beside a named style is never read: the style
        // takes its place whole (a title meant bold and centred in cream
        // would show in the style's font, alignment and colour).
        for (const char* key : StyleKeysOf(kind))
            if (values.Has(key))
                values.Problem("\"" + std::string(key) + "\": never read, the style '" + name +
                               "' named by \"Description\" gives the whole look");
        // No picture keys are passed, as those the section has were told as unread just above; a
        // font name is still resolved.
        CheckPictureAndFontKeys(programDir, values, {});
        return;
    }
    // The section is its own style.
    (void)ReadStyle(kind, values);
    CheckPictureAndFontKeys(programDir, values, ImageKeysOf(kind));
    // A list box reads these colours from its own section, and neither StyleKeysOf nor ImageKeysOf
    // covers them.
    if (kind == WidgetKind::ListBox)
        for (const char* key : {"COLOR_TEXT", "COLOR_HILITE", "COLOR_BKG"})
            (void)values.Color(key);
}

} // namespace

void CheckUiFiles(const std::string& programDir, Report& report)
{
    const WidgetStyleMap styles = CheckStyles(programDir, report);

    for (const ScreenFile& screen : ScreenFiles())
        if (Resolve(programDir, screen.file).empty())
            report.Error(screen.file, 0, "not found");

    for (const std::string& rel : FilesUnder(programDir, "ui")) {
        if (Lower(rel) == kStyleFile || Extension(rel) != ".txt")
            continue;
        IniFile_t file;
        std::vector<std::string> lines;
        if (!ReadIni(programDir, rel, file, lines))
            continue;
        std::vector<std::string> problems;
        std::map<std::string, std::string> typeOf; // by lower-case element name
        for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
            const UiValues values(*it.GetSection(), rel, it.GetName(), &problems);
            const std::string type = values.String("Type");
            // Such a section is left out of typeOf too, so a required element without a "Type" is
            // told as missing further down.
            if (type.empty())
                continue; // not an element: a pop-up's [Main], say
            typeOf[Lower(it.GetName())] = type;
            CheckElement(programDir, styles, values);
        }
        ReportProblems(problems, rel, lines, report);

        for (const DialogIdOfFile& dialog : kBoardDialogIds) {
            if (Lower(rel) != Lower(dialog.file))
                continue;
            // A lacking [Main] or "ID" reads as 0, which is none of the listed ids, so it is
            // reported as well. With 54 in the game menu's file, the error names both 54 and the
            // wanted 55.
            const IniSection* main = file.GetSection("Main");
            const int id = main != nullptr ? main->GetInt("ID", 0) : 0;
            if (id != dialog.id)
                report.Error(rel, LineOfSection(lines, "Main"),
                             "[Main] \"ID\" is " + std::to_string(id) + "; the board answers this pop-up as dialog " +
                                 std::to_string(dialog.id));
        }

        // Both tables apply to a found file, and the loop does not stop at the first match, so a
        // file listed twice would have to meet both lists.
        std::vector<ScreenFile> screens = ScreenFiles();
        screens.insert(screens.end(), PopupFiles().begin(), PopupFiles().end());
        for (const ScreenFile& screen : screens) {
            if (Lower(rel) != Lower(screen.file))
                continue;
            for (const RequiredElement& element : screen.elements) {
                auto it = typeOf.find(Lower(element.name));
                WidgetKind kind;
                // A point is tested by its exact spelling, a widget by being of some known kind,
                // whichever that is. kind only receives the answer and is not compared with
                // anything.
                const bool ok = it != typeOf.end() && (element.need == Need::Point
                                                           ? it->second == "Point"
                                                           : WidgetKindOfName(it->second, kind));
                if (!ok)
                    report.Error(rel, 0,
                                 std::string("the screen needs the ") +
                                     (element.need == Need::Point ? "point" : "widget") + " '" + element.name + "'");
            }
        }
    }
}

// Looks only for presence; CheckUiFiles holds the contents to their elements, so a full check
// needs both.
void CheckMenuPopupFiles(const std::string& programDir, Report& report)
{
    for (const ScreenFile& popup : PopupFiles())
        if (Resolve(programDir, popup.file).empty())
            report.Error(popup.file, 0, "not found");
}

void CheckUiFallbackFont(const std::string& programDir, Report& report)
{
    const std::string font = kUiFallbackFont;
    // A missing font is told apart from one that does not load, and the return keeps one fault
    // from giving two errors.
    if (Resolve(programDir, font).empty()) {
        report.Error(font, 0, "the font of elements that name none is not there");
        return;
    }
    Korvo::FontData data;
    if (!data.Load(nullptr, Join(programDir, font)))
        report.Error(font, 0, "the font of elements that name none does not load");
}

} // namespace datalint
