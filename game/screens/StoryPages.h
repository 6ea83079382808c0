// The story player behind the story screens (the comic, the ending, the
// stage histories). It reads its file with the paged pop-up's reader
// (ReadPagedFile), so the format and its edge rules are the pop-up's:
//   [Main]     PagesCount, X, Y, ShowGirl (read, for hosts that place a
//              heroine), Rect0, Rect1, ... (x,y,width,height) for items that
//              name a rectangle by its index
//   [Page<n>]  Text0, Text1, ...: x,y,width,height,key,colour,unused
//              [,reveal ticks,hold ticks,unused,font name] - or, when the
//              file has rectangles, rectIndex,key,colour,unused[,reveal,hold,
//              unused,font name]; colour hexadecimal 0xAARRGGBB (no alpha
//              byte: opaque); reveal 300 and hold 100 updates by default.
//              Image0, Image1, ...: x,y,file name of a picture.
// Texts are keys of the text table. An item types one character every 5
// updates, stays whole until reveal + hold updates from its start, then the
// next item follows; after the last item of the last page the story is over.
// An item with another count of fields, times outside 0 to 100000 updates or
// a rectangle index outside the list is skipped; a page without items is
// kept and over at once; at most pagefile::kMaxPages pages are read.
#pragma once

#include "game/effects/Picture.h"
#include "game/screens/StoryPager.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <memory>
#include <string>
#include <vector>

class IniFile_t;

namespace Korvo {
class Font;
}

struct StoryItem {
    Korvo::Rect rect;
    std::string key;
    std::u16string text;
    int fontId = -1; // -1: the default font
    Korvo::Color colour;
    int revealTicks = 300;
    int holdTicks = 100;
};

struct StoryPage {
    std::vector<StoryItem> items;
    std::vector<std::unique_ptr<Picture>> pictures;
};

class StoryPages : public StoryPager {
public:
    static constexpr int kTypingDivisor = 5;

    void Load(const std::string& fileName, StoryListener* listener) override;
    // The same over a file already read (fileName only names it in the
    // faults told); pictures are loaded only with loadPictures (the fuzz
    // target leaves the disk alone).
    void LoadFrom(IniFile_t& file, StoryListener* listener, bool loadPictures, const std::string& fileName = "story");
    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void SkipText() override;
    bool IsPageDone() const override;
    bool NextPage() override;
    int CurrentPage() const override { return mPage; }
    int PageCount() const override { return static_cast<int>(mPages.size()); }

    bool IsFinished() const { return mFinished; }
    int CurrentItem() const { return mItem; }
    int Tick() const { return mTick; }
    int CharactersShown() const { return mShown; }
    const std::vector<StoryPage>& Pages() const { return mPages; }
    int X() const { return mX; }
    int Y() const { return mY; }
    bool ShowGirl() const { return mShowGirl; }

private:
    const StoryItem* Current() const;
    void StartItem();

    std::vector<StoryPage> mPages;
    std::vector<Korvo::Rect> mRects;
    StoryListener* mListener = nullptr;
    int mX = 0;
    int mY = 0;
    bool mShowGirl = true;
    int mPage = 0;
    int mItem = 0;
    int mTick = 0;
    int mShown = 1;
    bool mFinished = true;
};
