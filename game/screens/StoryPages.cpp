/*
 * Plays a story of pages, each with pictures and text items shown one after another. LoadFrom
 * turns the parsed file into pages and rewinds; each Update then counts one tick of the current
 * item, types its text and moves on to the next item or page when its time is up. Draw only reads
 * that position. The page, item, tick and shown-character counters are the whole playing state,
 * and SkipText and NextPage work by moving them.
 */
#include "game/screens/StoryPages.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/ui/UiValues.h"
#include "game/ui/WidgetStyles.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "graphics/Graphics.h"
#include "platform/system/DebugOutput.h"

#include <string>

using namespace Korvo;

std::unique_ptr<StoryPager> MakeStoryPager() { return std::make_unique<StoryPages>(); }

bool IsBeforeLastPage(const StoryPager& pager)
{
    // With no pages, 0 - 1 becomes the largest unsigned number, so page 0 still counts as before
    // the last. With 3 pages, page 1 is before the last (1 < 2) and page 2 is not.
    return static_cast<unsigned>(pager.CurrentPage()) < static_cast<unsigned>(pager.PageCount() - 1);
}

void StoryPages::Load(const std::string& fileName, StoryListener* listener)
{
    IniFile_t file;
    file.LoadFromFile(fileName, true);
    LoadFrom(file, listener, true, fileName);
}

void StoryPages::LoadFrom(IniFile_t& file, StoryListener* listener, bool loadPictures, const std::string& fileName)
{
    // The paged pop-up's reader, so a story file means the same on every
    // screen: an item with the wrong number of fields or out-of-range times
    // is skipped (and told on the debug output), a page without items is
    // kept and is over at once.
    std::vector<std::string> problems;
    const PagedFileSpec spec = ReadPagedFile(file, fileName, &problems);
    for (const std::string& problem : problems)
        platform::OutputDebugText(problem + "\n");
    mPages.clear();
    // Later Update calls use the listener, so it must live as long as they go on. Null is allowed:
    // each call is guarded.
    mListener = listener;
    mX = spec.x;
    mY = spec.y;
    mShowGirl = spec.showGirl;
    mRects = spec.rects;
    for (const PagedFileSpec::Page& source : spec.pages) {
        StoryPage& page = mPages.emplace_back();
        for (const PagedFileSpec::Item& from : source.items) {
            StoryItem item;
            item.rect = from.rect;
            item.key = from.key;
            // Looked up once, at loading; the item keeps this text until the next load.
            item.text = GetText(from.key);
            // -1 marks an item that names no font; Draw then takes the default one.
            item.fontId = from.font.empty() ? -1 : FontIdOfName(from.font);
            item.colour = ColorOfWord(from.colour);
            item.revealTicks = from.revealTicks;
            item.holdTicks = from.holdTicks;
            page.items.push_back(std::move(item));
        }
        for (const PagedFileSpec::Image& from : source.images) {
            auto picture = std::make_unique<Picture>();
            picture->x = static_cast<float>(from.x);
            picture->y = static_cast<float>(from.y);
            picture->centred = false;
            if (loadPictures)
                picture->Load(from.file);
            page.pictures.push_back(std::move(picture));
        }
    }
    mPage = 0;
    mItem = 0;
    mTick = 0;
    mShown = 1;
    // An empty story is over from the start. Update returns at once for it, so the listener hears
    // no OnAllElementsShown.
    mFinished = mPages.empty();
}

// Null when the story is over or the page has no items, which Update treats as a page to pass
// over. The pointer leads into mPages and is good until the next load.
const StoryItem* StoryPages::Current() const
{
    if (mFinished || mPage < 0 || static_cast<size_t>(mPage) >= mPages.size())
        return nullptr;
    const StoryPage& page = mPages[static_cast<size_t>(mPage)];
    if (mItem < 0 || static_cast<size_t>(mItem) >= page.items.size())
        return nullptr;
    return &page.items[static_cast<size_t>(mItem)];
}

// Rewinds the clock only; the caller sets mItem. One character shows from the first moment.
void StoryPages::StartItem()
{
    mTick = 0;
    mShown = 1;
}

void StoryPages::Update()
{
    if (mFinished)
        return;
    const StoryItem* item = Current();
    if (item == nullptr) {
        // A page without items is over at once.
        StartItem();
        mItem = 0;
        ++mPage;
        mFinished = static_cast<size_t>(mPage) >= mPages.size();
        if (mFinished && mListener != nullptr)
            mListener->OnAllElementsShown();
        return;
    }
    // Announced while the tick is still 0; the count rises right after, so later updates of the
    // item do not repeat it.
    if (mTick == 0 && mListener != nullptr)
        mListener->OnElementStarted(mItem);
    ++mTick;
    // An item with 100 reveal and 50 hold ticks ends in its 150th update, if nothing is skipped.
    if (mTick >= item->revealTicks + item->holdTicks) {
        // Kept because mItem moves on before the listener is told. During OnElementDone the pager
        // already stands at the next item or page, and for the last item OnAllElementsShown
        // follows it.
        const int done = mItem;
        StartItem();
        ++mItem;
        if (static_cast<size_t>(mItem) >= mPages[static_cast<size_t>(mPage)].items.size()) {
            mItem = 0;
            ++mPage;
            mFinished = static_cast<size_t>(mPage) >= mPages.size();
        }
        if (mListener != nullptr)
            mListener->OnElementDone(done);
        if (mFinished && mListener != nullptr)
            mListener->OnAllElementsShown();
        return;
    }
    // One more character every kTypingDivisor ticks. The pace does not depend on revealTicks, so a
    // long text goes on typing into its hold time.
    if (mTick % kTypingDivisor == 0 && mShown < static_cast<int>(item->text.size()))
        ++mShown;
}

// Works in two steps. With 100 reveal and 50 hold ticks, a click at tick 40 jumps to 100 and shows
// the whole text; the next jumps to 150.
void StoryPages::SkipText()
{
    const StoryItem* item = Current();
    if (item == nullptr)
        return;
    if (mTick < item->revealTicks) {
        mTick = item->revealTicks;
        mShown = static_cast<int>(item->text.size());
    } else {
        // Only the clock moves; the next Update ends the item, so the listener is told in the
        // usual order.
        mTick = item->revealTicks + item->holdTicks;
    }
}

bool StoryPages::IsPageDone() const
{
    if (mFinished)
        return true;
    const StoryItem* item = Current();
    if (item == nullptr)
        return true;
    const bool last = static_cast<size_t>(mItem) + 1 == mPages[static_cast<size_t>(mPage)].items.size();
    // Update moves on as soon as the time is up, so for a page with items this holds between a
    // SkipText that ends the last item's hold and the next Update.
    return last && mTick >= item->revealTicks + item->holdTicks;
}

// Leaves the page whatever its items have reached, and tells the listener nothing, even when this
// ends the story.
bool StoryPages::NextPage()
{
    if (mFinished)
        return false;
    ++mPage;
    mFinished = static_cast<size_t>(mPage) >= mPages.size();
    if (!mFinished) {
        mItem = 0;
        StartItem();
    }
    return !mFinished;
}

void StoryPages::Draw(Graphics* g)
{
    if (mFinished || static_cast<size_t>(mPage) >= mPages.size())
        return;
    const StoryPage& page = mPages[static_cast<size_t>(mPage)];
    // The font and colours set below are undone by PopState, so they do not reach what is drawn
    // next.
    g->PushState();
    for (const auto& picture : page.pictures)
        picture->Draw(*g, 255.0f);
    if (const StoryItem* item = Current()) {
        Font* font = GetFontById(item->fontId >= 0 && IsFontId(item->fontId) ? item->fontId : FONT_DEFAULT);
        if (font != nullptr) {
            g->SetFont(font);
            // Measured on the whole text and with the item's font already set, so the bubble has
            // its final size while the text is still being typed. Text 200 wide and 20 high gets a
            // bubble of 260 by 80.
            const int height = g->GetWordWrappedHeight(item->rect.mWidth, item->text);
            // The bubble: warm paper with a gold edge, 30 pixels round the text.
            const Rect bubble(item->rect.mX - 30, item->rect.mY - 30, item->rect.mWidth + 60, height + 60);
            g->SetColor(Color(217, 169, 59, 235));
            g->FillRect(bubble);
            g->SetColor(Color(247, 239, 221, 235));
            // Three pixels smaller on each side, which leaves the gold showing as the edge.
            g->FillRect(Rect(bubble.mX + 3, bubble.mY + 3, bubble.mWidth - 6, bubble.mHeight - 6));
            g->SetColor(item->colour);
            // mShown limits the drawing to the characters typed so far.
            g->WriteWordWrapped(item->rect, item->text, -1, -1, nullptr, mShown);
        }
    }
    g->PopState();
}
