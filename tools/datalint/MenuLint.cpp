#include "tools/datalint/MenuLint.h"

#include "tools/datalint/LintFiles.h"

namespace datalint {

namespace {

constexpr const char* kMenuAnimations[] = {"data/wings1.anim", "data/wings2.anim", "data/clouds1.anim",
                                           "data/clouds2.anim"};
constexpr const char* kDescriptions[] = {"sounddescr/MouseEnter", "sounddescr/addclothes"};

} // namespace

void CheckMainMenu(const std::string& programDir, Report& report)
{
    for (const char* rel : kMenuAnimations)
        if (files::Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found (the main menu draws it)");
    for (const char* rel : kDescriptions)
        if (files::Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found (a screen plays this sound description by name)");
}

} // namespace datalint
