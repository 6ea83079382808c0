// Turns a mini-game id from a stage's "Games" list into a ready game.
#pragma once

class MiniGame;

class MiniGameFactory {
public:
    // The game of an id 0 to 15, started unless it is a hidden-object room
    // (the host starts those once its transition covers the screen); null
    // for any other id, or when the game's data cannot be had. The caller
    // owns the result and ends it with MiniGame::Destroy.
    static MiniGame* Create(int id);
    // Ids 10 and 11, the hidden-object rooms, which run behind a screen
    // transition.
    static bool IsISpyGame(int id);
    // Reads ahead and keeps the files the game of the id reads when it is
    // made, for a host that may make it on a click in play (a story
    // skipped): for now the picture puzzles' layout and pictures. Nothing for
    // other ids. The pictures kept for every other puzzle go: a level hosts
    // one game, made after this choice, and a puzzle's level keeps its own
    // pictures again when it comes (no game of another puzzle may be alive).
    static void KeepFiles(int id);
};
