// The board's music: playlists of track names, one per key of the music list
// file (sections, then keys, in case-insensitive name order), each value a
// ','-separated list of tracks played from "music/" + name.
#pragma once

#include <string>
#include <vector>

using MusicPlaylist = std::vector<std::string>;

// Reads the playlists into gMusicPlaylists, replacing what it held; an
// unreadable file leaves it empty.
void LoadMusicPlaylists(const std::string& fileName);

// The playlists, in name order.
extern std::vector<MusicPlaylist> gMusicPlaylists;
