// The board's states by number, on their own so that a part can name the
// state it asks for without the whole board (BoardWidjet.h says what each
// one is).
#pragma once

struct BoardStates {
    enum State {
        kLevelName = 0,
        kAppearing = 1,
        kIdle = 2,
        kPlay = 3,
        kWaitingToStart = 4,
        kLevelComplete = 8,
        kNextLevel = 9,
        kGameFinished = 10,
        kBackToMap = 11,
        kLoadFailed = 12,
        kStoryStarting = 13,
        kStoryShown = 14,
        kMiniGame = 15,
        kMiniGameCovering = 16,
        kMiniGameClosing = 17,
        kMiniGameUncovering = 18,
    };
};
