// A screen's or pop-up's layout read from a UI description file: an ini file
// in which every section with a "Type" is one element, named by the section.
// Widgets are created as children of an owner dialog and report to it;
// named points and static pictures stay here for the screen to use. Screens
// find their widgets and points by element name.
//
// The reader walks the sections in name order (the ini reader's order), so
// the files name their elements in the drawing and tab order they need.
#pragma once

#include "game/ui/WidgetStyles.h"
#include "graphics/Rect.h"
#include "graphics/SharedImageRef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IniFile_t;
class UiValues;

namespace Korvo {
class Dialog;
class Font;
class Graphics;
class Image;
class Widget;
} // namespace Korvo

class UIDescription {
public:
    UIDescription();
    // Deletes the widgets and the pictures this description made, and only
    // those: widgets other code added to the owner stay where they are.
    ~UIDescription();
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;

    // Reads the file and creates its elements with owner as the widgets'
    // parent and listener (null: widgets without a parent or listener). A
    // file that cannot be read gives an empty description; false then.
    bool Load(const std::string& fileName, Korvo::Dialog* owner);
    // The same over a file already read; fileName names it.
    void LoadFrom(IniFile_t& file, const std::string& fileName, Korvo::Dialog* owner);

    // The widget of that element, or null when the file has no such widget.
    Korvo::Widget* GetWidget(const std::string& name) const;
    // The point of a "Point" element, or null.
    const Korvo::Point* GetPoint(const std::string& name) const;
    // Draws the static pictures of one level, in name order.
    void DrawImages(Korvo::Graphics& g, int level) const;
    // True when one picture of that level, drawn as DrawImages draws it on
    // g, leaves nothing of the box (0, 0, width, height) under it showing:
    // opaque, at or before the box's corner and covering it, drawn plainly
    // 1:1 on the 2D road.
    bool CoversWhole(Korvo::Graphics& g, int level, int width, int height) const;
    // Writes every widget's current rectangle back into the "Position" of its
    // section of the file (through the atomic writer); points, pictures and
    // other keys stay as they are. False when the file cannot be read again
    // or written.
    bool SavePositions() const;

    // Points the slot at a picture: the file of that name when one exists
    // (the description owns what it loads, and borrows what the game keeps
    // loaded; true then), else the image of
    // that resource name, or of the fallback name when the name is empty.
    // Only image ids of the id table count as resource names (and are never
    // looked for as files); anything else leaves the slot as it was, as a
    // name that exists nowhere does.
    bool ReadImage(Korvo::Image*& slot, const std::string& name, const std::string& fallback);
    // The font of a font id of the id table, or an image font made from the
    // descriptor file (from "fonts\_ContinuumBold12" when the name is empty
    // or the file does not load). Any id that is not a font id counts as
    // none. Image fonts are made once per file (a file that does not load
    // is looked for once) and shared by every caller
    // until ReleaseUiFonts; the result is never the caller's to delete. Null
    // without an application.
    static Korvo::Font* GetFont(int id, const std::string& fileName);

    // The faults found while reading, each "<file>: [<section>]: <what>".
    const std::vector<std::string>& Problems() const { return mProblems; }
    const std::string& FileName() const { return mFileName; }
    // Every widget by element name (byte order).
    const std::map<std::string, Korvo::Widget*>& Widgets() const { return mWidgets; }

    struct StaticPicture {
        Korvo::Image* image = nullptr;
        int x = 0;
        int y = 0;
        int level = 0;
        bool fromFile = false;
    };
    const std::vector<StaticPicture>& Pictures() const { return mPictures; }

    // Every description alive, oldest first: how a test that audits the
    // frames names a widget by its element and file.
    static const std::vector<const UIDescription*>& Live();

private:
    void LoadElement(const UiValues& values, const std::string& name);
    // The style a widget element asks for: the named one, or its own section
    // read as a style of the kind (kept here).
    const WidgetStyle* StyleOf(const UiValues& values, WidgetKind kind);
    void LoadList(const UiValues& values, const std::string& name, int id, int fontId);
    void Keep(const UiValues& values, const std::string& name, Korvo::Widget* widget, bool sized = true);
    void Clear();

    Korvo::Dialog* mOwner = nullptr;
    std::map<std::string, Korvo::Point> mPoints;
    std::vector<StaticPicture> mPictures;
    std::map<std::string, Korvo::Widget*> mWidgets;
    std::string mFileName;
    // Everything made here, deleted with the description: the widgets (a
    // list's scroll bar among them), the hold on the pictures loaded from
    // files (shared with every other description that names the same
    // file), and the styles read from the elements' own sections.
    std::vector<Korvo::Widget*> mMadeWidgets;
    std::vector<Korvo::SharedImageRef> mOwnedImages;
    std::vector<std::unique_ptr<WidgetStyle>> mOwnStyles;
    std::vector<std::string> mProblems;
};

// Deletes the shared image fonts that GetFont made. The application calls it
// at its end, once nothing draws with them any more.
void ReleaseUiFonts();

// The image font descriptor of an element whose style names no font.
extern const char* const kUiFallbackFont;
