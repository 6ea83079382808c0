// Paged story files (the board's stage dialogs, the comic, the ending, the
// stage histories) on arbitrary bytes: the reader finishes in bounded time,
// tells every fault by file and section, keeps only items whose rectangle is
// one of the file's, and the pop-up built from what it read plays to its end
// (two clicks an item) without its page or item leaving their lists, every
// index it reports inside its page; loaded again, the page turns alone (as
// the ending's and the histories' buttons turn them) reach the end too.
//
// The pictures the file names are dropped before the pop-up is built, so
// nothing is read from the file system but the bubble's own UI file.
#include "core/IniFile.h"
#include "game/ui/dialogs/PageFileFields.h"
#include "game/ui/dialogs/PagedPopup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class Counting : public HistoryListener {
public:
    // An item's index is its place in its page.
    void OnElementStarted(int index) override { Check(index >= 0 && index < mItemsInPage); }
    void OnElementDone(int index) override { Check(index >= 0 && index < mItemsInPage); }
    void OnAllElementsShown() override { ++mEnds; }
    int mItemsInPage = 0;
    int mEnds = 0;
};

int ItemsInPage(const PagedPopup& popup)
{
    const int page = popup.GetCurrentPage();
    if (page < 0 || page >= popup.GetPageCount())
        return 0;
    return static_cast<int>(popup.Pages()[static_cast<std::size_t>(page)].items.size());
}

void CheckPosition(const PagedPopup& popup)
{
    // Before the first update of a story without pages, the page is the one
    // past the end.
    Check(popup.GetCurrentPage() >= 0 && popup.GetCurrentPage() <= popup.GetPageCount());
    Check(popup.IsBeforeLastPage() == (popup.GetCurrentPage() + 1 < popup.GetPageCount() || popup.GetPageCount() == 0));
    if (const PagedPopup::TextItem* item = popup.CurrentItem())
        Check(popup.GetCharsShown() >= 1 && popup.GetCharsShown() <= static_cast<int>(item->text.size()) + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    std::vector<std::string> problems;
    PagedFileSpec spec = ReadPagedFile(file, "data/dialogs/fuzz.txt", &problems);
    for (const std::string& problem : problems)
        Check(problem.rfind("data/dialogs/fuzz.txt: [", 0) == 0);
    Check(spec.pages.size() <= static_cast<std::size_t>(pagefile::kMaxPages));
    std::size_t items = 0;
    for (PagedFileSpec::Page& page : spec.pages) {
        for (const PagedFileSpec::Item& item : page.items) {
            Check(!item.key.empty());
            Check(item.revealTicks >= 0 && item.holdTicks >= 0);
            Check(item.revealTicks <= 100000 && item.holdTicks <= 100000);
            Check(item.rect.mWidth >= 0 && item.rect.mWidth <= 100000 && item.rect.mHeight >= 0 &&
                  item.rect.mHeight <= 100000);
        }
        items += page.items.size();
        page.images.clear();
    }

    Counting listener;
    PagedPopup popup;
    popup.mBubbleSound = false;
    popup.LoadSpec(spec, &listener);
    // Each item ends at the update after its second click; an empty page at
    // its first update.
    const std::size_t limit = 3 * items + spec.pages.size() + 4;
    for (std::size_t step = 0; step < limit && !popup.IsFinished(); ++step) {
        CheckPosition(popup);
        listener.mItemsInPage = ItemsInPage(popup);
        popup.SkipText();
        popup.SkipText();
        popup.Update();
    }
    Check(popup.IsFinished());
    Check(popup.IsPageDone());
    Check(listener.mEnds == 1);
    Check(!popup.NextPage());
    Check(!popup.IsBeforeLastPage() || popup.GetPageCount() == 0);

    // Loaded again, the page turns alone reach the end, and stay there.
    popup.LoadSpec(spec, nullptr);
    for (int i = 0; i <= pagefile::kMaxPages && popup.NextPage(); ++i)
        CheckPosition(popup);
    Check(popup.IsFinished());
    Check(!popup.NextPage());
    Check(popup.GetCurrentPage() == popup.GetPageCount());
    return 0;
}
