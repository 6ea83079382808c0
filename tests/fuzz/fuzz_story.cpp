// The story files the comic, the ending and the stage histories play, on
// arbitrary bytes: the reader finishes within its bounds, and the story
// played through by updates, clicks and page turns ends within a bounded
// number of steps with every index inside its lists. Nothing is read from
// the file system (pictures are not loaded).
#include "core/IniFile.h"
#include "game/screens/StoryPages.h"
#include "game/ui/dialogs/PageFileFields.h"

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
    // An item's index is its place in its page.
    void OnElementStarted(int i) override { Check(i >= 0 && i < itemsInPage); }
    void OnElementDone(int i) override { Check(i >= 0 && i < itemsInPage); }
    int itemsInPage = 0;
    void OnAllElementsShown() override { ++ends; }
    int ends = 0;
};

void CheckPosition(const StoryPages& pages)
{
    Check(pages.PageCount() <= pagefile::kMaxPages);
    if (pages.IsFinished())
        return;
    Check(pages.CurrentPage() >= 0 && pages.CurrentPage() < pages.PageCount());
    const StoryPage& page = pages.Pages()[static_cast<std::size_t>(pages.CurrentPage())];
    // A page without items is over at the next update.
    if (page.items.empty()) {
        Check(pages.CurrentItem() == 0);
        return;
    }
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
    // Clicks end every item within two steps and an empty page takes one,
    // so the whole story ends within three steps an item and one a page.
    std::size_t items = 0;
    for (const StoryPage& page : pages.Pages())
        items += page.items.size();
    const std::size_t limit = 3 * items + static_cast<std::size_t>(pages.PageCount()) + 4;
    std::size_t steps = 0;
    auto itemsInPage = [&pages] {
        return pages.IsFinished() ? 0 : static_cast<int>(pages.Pages()[static_cast<std::size_t>(pages.CurrentPage())].items.size());
    };
    while (!pages.IsFinished() && steps < limit) {
        events.itemsInPage = itemsInPage();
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
    for (int i = 0; i <= pagefile::kMaxPages && pages.NextPage(); ++i)
        CheckPosition(pages);
    Check(pages.IsFinished());
    return 0;
}
