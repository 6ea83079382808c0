// The developer's keys on the board, turned on and off by key 192 (the key
// left of "1" on a US keyboard): the clothes screen, the level again, the
// shuffle offer, the level completed, the next stage, the lost level, the
// clock's speed, a mini-game by id on the keypad, and a jump to a level
// (Ctrl: to a stage). Ids the stage list does not hold do nothing.
// With the developer's output on (KORVO_DEBUG_OUTPUT) the board also tells
// the level's score and the screen centres of its first free pair.
#pragma once

#include "game/board/BoardDeveloperHost.h"

class BoardDeveloper {
public:
    explicit BoardDeveloper(BoardDeveloperHost& board) : mBoard(board) {}

    // A key let go on the board: true when it was the toggle, which the
    // board then hears no further.
    bool KeyUp(int key);
    bool On() const { return mOn; }
    // One developer key (the keys are on).
    void Key(int key);
    // For the developer's output: the level's score, its pairs and the
    // screen centres of the first free pair.
    void TellFirstPair() const;

private:
    BoardDeveloperHost& mBoard;
    bool mOn = false;
};
