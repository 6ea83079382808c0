#include "game/screens/StoryPages.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/ui/WidgetStyles.h"
#include "graphics/Graphics.h"

#include <cstdlib>
#include <string>

using namespace Korvo;

namespace {

int Number(const std::string& text) { return std::atoi(text.c_str()); }

Color ColourOf(const std::string& text)
{
    const uint32_t word = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return Color(word);
}

std::string Key(const IniSection* section, const std::string& name)
{
    std::string value;
    if (section != nullptr)
        section->GetString(name, "", value);
    return value;
}

// The item of one "Text<n>" value; false when it names nothing usable.
bool ReadItem(const std::string& value, const std::vector<Rect>& rects, StoryItem& item)
{
    std::vector<std::string> parts;
    SplitString(value.c_str(), ',', parts);
    size_t at = 0;
    if (rects.empty()) {
        if (parts.size() < 7)
            return false;
        item.rect = Rect(Number(parts[0]), Number(parts[1]), Number(parts[2]), Number(parts[3]));
        at = 4;
    } else {
        if (parts.size() < 4)
            return false;
        const int index = Number(parts[0]);
        if (index < 0 || static_cast<size_t>(index) >= rects.size())
            return false;
        item.rect = rects[static_cast<size_t>(index)];
        at = 1;
    }
    // key, colour, an unused number, then reveal, hold, an unused number
    // and the font, each only when present.
    item.key = parts[at];
    item.colour = ColourOf(parts[at + 1]);
    if (parts.size() > at + 3)
        item.revealTicks = Number(parts[at + 3]);
    if (parts.size() > at + 4)
        item.holdTicks = Number(parts[at + 4]);
    if (parts.size() > at + 6)
        item.fontId = FontIdOfName(parts[at + 6]);
    // A time below one update would never end the item.
    if (item.revealTicks < 0)
        item.revealTicks = 0;
    if (item.holdTicks < 1)
        item.holdTicks = 1;
    if (item.revealTicks > 1000000)
        item.revealTicks = 1000000;
    if (item.holdTicks > 1000000)
        item.holdTicks = 1000000;
    item.text = GetText(item.key);
    return true;
}

} // namespace

std::unique_ptr<StoryPager> MakeStoryPager() { return std::make_unique<StoryPages>(); }

bool IsBeforeLastPage(const StoryPager& pager)
{
    return static_cast<unsigned>(pager.CurrentPage()) < static_cast<unsigned>(pager.PageCount() - 1);
}

void StoryPages::Load(const std::string& fileName, StoryListener* listener)
{
    IniFile_t file;
    file.LoadFromFile(fileName, true);
    LoadFrom(file, listener, true);
}

void StoryPages::LoadFrom(IniFile_t& file, StoryListener* listener, bool loadPictures)
{
    mPages.clear();
    mRects.clear();
    mListener = listener;
    const IniSection* main = file.GetSection("Main");
    int pageCount = 0;
    if (main != nullptr) {
        pageCount = main->GetInt("PagesCount", 0);
        mX = main->GetInt("X", 0);
        mY = main->GetInt("Y", 0);
        mShowGirl = main->GetInt("ShowGirl", 1) != 0;
        for (int i = 0; i < kMaxRects; ++i) {
            const std::string value = Key(main, "Rect" + std::to_string(i));
            if (value.empty())
                break;
            std::vector<std::string> parts;
            SplitString(value.c_str(), ',', parts);
            Rect rect;
            if (parts.size() >= 4)
                rect = Rect(Number(parts[0]), Number(parts[1]), Number(parts[2]), Number(parts[3]));
            mRects.push_back(rect);
        }
    }
    if (pageCount > kMaxPages)
        pageCount = kMaxPages;
    for (int p = 0; p < pageCount; ++p) {
        const IniSection* section = file.GetSection("Page" + std::to_string(p));
        StoryPage page;
        for (int i = 0; i < kMaxItems; ++i) {
            const std::string value = Key(section, "Text" + std::to_string(i));
            if (value.empty())
                break;
            StoryItem item;
            if (ReadItem(value, mRects, item))
                page.items.push_back(std::move(item));
        }
        for (int i = 0; i < kMaxImages; ++i) {
            const std::string value = Key(section, "Image" + std::to_string(i));
            if (value.empty())
                break;
            std::vector<std::string> parts;
            SplitString(value.c_str(), ',', parts);
            if (parts.size() < 3)
                continue;
            auto picture = std::make_unique<Picture>();
            picture->x = static_cast<float>(Number(parts[0]));
            picture->y = static_cast<float>(Number(parts[1]));
            picture->centred = false;
            if (loadPictures)
                picture->Load(parts[2]);
            page.pictures.push_back(std::move(picture));
        }
        // A page with nothing to type would hold the story up for good.
        if (!page.items.empty())
            mPages.push_back(std::move(page));
    }
    mPage = 0;
    mItem = 0;
    mTick = 0;
    mShown = 1;
    mFinished = mPages.empty();
}

const StoryItem* StoryPages::Current() const
{
    if (mFinished || mPage < 0 || static_cast<size_t>(mPage) >= mPages.size())
        return nullptr;
    const StoryPage& page = mPages[static_cast<size_t>(mPage)];
    if (mItem < 0 || static_cast<size_t>(mItem) >= page.items.size())
        return nullptr;
    return &page.items[static_cast<size_t>(mItem)];
}

void StoryPages::StartItem()
{
    mTick = 0;
    mShown = 1;
}

void StoryPages::Update()
{
    const StoryItem* item = Current();
    if (item == nullptr)
        return;
    if (mTick == 0 && mListener != nullptr)
        mListener->OnElementStarted(mItem);
    ++mTick;
    if (mTick >= item->revealTicks + item->holdTicks) {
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
    if (mTick % kTypingDivisor == 0 && mShown < static_cast<int>(item->text.size()))
        ++mShown;
}

void StoryPages::SkipText()
{
    const StoryItem* item = Current();
    if (item == nullptr)
        return;
    if (mTick < item->revealTicks) {
        mTick = item->revealTicks;
        mShown = static_cast<int>(item->text.size());
    } else {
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
    return last && mTick >= item->revealTicks + item->holdTicks;
}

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
    g->PushState();
    for (const auto& picture : page.pictures)
        picture->Draw(*g, 255.0f);
    if (const StoryItem* item = Current()) {
        Font* font = GetFontById(item->fontId >= 0 && IsFontId(item->fontId) ? item->fontId : FONT_DEFAULT);
        if (font != nullptr) {
            g->SetFont(font);
            const int height = g->GetWordWrappedHeight(item->rect.mWidth, item->text);
            // The bubble: warm paper with a gold edge, 30 pixels round the text.
            const Rect bubble(item->rect.mX - 30, item->rect.mY - 30, item->rect.mWidth + 60, height + 60);
            g->SetColor(Color(217, 169, 59, 235));
            g->FillRect(bubble);
            g->SetColor(Color(247, 239, 221, 235));
            g->FillRect(Rect(bubble.mX + 3, bubble.mY + 3, bubble.mWidth - 6, bubble.mHeight - 6));
            g->SetColor(item->colour);
            g->WriteWordWrapped(item->rect, item->text, -1, -1, nullptr, mShown);
        }
    }
    g->PopState();
}
