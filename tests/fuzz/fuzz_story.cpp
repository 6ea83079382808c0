// The story files the comic, the ending and the stage histories play, on
// arbitrary bytes: the reader finishes within its bounds, and the story
// played through by updates, clicks and page turns ends within a bounded
// number of steps with every index inside its lists. Nothing is read from
// the file system (pictures are not loaded).
#include "core/IniFile.h"
#include "game/screens/StoryPages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Counting : StoryListener {
    void OnElementStarted(int i) override { Check(i >= 0 && i < StoryPages::kMaxItems); }
    void OnElementDone(int i) override { Check(i >= 0 && i < StoryPages::kMaxItems); }
    void OnAllElementsShown() override { ++ends; }
    int ends = 0;
};

void CheckPosition(const StoryPages& pages)
{
    Check(pages.PageCount() <= StoryPages::kMaxPages);
    if (pages.IsFinished())
        return;
    Check(pages.CurrentPage() >= 0 && pages.CurrentPage() < pages.PageCount());
    const StoryPage& page = pages.Pages()[static_cast<std::size_t>(pages.CurrentPage())];
    Check(!page.items.empty() && page.items.size() <= static_cast<std::size_t>(StoryPages::kMaxItems));
    Check(page.pictures.size() <= static_cast<std::size_t>(StoryPages::kMaxImages));
    Check(pages.CurrentItem() >= 0 && static_cast<std::size_t>(pages.CurrentItem()) < page.items.size());
    const StoryItem& item = page.items[static_cast<std::size_t>(pages.CurrentItem())];
    Check(pages.CharactersShown() >= 1 &&
          (pages.CharactersShown() == 1 || static_cast<std::size_t>(pages.CharactersShown()) <= item.text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    Counting events;
    StoryPages pages;
    pages.LoadFrom(file, &events, false);
    CheckPosition(pages);
    // Clicks end every item within two steps, so the whole story ends within
    // three steps an item.
    const int limit = 3 * StoryPages::kMaxPages * StoryPages::kMaxItems + 4;
    int steps = 0;
    while (!pages.IsFinished() && steps < limit) {
        pages.SkipText();
        pages.Update();
        CheckPosition(pages);
        ++steps;
    }
    Check(pages.IsFinished());
    Check(events.ends <= 1);
    Check(events.ends == 1 || pages.PageCount() == 0);
    Check(pages.IsPageDone());
    Check(!pages.NextPage());
    // Loaded again, the page turns alone also reach the end.
    pages.LoadFrom(file, nullptr, false);
    for (int i = 0; i <= StoryPages::kMaxPages && pages.NextPage(); ++i)
        CheckPosition(pages);
    Check(pages.IsFinished());
    return 0;
}
