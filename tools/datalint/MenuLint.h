// The main menu's and the clothes screen's data besides their UI files: the
// menu's animations (the halo and stars about Mei, the two cloud layers)
// and the sound descriptions they play by name ("MouseEnter" is the menu's
// own description of the hover sound; "addclothes" the clothes screen's
// chime). The animations' cells and frames are checked with every other
// animation (CheckSprites), the descriptions' waves with the others. The
// address of the menu's sponsor link ("SponsorLink" of the text table),
// when there is one, is a web address and no placeholder.
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>

namespace datalint {

void CheckMainMenu(const std::string& programDir, Report& report);
void CheckSponsorLink(const std::string& programDir, Report& report);

// A host set aside for examples and tests (example.com, *.example, *.test,
// *.invalid, localhost and their kin): no address to ship.
bool IsPlaceholderHost(const std::string& host);

} // namespace datalint
