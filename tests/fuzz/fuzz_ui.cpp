// Style files and UI description files on arbitrary bytes: both readers
// finish, every fault is told naming the file and the section, and the
// description keeps only widgets it made as children of its owner, which
// all leave with it.
//
// The input is split at its first NUL: the text before it is read as a style
// file into the registry, the text after it as a UI description over those
// styles. Nothing is read from or written to the file system.
#include "core/IniFile.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/WidgetStyles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool ToldByFileAndSection(const std::vector<std::string>& problems, const std::string& file)
{
    for (const std::string& problem : problems)
        if (problem.rfind(file + ": [", 0) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const size_t first = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;

    IniFile_t styleFile;
    styleFile.Parse(text, first, true);
    std::vector<std::string> styleProblems;
    gWidgetStyles.clear();
    LoadWidgetStylesFrom(styleFile, "ui/interf.txt", gWidgetStyles, &styleProblems);
    Check(ToldByFileAndSection(styleProblems, "ui/interf.txt"));
    for (const auto& [name, style] : gWidgetStyles)
        Check(style != nullptr && FindWidgetStyle(name) == style.get());

    IniFile_t uiFile;
    if (first < size)
        uiFile.Parse(text + first + 1, size - first - 1, true);
    BaseDialogWidget owner(1, false);
    {
        UIDescription ui;
        ui.LoadFrom(uiFile, "ui/fuzz.txt", &owner);
        Check(ToldByFileAndSection(ui.Problems(), "ui/fuzz.txt"));
        size_t added = 0;
        for (const auto& [name, widget] : ui.Widgets()) {
            Check(widget != nullptr && ui.GetWidget(name) == widget);
            added += widget->mParent == &owner ? 1 : 0;
        }
        Check(owner.mWidgets.size() >= added);
    }
    Check(owner.mWidgets.empty());
    gWidgetStyles.clear();
    return 0;
}
