// The board screen headless over a private folder: its widgets from the
// game's own "ui/board.txt".
#include "game/board/BoardWidjet.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/ui/ButtonHint.h"
#include "tests/game/screens/ScreensWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the whole file in binary mode, so the bytes reach the copy unchanged. A file that cannot
// be opened gives an empty string and no failure at this point.
std::string ReadData(const std::string& relative)
{
    std::ifstream in(std::string(KORVO_DATA_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct BoardScreen : screenstest::ScreensWorld {
    BoardScreen()
    {
        // Written in the fixture's constructor, after the base has set up the folder and before a
        // test body builds its board.
        for (const char* file : {"ui/board.txt", "ui/interf.txt"})
            testsupport::WriteFile(env.mDir / file, ReadData(file));
    }
};

TEST_F(BoardScreen, TakesItsWidgetsFromTheGamesUIFile)
{
    BoardWidjet_t board;
    EXPECT_NE(board.UI().GetPoint("ClothesValue"), nullptr);
    for (const auto* label : {board.UIWidget<Korvo::HyperlinkWidget>("LevelNameLbl"), board.UIWidget<Korvo::HyperlinkWidget>("GameTypeLbl"), board.LevelClock().Label(), board.UIWidget<Korvo::HyperlinkWidget>("MatchesLbl"),
                              board.UIWidget<Korvo::HyperlinkWidget>("TilesRemainingLbl")})
        EXPECT_NE(label, nullptr);
    // The count is checked as well as the pointers, because the loop below would pass on an empty
    // group.
    EXPECT_EQ(board.Frames().FadeGroup().size(), 8u);
    for (const auto* label : board.Frames().FadeGroup())
        EXPECT_NE(label, nullptr);
    // ASSERT rather than EXPECT: the next two checks dereference the hint, so a null one has to
    // end the test here.
    ASSERT_NE(board.Buttons().Hint(), nullptr);
    EXPECT_EQ(board.Buttons().Hint()->mReload, BoardConstants::kHintReload);
    EXPECT_GT(board.Buttons().Hint()->mWidth, 0);
    EXPECT_NE(board.UIWidget<Korvo::ButtonWidget>("Shuffle"), nullptr);
    EXPECT_NE(board.UIWidget<Korvo::ButtonWidget>("Undo"), nullptr);
}

} // namespace
