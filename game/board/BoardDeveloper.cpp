// The developer's keys on the board and its account of the first free pair.
#include "game/board/BoardDeveloper.h"

#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/board/BoardClock.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardStates.h"
#include "game/catalogs/StageList.h"
#include "game/layout/Layouts.h"
#include "game/ui/ScreenSwitch.h"
#include "platform/system/DebugOutput.h"

#include <string>

using board::Progress;

namespace {

constexpr int kDeveloperToggle = 192;
constexpr int kKeypad0 = 96;
constexpr int kKeypad9 = 105;

} // namespace

bool BoardDeveloper::KeyUp(int key)
{
    if (key == kDeveloperToggle) {
        mOn = !mOn;
        return true;
    }
    if (mOn)
        Key(key);
    return false;
}

void BoardDeveloper::Key(int key)
{
    ProgressRecord& progress = Progress();
    StageList* stages = CurrentStageList();
    auto levelCount = [&](int stage) {
        Stage* s = stages != nullptr ? stages->GetStage(stage) : nullptr;
        return s != nullptr ? s->GetLevelCount(progress.gameType) : 0;
    };
    const bool ctrl = Korvo::gKorvoAppBase != nullptr && Korvo::gKorvoAppBase->mCtrlDown;
    switch (key) {
    case 'S':
        mBoard.KeepLevelForReturn();
        gamesound::FadeOutMusic();
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(ScreenCode::kBoardToClothes);
        return;
    case 116: // F5: dealt again, coming in as any level does
        mBoard.ReplayLevel();
        return;
    case 117: // F6
        mBoard.ShowNoMovesDialog();
        return;
    case 46: // Delete: the level counts as completed
        if (mBoard.GetBoardState() != BoardStates::kPlay)
            return;
        mBoard.LevelClock().SetStopped(true);
        mBoard.CompleteLevel();
        return;
    case 34: // Page Down: the next stage, back on the map
        mBoard.EnterState(BoardStates::kBackToMap);
        board::SkipToNextStage();
        return;
    case 35: // End
        mBoard.ShowLoseDialog();
        return;
    case 38: // Up
        mBoard.LevelClock().ChangeStep(1);
        return;
    case 40: // Down
        mBoard.LevelClock().ChangeStep(-1);
        return;
    default:
        break;
    }
    if (key >= kKeypad0 && key <= kKeypad9) {
        // The keypad starts a mini-game by id (ten more with Ctrl); an id
        // that is no mini-game does nothing.
        mBoard.HostMiniGame(key - kKeypad0 + (ctrl ? 10 : 0));
        return;
    }
    if (key >= '0' && key <= '9') {
        const int number = key == '0' ? 9 : key - '1';
        if (ctrl) {
            // A stage the list does not hold is no jump.
            if (key == '0' || number >= (stages != nullptr ? stages->GetStageCount() : 0) || levelCount(number) == 0)
                return;
            progress.stageIndex = number;
            progress.levelPosition = 0;
            board::RebuildLevelOrder(progress);
        } else {
            if (number >= levelCount(progress.stageIndex))
                return;
            progress.levelPosition = number;
        }
        // The level comes in as any level does: its story, its game or its
        // name first, then its tiles, and the frame's labels with them.
        mBoard.ReplayLevel();
    }
}

void BoardDeveloper::TellFirstPair() const
{
    Layout_t* layout = mBoard.CurrentLayout();
    std::string line = "Board: score " + std::to_string(Progress().levelScore) + ", pairs " +
                       std::to_string(layout->GetPairCount());
    if (!layout->mPairs.empty()) {
        const Korvo::Point a = TileCentre(layout->Item(layout->mPairs.front().first));
        const Korvo::Point b = TileCentre(layout->Item(layout->mPairs.front().second));
        line += ", first " + std::to_string(a.mX) + "," + std::to_string(a.mY) + " " + std::to_string(b.mX) + "," +
                std::to_string(b.mY);
    }
    platform::OutputDebugText(line + "\n");
}
