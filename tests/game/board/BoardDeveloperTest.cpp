// The developer's keys driven without a board: a small stand-in keeps what
// each key asked of the board (the level again, the shuffle offer, the
// level completed, the lost level, a state, a mini-game) and the clock it
// changed; the player's record is the game's own.
#include "game/board/BoardDeveloper.h"

#include "game/board/BoardClock.h"
#include "game/board/BoardDeveloperHost.h"
#include "game/board/BoardStates.h"
#include "tests/game/board/BoardWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Requests are only written down, in order, and nothing is carried out: EnterState leaves state as
// it was. The clock is a real BoardClock, so changes to it are measured, not recorded.
class FakeDeveloperHost : public BoardDeveloperHost {
public:
    int GetBoardState() const override { return state; }
    void EnterState(int next) override { asked.push_back("state " + std::to_string(next)); }
    // There is no layout, so the table below can hold only keys that manage without one.
    Layout_t* CurrentLayout() const override { return nullptr; }
    BoardClock& LevelClock() override { return clock; }
    void ReplayLevel() override { asked.push_back("replay"); }
    void KeepLevelForReturn() override { asked.push_back("keep"); }
    void CompleteLevel() override { asked.push_back("complete"); }
    void ShowNoMovesDialog() override { asked.push_back("no moves"); }
    void ShowLoseDialog() override { asked.push_back("lose"); }
    void HostMiniGame(int id) override { asked.push_back("mini-game " + std::to_string(id)); }

    int state = BoardStates::kPlay;
    BoardClock clock;
    std::vector<std::string> asked;
};

using DeveloperKeysAlone = boardtest::BoardLevel;

TEST_F(DeveloperKeysAlone, EachKeyAsksTheBoardForItsOwnChange)
{
    struct Case {
        const char* name;
        int key;
        int state;
        std::vector<std::string> asked;
        int stepChange; // of the clock's step
        bool stopped;   // the clock stands afterwards
        int levelPosition; // the record's afterwards
    };
    // A key's number carries its argument: keypad digits start at 96, so 99 asks for mini-game 3,
    // while "2" sets position 1 and asks for a replay. Delete depends on the state: in play it
    // also stops the clock, elsewhere it does nothing.
    const Case cases[] = {
        {"F5: the level again", 116, BoardStates::kPlay, {"replay"}, 0, false, 0},
        {"F6: the shuffle offer", 117, BoardStates::kPlay, {"no moves"}, 0, false, 0},
        {"Delete in play: completed", 46, BoardStates::kPlay, {"complete"}, 0, true, 0},
        {"Delete outside play: nothing", 46, BoardStates::kLevelName, {}, 0, false, 0},
        {"Page Down: back to the map", 34, BoardStates::kPlay, {"state 11"}, 0, false, 0},
        {"End: the lost level", 35, BoardStates::kPlay, {"lose"}, 0, false, 0},
        {"Up: the clock faster", 38, BoardStates::kPlay, {}, 1, false, 0},
        {"Down: the clock slower", 40, BoardStates::kPlay, {}, -1, false, 0},
        {"keypad 3: that mini-game", 96 + 3, BoardStates::kPlay, {"mini-game 3"}, 0, false, 0},
        {"2: the stage's second level", '2', BoardStates::kPlay, {"replay"}, 0, false, 1},
        {"9: beyond the stage's three levels", '9', BoardStates::kPlay, {}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player's record outlives a case: without the reset, the position 1 left by "2" would
        // fail the row for "9", which expects 0.
        Player().stageIndex = 0;
        Player().levelPosition = 0;
        FakeDeveloperHost host;
        host.state = c.state;
        // The step is compared as a difference, so the rows do not depend on the value a new clock
        // starts with.
        const int step = host.clock.Step();
        BoardDeveloper developer(host);

        // No key 192 comes first: a new BoardDeveloper acts on its keys at once, so the switch is
        // tested only with the whole board.
        developer.Key(c.key);
        EXPECT_EQ(host.asked, c.asked);
        EXPECT_EQ(host.clock.Step() - step, c.stepChange);
        EXPECT_EQ(host.clock.Stopped(), c.stopped);
        // For Page Down the position is not compared, so the 0 in its row says nothing about the
        // record.
        if (c.key != 34) {
            EXPECT_EQ(Player().levelPosition, c.levelPosition);
        }
    }
}

} // namespace
