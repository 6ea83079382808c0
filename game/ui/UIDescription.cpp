/*
 * Builds widgets, points and static pictures from the sections of an ini file and keeps them for
 * lookup by name. Load reads the file and passes it to LoadFrom, which clears the previous content
 * and hands each section with a "Type" to LoadElement. For a widget, LoadElement gets a style from
 * StyleOf, has the style appliers put it on, and registers the widget through Keep; lists take
 * their own road through LoadList. Clear undoes all of this, so pointers handed out earlier end
 * with the next load. Image fonts live outside the descriptions, in one cache that lasts until
 * ReleaseUiFonts.
 */
#include "game/ui/UIDescription.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/effects/EffectsApp.h"
#include "game/ui/NumberLabelWidget.h"
#include "game/ui/PaletteLooks.h"
#include "game/ui/RadioButton.h"
#include "game/ui/SkinnedWidgets.h"
#include "game/ui/StyleAppliers.h"
#include "game/ui/UiValues.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>

using namespace Korvo;

const char* const kUiFallbackFont = "fonts\\_ContinuumBold12";

namespace {

// The pictures the descriptions load from files are shared under this
// variant among themselves alone: the resource manager's records of the same
// file may change the ones they load (alpha files, palettes).
constexpr const char* kSharedVariant = "ui";

// Image fonts by descriptor file, made once and shared.
std::map<std::string, std::unique_ptr<Font>>& FileFonts()
{
    // A function-local static is built at the first call, so the cache does not depend on the
    // order in which other files' globals start.
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    return fonts;
}

// The shared font of a descriptor file; null when it does not load. A file
// that does not load is remembered as none: a pop-up opened in play must not
// look for it on the disk again.
Font* FileFont(const std::string& fileName)
{
    auto& fonts = FileFonts();
    auto it = fonts.find(fileName);
    if (it != fonts.end())
        return it->second.get();
    // The constructor gives no result to test, so success is judged from the font data it leaves
    // behind.
    auto font = std::make_unique<ImageFont>(gKorvoAppBase, fileName);
    if (font->mFontData == nullptr || !font->mFontData->mInitialized)
        font.reset();
    // A failed font is stored as an empty pointer under its name; the lookup above then finds the
    // entry and returns null without touching the disk.
    return fonts.emplace(fileName, std::move(font)).first->second.get();
}

// Only exactly 1 counts as yes: "Visible=2" hides a widget. A missing or unreadable value gives
// the default.
bool IsOne(const UiValues& values, const char* key, int def) { return values.Int(key, def) == 1; }

} // namespace

// Every pointer GetFont returned from the cache is dead after this. The remembered failures go
// too, so a later GetFont would try those files again.
void ReleaseUiFonts() { FileFonts().clear(); }

namespace {
// Every description alive, oldest first.
std::vector<const UIDescription*>& LiveDescriptions()
{
    static std::vector<const UIDescription*> live;
    return live;
}
} // namespace

UIDescription::UIDescription() { LiveDescriptions().push_back(this); }

UIDescription::~UIDescription()
{
    // The widgets leave their parents and are deleted while the description is still listed as
    // alive.
    Clear();
    std::vector<const UIDescription*>& live = LiveDescriptions();
    // remove keeps the order of the others, so the list stays oldest first.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// This is the list itself, not a copy: creating or destroying a description while walking it
// invalidates the walk.
const std::vector<const UIDescription*>& UIDescription::Live() { return LiveDescriptions(); }

void UIDescription::Clear()
{
    // Newest first: a list's scroll bar goes before the list that drives it.
    for (auto it = mMadeWidgets.rbegin(); it != mMadeWidgets.rend(); ++it) {
        Widget* widget = *it;
        // The widget's present parent is asked, not mOwner: widgets with "AddToWidget" off have no
        // parent from here, and other code may have placed them elsewhere. Detaching comes before
        // the delete so that no parent keeps a dead pointer.
        if (widget->mParent != nullptr)
            widget->mParent->RemoveWidget(widget);
        delete widget;
    }
    mMadeWidgets.clear();
    mWidgets.clear();
    mPoints.clear();
    mPictures.clear();
    // Released after the widgets and the picture list, which hold plain pointers to these images.
    mOwnedImages.clear();
    mOwnStyles.clear();
    mProblems.clear();
}

// Only this road writes the problems to the debug output; a caller of LoadFrom has to look at
// Problems() itself.
bool UIDescription::Load(const std::string& fileName, Dialog* owner)
{
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true)) {
        // The old elements go even though nothing replaces them, so a failed load never shows the
        // previous file's layout. The name and owner are still recorded.
        Clear();
        mOwner = owner;
        mFileName = fileName;
        return false;
    }
    LoadFrom(file, fileName, owner);
    for (const std::string& problem : mProblems)
        platform::OutputDebugText(problem + "\n");
    return true;
}

void UIDescription::LoadFrom(IniFile_t& file, const std::string& fileName, Dialog* owner)
{
    // Must come before the walk, because each section's UiValues adds its faults to mProblems as
    // it is read.
    Clear();
    mOwner = owner;
    mFileName = fileName;
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        const UiValues values(*it.GetSection(), fileName, it.GetName(), &mProblems);
        if (values.String("Type").empty())
            continue; // not an element: a pop-up's [Main], say
        LoadElement(values, it.GetName());
    }
}

// On null the applier does nothing, so the element is still created, only without a style.
// LoadElement casts the result to the style type of the kind without a check of its own, which
// makes the test of the kind here necessary.
const WidgetStyle* UIDescription::StyleOf(const UiValues& values, WidgetKind kind)
{
    // The key's presence decides, not its text: with a "Description", look keys in the element's
    // own section are not read as a style.
    if (values.Has("Description")) {
        const std::string name = values.String("Description");
        const WidgetStyle* style = FindWidgetStyle(name);
        if (style == nullptr) {
            values.Problem("\"Description\": no style \"" + name + "\"");
            return nullptr;
        }
        if (!StyleFitsKind(style->kind, kind)) {
            values.Problem("\"Description\": the style \"" + name + "\" is of another kind");
            return nullptr;
        }
        return style;
    }
    // The vector holds pointers, so the style returned here stays at its address when later
    // elements make the vector grow.
    mOwnStyles.push_back(ReadStyle(kind, values));
    return mOwnStyles.back().get();
}

// Takes ownership of the widget. With sized false the caller has already set the rectangle, and
// "Position" is not applied again.
void UIDescription::Keep(const UiValues& values, const std::string& name, Widget* widget, bool sized)
{
    mMadeWidgets.push_back(widget);
    widget->SetVisible(IsOne(values, "Visible", 1));
    widget->SetDisabled(IsOne(values, "Disabled", 0));
    if (sized)
        widget->ResizeToRect(values.Rect("Position"));
    // A widget kept out of the owner can still be found by name and is still deleted by Clear.
    if (IsOne(values, "AddToWidget", 1) && mOwner != nullptr)
        mOwner->AddWidget(widget);
    // A second widget under the same name would replace the first in this map only; mMadeWidgets
    // keeps both for deletion.
    mWidgets[name] = widget;
}

void UIDescription::LoadElement(const UiValues& values, const std::string& name)
{
    const std::string type = values.String("Type");
    const std::string fontName = values.String("Font");
    const int fontId = FontIdOfName(fontName);
    const int id = values.Int("ID", -1);
    const std::u16string caption = GetText(values.String("Caption"));

    if (type == "Image") {
        Image* image = nullptr;
        // The result tells only whether the picture came from a file or from the kept images; one
        // from the id table gives false, so success is judged by the pointer.
        const bool fromFile = ReadImage(image, values.String("Image"), "");
        if (image != nullptr) {
            const Rect at = values.Rect("Position");
            mPictures.push_back(StaticPicture{image, at.mX, at.mY, values.Int("Level", 0), fromFile});
        }
        return;
    }
    if (type == "Point") {
        mPoints[name] = Point(values.Int("X", 0), values.Int("Y", 0));
        return;
    }
    WidgetKind kind;
    if (!WidgetKindOfName(type, kind)) {
        values.Problem("\"Type\": \"" + type + "\" is no kind of element");
        return;
    }

    // A Dialog converts to a button listener directly, while the other listener types need a
    // dynamic_cast. That gives null for an owner that does not implement the interface, or for no
    // owner, and the widget is then made without a listener.
    ButtonListener* buttons = mOwner;
    auto* checks = dynamic_cast<CheckboxListener*>(mOwner);
    switch (kind) {
    case WidgetKind::DialogButton: {
        auto* button = new ZELDialogButton(nullptr, id, buttons);
        button->mLabel = caption;
        ApplyDialogButtonStyle(*this, static_cast<const ButtonStyle*>(StyleOf(values, kind)), *button);
        Keep(values, name, button);
        break;
    }
    case WidgetKind::Button: {
        auto* button = new ZELButtonWidget(id, buttons);
        button->mLabel = caption;
        ApplyButtonStyle(*this, static_cast<const ButtonStyle*>(StyleOf(values, kind)), *button);
        Keep(values, name, button);
        break;
    }
    case WidgetKind::CheckBox: {
        auto* box = new ZELCheckbox(nullptr, nullptr, id, checks);
        ApplyCheckBoxStyle(*this, static_cast<const CheckBoxStyle*>(StyleOf(values, kind)), *box);
        Keep(values, name, box);
        break;
    }
    case WidgetKind::RadioButton: {
        auto* radio = new RadioButton(nullptr, nullptr, id, checks);
        radio->mLabel = caption;
        ApplyRadioButtonStyle(*this, static_cast<const ButtonStyle*>(StyleOf(values, kind)), *radio);
        // The element's own key decides here, off when missing, whatever the style said.
        radio->mDoFinger = IsOne(values, "DoFinger", 0);
        Keep(values, name, radio);
        break;
    }
    case WidgetKind::Slider: {
        auto* slider = new ZELSlider(nullptr, nullptr, id, dynamic_cast<SliderListener*>(mOwner));
        ApplySliderStyle(*this, static_cast<const SliderStyle*>(StyleOf(values, kind)), *slider);
        Keep(values, name, slider);
        break;
    }
    case WidgetKind::Link:
    case WidgetKind::NumberLabel: {
        // Both kinds share one style type and one applier, so they differ only in the class
        // created.
        HyperlinkWidget* link =
            kind == WidgetKind::Link ? new HyperlinkWidget(id, buttons) : new NumberLabelWidget(id, buttons);
        link->mLabel = caption;
        ApplyLinkStyle(static_cast<const LinkStyle*>(StyleOf(values, kind)), *link);
        Keep(values, name, link);
        break;
    }
    case WidgetKind::Edit: {
        auto* edit = new EditWidget(id, dynamic_cast<EditListener*>(mOwner));
        ApplyEditStyle(static_cast<const EditStyle*>(StyleOf(values, kind)), *edit);
        Keep(values, name, edit);
        break;
    }
    case WidgetKind::ListBox:
        LoadList(values, name, id, fontId);
        break;
    }
    (void)fontName;
}

// Builds the list and its scroll bar as a pair. The order matters: create the list, create and
// attach the bar, size the list, then register both.
void UIDescription::LoadList(const UiValues& values, const std::string& name, int id, int fontId)
{
    // "Font" may be a font id's name or a descriptor file: GetFont tries the id first, then the
    // text as a file, then the fallback font.
    auto* list = new ListWidget(id, GetFont(fontId, values.String("Font")), dynamic_cast<ListListener*>(mOwner));
    list->mDrawOutline = true;
    const Rect at = values.Rect("Position");
    // A colour of 0 (or none) keeps the list's default.
    auto colour = [&](const char* key, int index, const Color& def) {
        // Plain black written as 0 means the default, so a black background has to be written with
        // its alpha, as 0xFF000000.
        const uint32_t word = values.Color(key);
        list->SetColor(index, word == 0 ? def : ColorOfWord(word));
    };
    colour("COLOR_TEXT", ListWidget::COLOR_TEXT, Color(0, 0, 0));
    colour("COLOR_HILITE", ListWidget::COLOR_HILITE, Color(0, 0, 0));
    colour("COLOR_BKG", ListWidget::COLOR_BKG, Color(255, 255, 255));

    // Its scroll bar: id + 1, 20 wide along the list's right edge, hidden
    // while nothing scrolls.
    auto* bar = new ScrollbarWidget(id + 1, list);
    bar->SetLook(ScrollbarInPalette());
    // The bar lies outside the list's rectangle: a "Position" of 100,50,200,120 puts it at x 300,
    // y 50, 20 wide and 120 high. A layout has to leave that room free.
    bar->ResizeScrollbar(at.mX + at.mWidth, at.mY, 20, at.mHeight);
    bar->SetInvisIfNoScroll(true);
    list->mScrollbar = bar;
    // The list is sized once its bar is attached, so the bar learns how many
    // lines the list shows and stays hidden while they all fit.
    list->Resize(at.mX, at.mY, at.mWidth, at.mHeight);
    // The list goes into mMadeWidgets before its bar, so that Clear, which walks backwards,
    // deletes the bar first.
    Keep(values, name, list, false);
    // The bar does not pass through Keep and gets no name, so GetWidget cannot find it and
    // SavePositions does not write it.
    mMadeWidgets.push_back(bar);
    if (IsOne(values, "AddToWidget", 1) && mOwner != nullptr)
        mOwner->AddWidget(bar);
}

Widget* UIDescription::GetWidget(const std::string& name) const
{
    auto it = mWidgets.find(name);
    return it != mWidgets.end() ? it->second : nullptr;
}

// Points into the map, so it holds only until the next load or the end of the description.
const Point* UIDescription::GetPoint(const std::string& name) const
{
    auto it = mPoints.find(name);
    return it != mPoints.end() ? &it->second : nullptr;
}

void UIDescription::DrawImages(Graphics& g, int level) const
{
    // Without an application the pictures take the plain integer road.
    const bool accelerated = gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerated();
    for (const StaticPicture& picture : mPictures) {
        if (picture.level != level)
            continue;
        if (accelerated)
            g.DrawImageF(picture.image, static_cast<float>(picture.x), static_cast<float>(picture.y));
        else
            g.DrawImage(picture.image, picture.x, picture.y);
    }
}

// Asks whether a single picture covers the box; two that cover it only together give false. False
// therefore means "not shown to cover", and a caller must still draw what lies beneath.
bool UIDescription::CoversWhole(Graphics& g, int level, int width, int height) const
{
    if ((gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerated()) || g.GetDrawMode() != Korvo::DRAWMODE_NORMAL ||
        g.GetColorizeImages())
        return false;
    for (const StaticPicture& picture : mPictures) {
        auto* image = dynamic_cast<MemoryImage*>(picture.image);
        // For a box 800 wide, a picture at x -10 must be at least 810 wide: 810 ends at 800 and
        // passes, 805 ends at 795 and is skipped.
        if (picture.level != level || image == nullptr || picture.x > 0 || picture.y > 0 ||
            picture.x + image->GetWidth() < width || picture.y + image->GetHeight() < height)
            continue;
        // Reached only by a picture that is large enough, so the others are not committed for
        // nothing. The flags are read after it.
        image->CommitBits();
        if (!image->mHasTrans && !image->mHasAlpha)
            return true;
    }
    return false;
}

bool UIDescription::SavePositions() const
{
    IniFile_t file;
    // The file is read afresh so that the sections and keys not changed below are written back
    // with it.
    if (mFileName.empty() || !file.LoadFromFile(mFileName, true))
        return false;
    for (const auto& [name, widget] : mWidgets) {
        // The same x,y,width,height form that UiValues::Rect reads, for example "10,20,100,30".
        const std::string position = std::to_string(widget->mX) + "," + std::to_string(widget->mY) + "," +
                                     std::to_string(widget->mWidth) + "," + std::to_string(widget->mHeight);
        file.GetSection(name)->SetValue("Position", position);
    }
    return file.SaveToFile(mFileName);
}

// Looks in order at the kept images, the files and the id table. The result is true only for the
// first two, so a caller that wants to know whether a picture was found must start with a null
// slot and test it.
bool UIDescription::ReadImage(Image*& slot, const std::string& name, const std::string& fallback)
{
    std::string resource = name;
    if (!name.empty()) {
        // A picture the game keeps loaded and prepared is shared, not read
        // again.
        if (Image* kept = effects::FindKeptImage(name)) {
            slot = kept;
            return true;
        }
        // An image id of the table names no file: the disk is not looked
        // at for it (a pop-up opened in play would look every time).
        // A file named by several elements or screens (a button face, a
        // list's card) is one picture among them all: the pictures are
        // only drawn, never drawn into.
        if (gKorvoAppBase != nullptr && !IsImageId(GetResourceIdByName(name)) && gKorvoAppBase->FileExists(name)) {
            Korvo::SharedImageRef ref = gKorvoAppBase->GetSharedImage(name, kSharedVariant);
            if (MemoryImage* image = ref.GetImage()) {
                image->CommitBits();
                // The slot is a plain pointer; this reference is what holds the shared picture for
                // as long as the description keeps its content.
                mOwnedImages.push_back(ref);
                slot = image;
                return true;
            }
        }
    } else {
        // The fallback serves an empty name only; it does not stand in for a name that was not
        // found.
        resource = fallback;
    }
    if (resource.empty())
        return false;
    const int id = GetResourceIdByName(resource);
    if (IsImageId(id))
        slot = GetImageById(id);
    return false;
}

// A valid font id wins over the file name. The result can be null even with an application, when
// the fallback file does not load either.
Font* UIDescription::GetFont(int id, const std::string& fileName)
{
    if (IsFontId(id))
        return GetFontById(id);
    if (gKorvoAppBase == nullptr)
        return nullptr;
    if (!fileName.empty())
        if (Font* font = FileFont(fileName))
            return font;
    return FileFont(kUiFallbackFont);
}
