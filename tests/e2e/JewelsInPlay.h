// The jewels of a level as the campaign's player meets them: waiting for one
// of a kind to show where a click reaches it, collecting it with a click on
// its middle, and reading back what the jewels bought (the clothes owned, by
// name) and what the tally says of them.
#pragma once

#include "game/board/BoardWidjet.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/board/JewelsOnBoard.h"
#include "game/profile/ProgressRecord.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "tests/e2e/CampaignDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace campaign {

// What finding a jewel brings (BoardJewels::JewelKind).
constexpr int kScoreJewel = 0;
constexpr int kClothesJewel = 1;

// A jewel in sight on the board (BoardWidjet_t::JewelInSight) that the
// pointer reaches at its middle: nothing (a tip, a pop-up) lies over it.
inline JewelOnBoard* JewelUnderReach(Campaign& c, int kind)
{
    BoardWidjet_t& board = c.Board();
    JewelOnBoard* jewel = board.Jewels().JewelInSight(kind);
    if (jewel == nullptr)
        return nullptr;
    const Korvo::Point at = BoardJewels::JewelCentre(*jewel);
    return c.WidgetAt(at.mX, at.mY) == &board ? jewel : nullptr;
}

// Plays on (tips read and closed) until a jewel of the kind (-1 any) shows
// where a click reaches it, fully faded in. The first waits some 60 to 120
// seconds of the level's clock, then each jewel fades in over up to 9
// seconds. Null when none came within ms. (The player, a CampaignPlayer,
// whose header builds on this one.)
template <class Player>
JewelOnBoard* WaitForJewel(Campaign& c, Player& player, int kind, uint32_t ms = 200000)
{
    JewelOnBoard* found = nullptr;
    c.RunUntil(
        [&] {
            player.DismissTip();
            found = JewelUnderReach(c, kind);
            return found != nullptr && found->image.alpha >= 255.0f;
        },
        ms);
    return found;
}

// A click on the jewel's middle, as a player collects it; true when the
// board took it.
inline bool CollectJewel(Campaign& c, JewelOnBoard& jewel)
{
    const Korvo::Point at = BoardJewels::JewelCentre(jewel);
    c.ClickAt(at.mX, at.mY);
    return jewel.found;
}

// The names of the clothes the record owns, in the order they were bought.
inline std::vector<std::string> OwnedClothesNames(const ProgressRecord& progress)
{
    std::vector<std::string> names;
    for (int id : progress.ownedClothes)
        if (const ClothesItem* item = gClothesCatalog.ItemById(id))
            names.push_back(item->mName);
    return names;
}

// What the open tally shows on its jewels' line ("found/placed"); empty
// when no tally is open.
inline std::u16string TallyJewelsText(Campaign& c)
{
    auto* tally = dynamic_cast<LevelCompleteWidget_t*>(c.Dialog(BoardConstants::kLevelCompleteDialog));
    if (tally == nullptr)
        return std::u16string();
    auto* label = dynamic_cast<Korvo::HyperlinkWidget*>(tally->GetUIDescription().GetWidget("PearlsLblValue"));
    return label != nullptr ? label->mLabel : std::u16string();
}

} // namespace campaign
