// The help as a newcomer meets it: the real game over the program folder,
// headless. The first board of a new adventure opens the help's first page
// by itself; that page says which tiles are free (before any page of the
// special game types), and Escape leaves the help there as it does from the
// in-game menu and from the main menu, whatever page it shows.
#include "tests/e2e/CampaignPlayer.h"

#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace helponscreentest {

namespace {

constexpr int kHelp = BoardConstants::kHelpDialog;
// The text that says which tiles are free, and those of the special game
// types' own pages.
constexpr const char* kFreeTilesRule = "HelpText2";
const std::vector<std::string> kSpecialTypes = {"HelpTextSwap", "HelpTextLayer"};

bool PageSays(const HelpPages& pages, int page, const std::string& key)
{
    const auto& items = pages.Pages()[static_cast<size_t>(page)].items;
    return std::any_of(items.begin(), items.end(), [&](const HelpPages::TextItem& item) { return item.key == key; });
}

// The first page that holds the text, or -1.
int FirstPageSaying(const HelpPages& pages, const std::string& key)
{
    for (int page = 0; page < pages.GetPageCount(); ++page)
        if (PageSays(pages, page, key))
            return page;
    return -1;
}

HelpWidget_t* ShownHelp(campaign::Campaign& c) { return dynamic_cast<HelpWidget_t*>(c.Dialog(kHelp)); }

TEST(HelpOnScreen, TheNewcomersFirstPageSaysWhichTilesAreFreeAndEscapeLeavesIt)
{
    campaign::Campaign c("Ann");
    campaign::CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    // The board's story first, then the help it opens by itself.
    HelpWidget_t* help = nullptr;
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.SkipStory();
            return (help = ShownHelp(c)) != nullptr;
        },
        120000))
        << "the first board opens the help; on " << c.Screen();
    EXPECT_EQ(help->Pages().mCurrentPage, 0) << "the first board of pairs shows the first page";
    EXPECT_TRUE(PageSays(help->Pages(), 0, kFreeTilesRule)) << "the first page says which tiles are free";
    for (const std::string& special : kSpecialTypes) {
        const int page = FirstPageSaying(help->Pages(), special);
        EXPECT_GT(page, 0) << special << " comes after the free tiles";
    }

    c.RunFor(500);
    c.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(c.RunUntil([&] { return ShownHelp(c) == nullptr; }, 5000)) << "Escape leaves the board's help";
    EXPECT_EQ(c.Screen(), "board");

    // From the in-game menu, mid-level.
    c.RunFor(1000);
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kMenuDialog) != nullptr; }, 10000));
    c.ClickButton([&] { return c.Dialog(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kHelp, "Help");
    ASSERT_TRUE(c.RunUntil([&] { return (help = ShownHelp(c)) != nullptr; }, 5000));
    c.ClickAt(help->mX + 200, help->mY + 300); // a page on, still far from the last
    ASSERT_EQ(help->Pages().mCurrentPage, 1);
    c.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(c.RunUntil([&] { return ShownHelp(c) == nullptr; }, 5000)) << "Escape leaves the menu's help";
    EXPECT_EQ(c.Screen(), "board");
}

} // namespace

} // namespace helponscreentest
