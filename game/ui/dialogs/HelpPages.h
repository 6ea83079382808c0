// The help pages of "data/help.txt": each page a few texts and pictures.
//
// The file (an ini file): [Main] PagesCount (0); [Page0] ... each with
//   Text0, Text1, ...   "x,y,width,height,key,colour,justification[,font]":
//       a text-table key written word-wrapped in the rectangle; colour hex
//       0xAARRGGBB (opaque without an alpha byte), justification -1 left,
//       0 centred, 1 right, font a font resource name
//   Image0, Image1, ... "x,y,image[,sx;sy;sw;sh]": an image resource name or
//       a picture file, drawn over the texts, optionally only the source
//       rectangle
// A help text is a format that may hold "%s" for the player's name; any
// other '%' prints as written. An entry with another count of fields, or
// naming a resource of the wrong kind, is skipped and told on the debug
// output.
#pragma once

#include "game/effects/Picture.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IniFile_t;

namespace Korvo {
class Font;
class Graphics;
} // namespace Korvo

// The help file as written, before anything is loaded.
struct HelpFileSpec {
    struct Item {
        Korvo::Rect rect;
        std::string key;
        uint32_t colour = 0;
        int justification = -1;
        std::string font; // "" for the default font
    };
    struct Image {
        int x = 0;
        int y = 0;
        std::string image;
        Korvo::Rect source; // width 0: the whole image
    };
    struct Page {
        std::vector<Item> items;
        std::vector<Image> images;
    };
    std::vector<Page> pages;
};

// Reads the help file's fields; each fault is added to problems (when
// given) as "<name>: [<section>]: <what>". Bounded in time whatever the
// file holds.
HelpFileSpec ReadHelpFile(IniFile_t& file, const std::string& name, std::vector<std::string>* problems);

// A help text shown to the player: the text of the key with "%s" filled
// with the player's name, through the game's safe formatter.
std::u16string HelpText(const std::string& key, const std::u16string& playerName);

class HelpPages {
public:
    struct TextItem {
        Korvo::Rect rect;
        std::string key;
        int justification = -1;
        Korvo::Color colour;
        Korvo::Font* font = nullptr; // null: FONT_DEFAULT
    };
    struct Page {
        std::vector<TextItem> items;
        std::vector<std::unique_ptr<Picture>> pictures;
    };

    // Reads the file and the picture files its pages name once, and keeps
    // them for the rest of the run (resource pictures are made ready to
    // draw): pages loaded afterwards read no file. For help opened in the
    // middle of play, kept when the level or screen starts.
    static void KeepFile(const std::string& fileName);
    // Reads the file; the current page becomes 0. A missing file gives no
    // pages. Pictures kept by KeepFile are shared, not read again.
    void Load(const std::string& fileName);
    void LoadFrom(IniFile_t& file, const std::string& fileName);
    void LoadSpec(const HelpFileSpec& spec);
    // The next page; false, and finished, past the last.
    bool NextPage();
    // The page before; never before the first.
    void PrevPage();
    // The page's texts, then its pictures over them; nothing for a page
    // that does not exist.
    void DrawPage(int page, Korvo::Graphics* g) const;

    int GetPageCount() const { return static_cast<int>(mPages.size()); }
    const std::vector<Page>& Pages() const { return mPages; }

    int mCurrentPage = 0;
    bool mFinished = false;

private:
    std::vector<Page> mPages;
};
