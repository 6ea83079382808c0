#include "game/board/BoardMusic.h"

#include "audio/SoundLib.h"
#include "game/board/BoardRules.h"
#include "game/catalogs/MusicList.h"

#include <atomic>

namespace {

// The music's end comes on the sound manager's worker; the board starts the
// next song on its own thread at its next update.
std::atomic<bool> gSongEnded{false};
void OnSongEnded(uint32_t, uint32_t) { gSongEnded = true; }

} // namespace

void BoardMusic::Play(int levelPosition)
{
    mPlaylist = boardrules::PlaylistFor(levelPosition, static_cast<int>(gMusicPlaylists.size()));
    if (mPlaylist < 0)
        return;
    StartNextSong();
}

void BoardMusic::Resume()
{
    if (!Sound::IsSoundInitialized() || mPlaylist < 0)
        return;
    // The level's own song still plays (or has just ended, and the next one
    // follows at the next update).
    if (mSongHandle != 0 && Sound::GetCurrentMusicHandle() == mSongHandle)
        return;
    Sound::StopMusic(1000);
    StartNextSong(2000);
}

void BoardMusic::Update(bool inUse)
{
    if (gSongEnded.exchange(false) && inUse)
        StartNextSong();
}

void BoardMusic::StartNextSong(uint32_t fadeInMs)
{
    if (mPlaylist < 0 || mPlaylist >= static_cast<int>(gMusicPlaylists.size()))
        return;
    const MusicPlaylist& list = gMusicPlaylists[static_cast<size_t>(mPlaylist)];
    // An empty playlist plays nothing (and divides nothing).
    const int song = boardrules::NextSong(mSongCounter, static_cast<int>(list.size()));
    if (song < 0)
        return;
    mSongCounter = song;
    if (!Sound::IsSoundInitialized())
        return;
    Sound::PlayMusicWithCallback("background", "music/" + list[static_cast<size_t>(song)], OnSongEnded, 0, fadeInMs);
    mSongHandle = Sound::GetCurrentMusicHandle();
}
