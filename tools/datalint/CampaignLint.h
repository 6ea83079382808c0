// datalint's checks that hold a campaign's stage files together, stage by
// stage, over both stage lists ("stages/stages.txt" and
// "stages/stagessimple.txt"):
//
// - Story dialogs: "Levels" names level numbers of the stage (1 to its level
//   count), "Dialogs" names at least as many dialogs as "Levels" numbers
//   (a number without a name tells nothing), and every dialog's file
//   "data/dialogs/<name>.txt" is there.
// - Levels: no level plays a board of the memory game ("mem001.lay" ...),
//   whose tiles are all free from the start.
// - Clothes: the stage's clothes items (their "Count" in "data/clothes.txt",
//   20 when not written) cost no more clothes jewels in all than the stage's
//   levels place ("ClothesCount", 3 when not written), so that a player who
//   finds every jewel earns every item on offer.
//
// A stage file that does not read, and names the catalogs do not hold, are
// the stage list checks' to report (CheckStageLists).
#pragma once

#include "tools/datalint/Datalint.h"

#include <string>

namespace datalint {

void CheckCampaign(const std::string& programDir, Report& report);

} // namespace datalint
