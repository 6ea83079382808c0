// The music lists "sounds/music/music.txt" on arbitrary bytes: one playlist
// a key of any section, its tracks the value split at commas, and the
// board's choice of a playlist and of its next song always inside the lists
// read. Nothing is read from outside the scratch folder.
#include "core/IniFile.h"
#include "game/board/BoardRules.h"
#include "game/catalogs/MusicList.h"

#include "FuzzScratch.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("music");
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = Scratch() / "music.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    LoadMusicPlaylists(path);
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    std::size_t keys = 0;
    for (IniIterator s = file.SectionsBegin(); s != file.SectionsEnd(); ++s)
        keys += static_cast<std::size_t>(s.GetSection()->GetKeyCount());
    Check(gMusicPlaylists.size() == keys);

    const int playlists = static_cast<int>(gMusicPlaylists.size());
    for (int position : {INT_MIN, -7, -1, 0, 1, 5, 48, INT_MAX}) {
        const int list = boardrules::PlaylistFor(position, playlists);
        Check(playlists == 0 ? list == -1 : (list >= 0 && list < playlists));
        if (list < 0)
            continue;
        const int songs = static_cast<int>(gMusicPlaylists[static_cast<std::size_t>(list)].size());
        for (int counter : {-1, 0, 1, songs - 1, songs, INT_MAX - 1}) {
            const int next = boardrules::NextSong(counter, songs);
            Check(songs == 0 ? next == -1 : (next >= 0 && next < songs));
        }
    }
    fuzzscratch::Remove(path);
    LoadMusicPlaylists(path);
    Check(gMusicPlaylists.empty());
    return 0;
}
