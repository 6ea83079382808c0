/*
 * Flattens the music file into one list: each key's value becomes a playlist, and neither key
 * names nor section borders are kept.
 */
#include "game/catalogs/MusicList.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"

std::vector<MusicPlaylist> gMusicPlaylists;

void LoadMusicPlaylists(const std::string& fileName)
{
    // Swapping with an empty temporary also frees the old list's memory.
    std::vector<MusicPlaylist>().swap(gMusicPlaylists);
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return;
    for (IniIterator s = file.SectionsBegin(); s != file.SectionsEnd(); ++s) {
        IniSection* section = s.GetSection();
        for (IniIterator k = section->KeysBegin(); k != section->KeysEnd(); ++k) {
            MusicPlaylist playlist;
            Korvo::SplitString(k.GetValue(), ',', playlist);
            gMusicPlaylists.push_back(std::move(playlist));
        }
    }
}
