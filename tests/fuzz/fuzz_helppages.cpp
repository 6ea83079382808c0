// Help pages on arbitrary bytes: the reader finishes in bounded time and
// tells every fault by file and section; the pages built from what it read
// turn forward and back within their list and draw (without fonts, so their
// texts only pass through the formatter); and every text key, used as a
// format with the player's name, formats without reading past its one
// argument.
//
// The pictures the file names are dropped before the pages are built, so
// nothing is read from the file system.
#include "core/IniFile.h"
#include "game/base/TextFormat.h"
#include "game/ui/dialogs/HelpPages.h"
#include "graphics/Graphics.h"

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

// Byte by byte, as the text table widens a key it does not hold.
std::u16string Widen(const std::string& text)
{
    std::u16string wide;
    for (char c : text)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    std::vector<std::string> problems;
    HelpFileSpec spec = ReadHelpFile(file, "data/help.txt", &problems);
    for (const std::string& problem : problems)
        Check(problem.rfind("data/help.txt: [", 0) == 0);
    Check(spec.pages.size() <= 1000);
    for (HelpFileSpec::Page& page : spec.pages) {
        for (const HelpFileSpec::Item& item : page.items) {
            Check(!item.key.empty());
            // The text table is empty here: the key itself is the text.
            const std::u16string text = HelpText(item.key, u"Mei");
            const std::u16string again = FormatText(Widen(item.key), {FormatArg(u"Mei")});
            Check(text == again);
        }
        page.images.clear();
    }

    HelpPages pages;
    pages.LoadSpec(spec);
    Check(pages.GetPageCount() == static_cast<int>(spec.pages.size()));
    Korvo::Graphics g;
    int turned = 0;
    while (pages.NextPage())
        Check(++turned < pages.GetPageCount());
    Check(pages.mFinished);
    for (int i = 0; i <= pages.GetPageCount() + 1; ++i) {
        pages.PrevPage();
        Check(pages.mCurrentPage >= 0);
        pages.DrawPage(pages.mCurrentPage, &g);
    }
    Check(pages.mCurrentPage == 0);
    return 0;
}
