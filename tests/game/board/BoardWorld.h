// What the board's level tests share: a running application over a private
// folder with one adventure stage of three levels on a 144-tile layout, one
// player, the usual layout dealt from a fixed seed, and the board's sounds
// recorded.
#pragma once

#include "core/IniFile.h"
#include "game/base/Bonuses.h"
#include "game/board/BoardWidjet.h"
#include "game/layout/Layouts.h"
#include "game/profile/PlayerFiles.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/UserProfile.h"
#include "tests/game/layout/LayoutTestSupport.h"
#include "tests/game/screens/ScreensWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace boardtest {

struct BoardLevel : screenstest::ScreensWorld {
    BoardLevel()
    {
        IniFile_t none;
        LoadBonuses(none);
        services.mMode = GameMode::Adventure;
        Texts("Matches=Matches\nTilesRemaining=Tiles\nOneL01=First\n");
        WriteStage("stages/s1.txt", "One", 3);
        testsupport::WriteFile(env.mDir / "Layouts/One.lay", layouttest::LayoutText(2, 16, 24, layouttest::Board144()));
        LoadList(gStagesAdventure, "stages/list.txt", {"stages/s1.txt"});
        ProfileManager::Instance().Load(env.mDir / "users.dat");
        Player();
        MarkHelpSeen();
        if (gLayoutUsual.GetGraphicsInitCount() == 0)
            gLayoutUsual.InitGraphics();
        gLayoutUsual.SetRandSeed(7);
    }
    ~BoardLevel() override
    {
        savefiles::Finish();
        gLayoutUsual.mListener = nullptr;
        gLayoutUsual.SetRandSource(nullptr);
    }

    // The help pages the board offers once at the start of play are seen,
    // so that play starts unpaused.
    static void MarkHelpSeen()
    {
        for (int page = 15; page <= 18; ++page)
            ProfileManager::Instance().MarkTipSeen(page);
    }

    // "Layouts/Small.lay": eight tiles standing apart on one layer, every one
    // free, so the pair list always clears the level.
    void WriteSmallLayout()
    {
        std::vector<layouttest::Tile> tiles;
        for (int r = 0; r < 8; r += 4)
            for (int c = 0; c < 16; c += 4)
                tiles.push_back({0, r, c, 1, 0});
        testsupport::WriteFile(env.mDir / "Layouts/Small.lay", layouttest::LayoutText(1, 8, 16, tiles));
    }

    // The board's description with the buttons and labels that its stories
    // and hosted games show and hide.
    void WriteBoardUi()
    {
        std::string ui = "[Main]\nID=1\n";
        const char* const buttons[][2] = {{"Shuffle", "1"}, {"Hint", "2"}, {"Undo", "3"}, {"Menu", "4"},
                                          {"SkipGame", "5"}, {"SkipDialog", "6"}};
        for (const auto& button : buttons)
            ui += std::string("[") + button[0] + "]\nType=Button\nID=" + button[1] + "\nPosition=10,10,80,30\n";
        for (const char* label : {"LevelNameLbl", "GameTypeLbl", "TimeLbl", "MatchesLbl", "TilesRemainingLbl"})
            ui += std::string("[") + label + "]\nType=Link\nID=-1\nPosition=10,700,80,20\n";
        Write("ui/board.txt", ui);
    }

    // Updates the board until the condition holds; false after `limit`.
    template <class Condition>
    static bool UpdateUntil(BoardWidjet_t& board, Condition done, int limit = 5000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            board.Update();
        return done();
    }

    // A board with its sounds recorded.
    std::unique_ptr<BoardWidjet_t> MakeBoard()
    {
        auto board = std::make_unique<BoardWidjet_t>();
        board->SetSoundSink([this](const std::string& name) { sounds.push_back(name); });
        return board;
    }

    // Clicks both tiles of the layout's first free pair.
    static void RemoveFirstPair(BoardWidjet_t& board)
    {
        Layout_t* layout = board.CurrentLayout();
        ASSERT_FALSE(layout->mPairs.empty());
        const LayoutPair pair = layout->mPairs.front();
        for (int index : {pair.first, pair.second}) {
            const LayoutCell& cell = layout->Item(index)->First();
            layout->MouseMove(static_cast<int>(cell.x), static_cast<int>(cell.y));
            ASSERT_TRUE(layout->MouseDown(static_cast<int>(cell.x), static_cast<int>(cell.y)));
        }
    }

    layouttest::FakeTileset tileset;
    std::vector<std::string> sounds;
};

// The adventure's total score in the named player's file in the folder, once
// the saves waiting are written; nothing when the file cannot be read.
inline std::optional<int> SavedAdventureTotal(const std::string& folder, const std::u16string& name)
{
    savefiles::Flush();
    Korvo::Buffer buffer;
    if (!savefiles::Read(folder + "/" + playerfiles::FileName(name), buffer))
        return std::nullopt;
    UserProfile saved;
    saved.Read(buffer);
    return saved.progress[UserProfile::kAdventure].totalScore;
}

} // namespace boardtest
