/*
 * Reads a story file into a PagedFileSpec, turns that into pages of text items and pictures, and
 * plays them in step with the host's updates. Load goes through LoadFrom to LoadSpec, which starts
 * at page 0, item 0. Update then counts mItemTick for the current item, types its text and moves
 * to the next item or, through EndPage, the next page; SkipText pushes that clock forward and
 * NextPage turns the page directly. mCurrentPage, mCurrentItem and mFinished decide what
 * CurrentItem returns. A listener may change them, so Update compares again after reporting an
 * item's start or end.
 */
#include "game/ui/dialogs/PagedPopup.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/ui/UiValues.h"
#include "game/ui/dialogs/PageFileFields.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>

using namespace Korvo;

namespace {

// An item's times beyond this (over 15 minutes) are a fault of the file.
constexpr int kMaxTicks = 100000;
// An item's place and size beyond this are a fault of the file: the bubble
// adds its frame to them, and no screen is near this large.
constexpr int kMaxReach = 100000;
// The bubble's frame around the text: 30 on the left and top, the rest on
// the right and bottom.
constexpr int kBubbleExtraWidth = 70;
constexpr int kBubbleExtraHeight = 90;
constexpr int kBubbleMargin = 30;

// Puts file and section in front of each fault, and does nothing without a list. It keeps only a
// reference to the file name, so the name must outlive it.
class Problems {
public:
    Problems(std::vector<std::string>* out, const std::string& file) : mOut(out), mFile(file) {}
    void Add(const std::string& section, const std::string& what) const
    {
        if (mOut != nullptr)
            mOut->push_back(mFile + ": [" + section + "]: " + what);
    }

private:
    std::vector<std::string>* mOut;
    const std::string& mFile;
};

// The optional fields from start on: reveal, hold, an unused number, font.
bool ReadOptional(const std::vector<std::string>& parts, std::size_t start, PagedFileSpec::Item& item,
                  std::string& fault)
{
    // Absent fields leave the item's defaults of 300 and 100. With start 7, field 7 is the reveal,
    // 8 the hold, 9 is passed over and 10 is the font, so a font can be given only after the three
    // before it.
    if (parts.size() > start)
        item.revealTicks = pagefile::Int(parts[start]);
    if (parts.size() > start + 1)
        item.holdTicks = pagefile::Int(parts[start + 1]);
    if (parts.size() > start + 3)
        item.font = parts[start + 3];
    if (item.revealTicks < 0 || item.revealTicks > kMaxTicks || item.holdTicks < 0 || item.holdTicks > kMaxTicks) {
        fault = "its times are not 0 to " + std::to_string(kMaxTicks) + " updates";
        return false;
    }
    return true;
}

bool WithinReach(const Rect& rect, std::string& fault)
{
    // Negative places are allowed, as a rectangle may begin off the screen, but negative sizes are
    // not. The limit also keeps the later sums of size and frame far from int overflow.
    const bool within = rect.mX >= -kMaxReach && rect.mX <= kMaxReach && rect.mY >= -kMaxReach &&
                        rect.mY <= kMaxReach && rect.mWidth >= 0 && rect.mWidth <= kMaxReach && rect.mHeight >= 0 &&
                        rect.mHeight <= kMaxReach;
    if (!within)
        fault = "its rectangle is not within " + std::to_string(kMaxReach) + " of the origin, sized 0 to " +
                std::to_string(kMaxReach);
    return within;
}

bool ReadItem(const std::string& value, const std::vector<Rect>& rects, PagedFileSpec::Item& item, std::string& fault)
{
    const std::vector<std::string> parts = pagefile::Fields(value);
    // The file's rectangle list alone decides which form all its items take; a single Rect0 makes
    // every item name its rectangle by index.
    if (rects.empty()) {
        if (parts.size() < 7 || parts.size() > 11) {
            fault = std::to_string(parts.size()) + " fields, not 7 to 11 (x,y,width,height,key,colour,0" +
                    "[,reveal[,hold[,0[,font]]]])";
            return false;
        }
        item.rect = Rect(pagefile::Int(parts[0]), pagefile::Int(parts[1]), pagefile::Int(parts[2]),
                         pagefile::Int(parts[3]));
        item.key = parts[4];
        item.colour = pagefile::Hex(parts[5]);
        return WithinReach(item.rect, fault) && ReadOptional(parts, 7, item, fault);
    }
    if (parts.size() < 4 || parts.size() > 8) {
        fault = std::to_string(parts.size()) + " fields, not 4 to 8 (rect,key,colour,0[,reveal[,hold[,0[,font]]]])";
        return false;
    }
    // A field that is no number reads as 0 and so names the first rectangle, not a fault.
    const int index = pagefile::Int(parts[0]);
    if (index < 0 || index >= static_cast<int>(rects.size())) {
        fault = "names rectangle " + std::to_string(index) + ", but the file has " + std::to_string(rects.size());
        return false;
    }
    item.rect = rects[static_cast<std::size_t>(index)];
    item.key = parts[1];
    item.colour = pagefile::Hex(parts[2]);
    // A listed rectangle is checked here, when an item uses it, because ReadPagedFile stores the
    // list without a range check.
    return WithinReach(item.rect, fault) && ReadOptional(parts, 4, item, fault);
}

} // namespace

PagedFileSpec ReadPagedFile(IniFile_t& file, const std::string& name, std::vector<std::string>* problems)
{
    const Problems tell(problems, name);
    PagedFileSpec spec;
    int pageCount = 0;
    if (file.HasSection("Main")) {
        IniSection& main = *file.GetSection("Main");
        pageCount = main.GetInt("PagesCount", 0);
        spec.x = main.GetInt("X", 0);
        spec.y = main.GetInt("Y", 0);
        spec.showGirl = main.GetInt("ShowGirl", 1) != 0;
        // The rectangles must be read before the pages, since ReadItem chooses the form of an item
        // by whether there are any.
        const std::vector<std::string> rects = pagefile::CountedValues(main, "Rect");
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const std::vector<std::string> parts = pagefile::Fields(rects[i]);
            // Missing numbers stay 0 and extra ones are ignored: "10,20,300" is told as a fault
            // but still stored as 10,20,300,0, so that the indexes of the rectangles after it do
            // not shift.
            int n[4] = {};
            for (std::size_t k = 0; k < 4 && k < parts.size(); ++k)
                n[k] = pagefile::Int(parts[k]);
            if (parts.size() != 4)
                tell.Add("Main", "Rect" + std::to_string(i) + ": " + std::to_string(parts.size()) +
                                     " numbers, not 4 (x,y,width,height)");
            spec.rects.emplace_back(n[0], n[1], n[2], n[3]);
        }
    }
    if (pageCount < 0) {
        tell.Add("Main", "PagesCount is below 0");
        pageCount = 0;
    } else if (pageCount > pagefile::kMaxPages) {
        tell.Add("Main", "PagesCount is above " + std::to_string(pagefile::kMaxPages));
        pageCount = pagefile::kMaxPages;
    }

    for (int p = 0; p < pageCount; ++p) {
        const std::string section = "Page" + std::to_string(p);
        // The page is added before its section is looked for, so page numbers match the file's
        // even when a section is missing. Such a page stays empty, and Update passes over it.
        PagedFileSpec::Page& page = spec.pages.emplace_back();
        if (!file.HasSection(section)) {
            tell.Add(section, "missing");
            continue;
        }
        const IniSection& values = *file.GetSection(section);
        const std::vector<std::string> texts = pagefile::CountedValues(values, "Text");
        for (std::size_t i = 0; i < texts.size(); ++i) {
            PagedFileSpec::Item item;
            std::string fault;
            // Skipped items leave no gap: if Text1 is faulty, Text2 becomes item 1 of the page.
            // The fault names the number in the file, while listeners get the place in the page.
            if (ReadItem(texts[i], spec.rects, item, fault))
                page.items.push_back(std::move(item));
            else
                tell.Add(section, "Text" + std::to_string(i) + " skipped: " + fault);
        }
        const std::vector<std::string> images = pagefile::CountedValues(values, "Image");
        for (std::size_t i = 0; i < images.size(); ++i) {
            const std::vector<std::string> parts = pagefile::Fields(images[i]);
            if (parts.size() != 3) {
                tell.Add(section, "Image" + std::to_string(i) + " skipped: " + std::to_string(parts.size()) +
                                      " fields, not 3 (x,y,file)");
                continue;
            }
            page.images.push_back({pagefile::Int(parts[0]), pagefile::Int(parts[1]), parts[2]});
        }
    }
    return spec;
}

// Constructor and destructor are defined here, where TipWidget is a complete type; the header only
// declares it, and the unique_ptr needs the full type to delete it.
PagedPopup::PagedPopup() = default;

PagedPopup::~PagedPopup() = default;

void PagedPopup::Clear()
{
    mBubble.reset();
    mPages.clear();
    mRects.clear();
}

void PagedPopup::Load(const std::string& fileName, HistoryListener* listener)
{
    IniFile_t::KeepFile(TipWidget::kUiFile);
    IniFile_t file;
    file.LoadFromFile(fileName, true);
    LoadFrom(file, fileName, listener);
}

void PagedPopup::LoadFrom(IniFile_t& file, const std::string& fileName, HistoryListener* listener)
{
    std::vector<std::string> problems;
    const PagedFileSpec spec = ReadPagedFile(file, fileName, &problems);
    for (const std::string& problem : problems)
        platform::OutputDebugText(problem + "\n");
    LoadSpec(spec, listener);
}

void PagedPopup::LoadSpec(const PagedFileSpec& spec, HistoryListener* listener)
{
    Clear();
    // Clear has just destroyed the old items, so pointers from an earlier CurrentItem no longer
    // hold. The new generation tells an Update that is waiting on its listener not to use its own.
    ++mGeneration;
    mListener = listener;
    mCurrentPage = 0;
    mFinished = false;
    mX = spec.x;
    mY = spec.y;
    mShowGirl = spec.showGirl;
    mRects = spec.rects;
    for (const PagedFileSpec::Page& source : spec.pages) {
        Page& page = mPages.emplace_back();
        for (const PagedFileSpec::Item& from : source.items) {
            TextItem item;
            item.rect = from.rect;
            item.key = from.key;
            // The text is looked up once, at loading, and the item keeps its own copy.
            item.text = GetText(from.key);
            const int fontId = from.font.empty() ? RESOURCE_ID_MAX : GetResourceIdByName(from.font);
            // An id that is not a font's leaves the font null, and Draw then takes FONT_DEFAULT.
            item.font = IsFontId(fontId) ? GetFontById(fontId) : nullptr;
            item.colour = ColorOfWord(from.colour);
            item.revealTicks = from.revealTicks;
            item.holdTicks = from.holdTicks;
            page.items.push_back(std::move(item));
        }
        for (const PagedFileSpec::Image& from : source.images) {
            auto picture = std::make_unique<Picture>();
            picture->Load(from.file);
            picture->x = static_cast<float>(from.x);
            picture->y = static_cast<float>(from.y);
            page.pictures.push_back(std::move(picture));
        }
    }

    mItemTick = 0;
    // The number of updates for each character, not of characters for each step. Typing starts
    // with 1 character, shows 2 at tick 5, and has a text of 40 complete at tick 195.
    mCharsPerStep = 5;
    mCharsShown = 1;
    mCurrentItem = 0;
    if (!mPages.empty())
        LayoutCurrentText();
}

// The pointer leads into mPages, so it holds only until the next load. Null covers a finished
// story, a story without pages, an empty page and the moment after a page's last item.
const PagedPopup::TextItem* PagedPopup::CurrentItem() const
{
    if (mFinished || mCurrentPage < 0 || mCurrentPage >= static_cast<int>(mPages.size()))
        return nullptr;
    const Page& page = mPages[static_cast<std::size_t>(mCurrentPage)];
    if (mCurrentItem < 0 || mCurrentItem >= static_cast<int>(page.items.size()))
        return nullptr;
    return &page.items[static_cast<std::size_t>(mCurrentItem)];
}

void PagedPopup::LayoutCurrentText()
{
    if (mCurrentPage < 0 || mCurrentPage >= static_cast<int>(mPages.size())) {
        mBubble.reset();
        return;
    }
    Page& page = mPages[static_cast<std::size_t>(mCurrentPage)];
    if (mCurrentItem < 0 || mCurrentItem >= static_cast<int>(page.items.size())) {
        mBubble.reset();
        return;
    }
    TextItem& item = page.items[static_cast<std::size_t>(mCurrentItem)];
    // The height the text takes in its width replaces the file's.
    if (Font* font = GetFontById(FONT_DEFAULT)) {
        Graphics measure;
        measure.SetFont(font);
        // The height is written back into the item, where ShowBubble and Draw find it. The width
        // is at least 1 for measuring because the file may give 0.
        item.rect.mHeight = measure.GetWordWrappedHeight(std::max(item.rect.mWidth, 1), item.text);
    }
    ShowBubble(item);
}

void PagedPopup::ShowBubble(const TextItem& item)
{
    // Frees the old bubble before the new one is built; the assignment alone would have both alive
    // for a moment.
    mBubble.reset();
    // A text 200 wide and 60 high gets a bubble of 270 by 150.
    mBubble = std::make_unique<TipWidget>(item.text, item.rect.mWidth + kBubbleExtraWidth,
                                          item.rect.mHeight + kBubbleExtraHeight);
    // Must be set before PlaceNear, which is where the sound is played.
    mBubble->mPlaySound = mBubbleSound;
    if (mBoxImage != nullptr)
        mBubble->mComponentImage = mBoxImage;
    mBubble->mWithArrow = false;
    mBubble->PlaceNear(item.rect.mX, item.rect.mY);
    // The bubble draws only its frame; the pop-up writes the text itself.
    mBubble->mDialogHeader.clear();
    mBubble->mDialogLines.clear();
}

// The counters are reset and the page turned before the listener hears of the end, and nothing is
// written after that call, so a story loaded from within it keeps its fresh state.
void PagedPopup::EndPage()
{
    mItemTick = 0;
    mCurrentItem = 0;
    mCharsShown = 1;
    if (mCurrentPage < static_cast<int>(mPages.size()))
        ++mCurrentPage;
    mFinished = mCurrentPage >= static_cast<int>(mPages.size());
    if (mFinished) {
        mBubble.reset();
        if (mListener != nullptr)
            mListener->OnAllElementsShown();
    } else {
        LayoutCurrentText();
    }
}

void PagedPopup::Update()
{
    if (mFinished)
        return;
    const TextItem* item = CurrentItem();
    if (item == nullptr) {
        // No pages at all, or a page without items: over at once.
        EndPage();
        return;
    }
    if (mBubble != nullptr)
        mBubble->Update();
    if (mItemTick == 0 && mListener != nullptr) {
        // Both checks are needed: a load may put a new item at the same address, which only the
        // generation shows, while NextPage leaves the generation alone but changes the current
        // item.
        const int generation = mGeneration;
        mListener->OnElementStarted(mCurrentItem);
        if (generation != mGeneration || CurrentItem() != item)
            return; // the listener loaded or turned the pop-up
    }
    ++mItemTick;
    bool changed = false;
    // With the default times the item ends on its 400th update. With both times 0 it ends on its
    // first, so every item takes at least one update.
    if (mItemTick >= item->revealTicks + item->holdTicks) {
        const int generation = mGeneration;
        const int done = mCurrentItem;
        // Reset before the listener is called, so that a page turned or a story loaded there is
        // not overwritten afterwards.
        mItemTick = 0;
        if (mListener != nullptr) {
            mListener->OnElementDone(done);
            if (generation != mGeneration || CurrentItem() != item)
                return;
        }
        ++mCurrentItem;
        mCharsShown = 1;
        changed = true;
        // No current item here means the page's last one is done.
        if (CurrentItem() != nullptr)
            LayoutCurrentText();
        else
            EndPage();
    }
    // One more character every few updates of an item, whatever its times,
    // from its first update on.
    const TextItem* shown = CurrentItem();
    // An item that has just come up is left out by changed: its tick is 0, which would pass the
    // remainder test and type a second character at once. The length counts UTF-16 units.
    if (!changed && shown != nullptr && mItemTick % mCharsPerStep == 0 &&
        mCharsShown < static_cast<int>(shown->text.size()))
        ++mCharsShown;
}

void PagedPopup::SkipText()
{
    const TextItem* item = CurrentItem();
    if (item == nullptr)
        return;
    // With the default times, a click at tick 40 jumps to 300 with the whole text shown; a second
    // click sets 400, and the next Update counts 401 and ends the item. An item with a reveal of 0
    // goes to its end on the first click.
    if (mItemTick < item->revealTicks) {
        mItemTick = item->revealTicks;
        mCharsShown = static_cast<int>(item->text.size());
    } else {
        mItemTick = item->revealTicks + item->holdTicks;
    }
}

bool PagedPopup::IsPageDone() const
{
    if (mFinished)
        return true;
    if (mCurrentPage < 0 || mCurrentPage >= static_cast<int>(mPages.size()))
        return true;
    const Page& page = mPages[static_cast<std::size_t>(mCurrentPage)];
    if (page.items.empty())
        return true;
    // Update moves on in the same call in which the time runs out, so this holds for the last item
    // only between a SkipText to its end and the next Update, or when both its times are 0.
    const TextItem* item = CurrentItem();
    return item != nullptr && mCurrentItem == static_cast<int>(page.items.size()) - 1 &&
           mItemTick >= item->revealTicks + item->holdTicks;
}

// Unlike EndPage, this does not tell the listener when the story ends; the host learns it from the
// result.
bool PagedPopup::NextPage()
{
    // Past the last page it stays one past it, however often it is asked.
    if (mCurrentPage < static_cast<int>(mPages.size()))
        ++mCurrentPage;
    mFinished = mCurrentPage >= static_cast<int>(mPages.size());
    if (mFinished) {
        mBubble.reset();
        return false;
    }
    mCurrentItem = 0;
    mItemTick = 0;
    mCharsShown = 1;
    LayoutCurrentText();
    return true;
}

bool PagedPopup::IsBeforeLastPage() const
{
    // With 3 pages, page 1 gives 1 < 2 and page 2 gives 2 < 2. With none, the count less 1 is -1,
    // which becomes the largest unsigned number, so page 0 is below it.
    return static_cast<unsigned>(mCurrentPage) < static_cast<unsigned>(GetPageCount() - 1);
}

// Pictures come first, then the bubble, then the text on top. A finished story draws nothing,
// pictures included, as its page number is one past the last.
void PagedPopup::Draw(Graphics* g)
{
    if (mCurrentPage < 0 || mCurrentPage >= static_cast<int>(mPages.size()))
        return;
    const Page& page = mPages[static_cast<std::size_t>(mCurrentPage)];
    g->PushState();
    for (const auto& picture : page.pictures)
        picture->Draw(*g, 255.0f);
    if (mBubble != nullptr) {
        g->PushState();
        // The shift by the frame's margin applies to the bubble alone; the state is restored
        // before the text is written in the item's own rectangle.
        g->Translate(mBubble->mX - kBubbleMargin, mBubble->mY - kBubbleMargin);
        mBubble->Draw(g);
        g->PopState();
    }
    if (const TextItem* item = CurrentItem()) {
        Font* font = item->font != nullptr ? item->font : GetFontById(FONT_DEFAULT);
        if (font != nullptr) {
            g->SetFont(font);
            g->SetColor(item->colour);
            g->WriteWordWrapped(item->rect, item->text, -1, -1, nullptr, mCharsShown);
        }
    }
    g->PopState();
}
