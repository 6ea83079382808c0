// The paged story pop-up: a story told page by page, each page with its
// pictures and a sequence of text items shown one at a time in a speech
// bubble, typed out a character at a time, held a while, then followed by
// the next, until the last item of the last page. It is not a widget: a
// host screen owns one, calls its Update and Draw, forwards clicks to
// SkipText and may follow its progress through a HistoryListener. Its texts
// are keys of the text table.
//
// The file (an ini file):
//   [Main]  PagesCount (0), X, Y (0, for the host), ShowGirl (1, for the
//           host), Rect0, Rect1, ... "x,y,width,height" rectangles
//   [Page0] ... [Page<PagesCount-1>]:
//     Text0, Text1, ...  one text item each. Without rectangles:
//         x,y,width,height,key,colour,unused[,reveal[,hold[,unused[,font]]]]
//       With rectangles (the rectangle by its index):
//         rect,key,colour,unused[,reveal[,hold[,unused[,font]]]]
//       colour is hex 0xAARRGGBB (opaque without an alpha byte); reveal (300)
//       and hold (100) count updates; font is a font resource name.
//     Image0, Image1, ...  "x,y,file": a picture at (x, y).
// An item with another count of fields, or naming a rectangle that is not
// in the list, is skipped (and told on the debug output); so is a rectangle
// that is not four numbers, except that it keeps its place in the list.
#pragma once

#include "game/effects/Picture.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IniFile_t;
class TipWidget;

namespace Korvo {
class Font;
class Graphics;
class Image;
} // namespace Korvo

// Follows a pop-up's progress. The index is the item's place in its page,
// from 0 on every page.
class HistoryListener {
public:
    virtual ~HistoryListener() = default;
    virtual void OnElementStarted(int) {}
    virtual void OnElementDone(int) {}
    virtual void OnAllElementsShown() {}
};

// A story file as written, before anything is loaded: what the pop-up, the
// data check and the fuzz target read.
struct PagedFileSpec {
    struct Item {
        Korvo::Rect rect;
        std::string key;
        uint32_t colour = 0;
        int revealTicks = 300;
        int holdTicks = 100;
        std::string font; // "" for the default font
    };
    struct Image {
        int x = 0;
        int y = 0;
        std::string file;
    };
    struct Page {
        std::vector<Item> items;
        std::vector<Image> images;
    };
    int x = 0;
    int y = 0;
    bool showGirl = true;
    std::vector<Korvo::Rect> rects;
    std::vector<Page> pages;
};

// Reads the story file's fields; every fault found is added to problems
// (when given) as "<name>: [<section>]: <what>". The file is read whole and
// in bounded time whatever it holds.
PagedFileSpec ReadPagedFile(IniFile_t& file, const std::string& name, std::vector<std::string>* problems);

class PagedPopup {
public:
    struct TextItem {
        Korvo::Rect rect;
        std::string key;
        std::u16string text;
        Korvo::Font* font = nullptr; // null: FONT_DEFAULT
        Korvo::Color colour;
        int revealTicks = 300;
        int holdTicks = 100;
    };
    struct Page {
        std::vector<TextItem> items;
        std::vector<std::unique_ptr<Picture>> pictures;
    };

    PagedPopup();
    ~PagedPopup();
    PagedPopup(const PagedPopup&) = delete;
    PagedPopup& operator=(const PagedPopup&) = delete;

    // Replaces everything with the file's story and starts at its first
    // item; listener may be null. A missing file gives no pages. The host
    // loads when its screen or level starts: the bubble's layout is kept
    // then, so that the bubbles of the lines to come read no file in play.
    void Load(const std::string& fileName, HistoryListener* listener);
    // The same from a file already read (its faults told on the debug
    // output), or from its fields.
    void LoadFrom(IniFile_t& file, const std::string& fileName, HistoryListener* listener);
    void LoadSpec(const PagedFileSpec& spec, HistoryListener* listener);

    // One fixed update: the current item's clock, its typing, and the step
    // to the next item or page. A page without items is over at once.
    void Update();
    void Draw(Korvo::Graphics* g);
    // The player's click: the whole text at once while it is typed, else the
    // end of its hold time (the next update moves on).
    void SkipText();
    bool IsPageDone() const;
    // The next page's first item; false (and finished) past the last page.
    bool NextPage();
    // Whether the page shown is before the last one: a host's button reads
    // "next" then and "done" on the last page and after it. The page and the
    // count compare as unsigned numbers, so a story without pages counts as
    // before.
    bool IsBeforeLastPage() const;

    bool IsFinished() const { return mFinished; }
    int GetCurrentPage() const { return mCurrentPage; }
    int GetCurrentItem() const { return mCurrentItem; }
    int GetItemTick() const { return mItemTick; }
    int GetCharsShown() const { return mCharsShown; }
    int GetPageCount() const { return static_cast<int>(mPages.size()); }
    const std::vector<Page>& Pages() const { return mPages; }
    // The current item, or null when there is none.
    const TextItem* CurrentItem() const;
    TipWidget* GetBubble() const { return mBubble.get(); }

    int mX = 0;
    int mY = 0;
    bool mShowGirl = true;
    // Copied into every new bubble: whether placing it plays "tipwindow".
    bool mBubbleSound = true;
    // The picture every new bubble frames itself with, for a host whose
    // story has a look of its own (not owned); null keeps the tip's.
    Korvo::Image* mBoxImage = nullptr;

private:
    void Clear();
    // The current item becomes the one shown: its height from its text, and
    // a new bubble around it.
    void LayoutCurrentText();
    void ShowBubble(const TextItem& item);
    // After the current page's last item: the next page, or the end.
    void EndPage();

    std::unique_ptr<TipWidget> mBubble;
    std::vector<Page> mPages;
    std::vector<Korvo::Rect> mRects;
    HistoryListener* mListener = nullptr;
    int mCurrentPage = 0;
    bool mFinished = false;
    int mItemTick = 0;
    int mCharsPerStep = 5;
    int mCharsShown = 1;
    int mCurrentItem = 0;
    // Counts the loads, so that an update learns when its listener loaded
    // the pop-up anew.
    int mGeneration = 0;
};
