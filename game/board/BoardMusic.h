// The level's music on the board: the playlist of the level's position,
// its songs one after the other (the next starts once the last has ended),
// and, after a mini-game that played its own tune, the playlist going on.
#pragma once

#include <cstdint>

class BoardMusic {
public:
    // The board comes on screen: the playlist starts again from its first
    // song.
    void Rewind() { mSongCounter = -1; }
    // The playlist of the level position: its next song.
    void Play(int levelPosition);
    // After a mini-game's own music: the level's song fades back in, unless
    // it still plays.
    void Resume();
    // Every update: the next song once the last has ended (heard on the
    // sound manager's worker), on a board in use.
    void Update(bool inUse);

private:
    void StartNextSong(uint32_t fadeInMs = 0);

    int mSongCounter = -1;
    int mPlaylist = -1;
    uint32_t mSongHandle = 0; // the sound of the song started last
};
