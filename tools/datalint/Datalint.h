// datalint: checks a program folder (the data the game reads at run time)
// with the game's own readers, so that a data fault shows up at build time
// as "<file>:<line>: <message>" instead of as a missing picture or a silent
// sound in play.
//
// What is checked:
// - Text files end their lines in CR LF only (the ini reader splits at CR LF
//   and keeps a lone CR or LF as text).
// - Key lines of ini-style files have no blank right after the '=' (the ini
//   reader keeps the value exactly as written, blanks included).
// - The manifest "properties/resources.xml" reads, holds every resource id of
//   the game in its group ("Init" 0-11, "TitleScreen" 12-13, "Game" the rest)
//   as the kind its name prefix says, and has the group "Vostrel".
// - Every file the manifest names resolves (any letter case, either
//   separator) and decodes: images, fonts with their layer images, sounds.
// - Every sound description names a valid group and a wave that resolves in
//   "sounds" and decodes; a Dialog sound is streamed (nothing else plays it).
// - Every sound the code plays by name has its description, or its wave when
//   it plays as a wave of "base" (SoundLint.h).
// - Every text key the code or the data use is in "termins.txt" (see
//   CheckTextKeys for what counts as a use).
// - Every text the game uses as a format (kTextFormatKeys) holds exactly the
//   placeholders its caller fills.
// - The tileset list numbers at least two tilesets from 0, each its own file;
//   every tileset has the 49
//   faces the board uses, each with a tile picture (58 x 69) that decodes,
//   grouped as the face table wants (28-31 group 1, 36-39 group 2, others 0).
// - Every animation (".anim") and sprite file (".spr") has cells in its
//   picture, and its frames and active cell name existing cells; the board's
//   own three are there, and the shuffle animation ends; the board effects'
//   animations (hint, bonus mode, remover, collection tiles' flight) are
//   there and loop.
// - The music list has playlists, none empty, of tracks that decode.
// - Every music track (the music list's, and the waves of the Music group's
//   sound descriptions) runs from its end into its start without a jump, so
//   it loops without a click.
// - Both stage lists name stage files that exist, each with levels (layout,
//   type 0-2, time) and a character the character catalog holds.
// - Every character has its portrait and map picture.
// - The stage map has a road for every stage of the adventure, and its
//   animations (MapLint.h).
// - Every layout plays well over its first 100 deals (LayoutSolver.h).
// - Every particle scene reads, with its pictures, curves and lines
//   (ParticleLint.h).
// - The style file and the screens' UI files read cleanly, name what exists
//   and hold what the screens look up (UiLint.h).
// - The help pages, the paged story files and the tips' keys (PopupLint.h).
// - The picture puzzles' list and UI file (PuzzleLint.h).
// - The hidden-object rooms, their items and pictures (ISpyLint.h).
// - The memory game's boards catalog and its pictures (MemoryLint.h).
// - Every stage's dialogs are there and its clothes within reach of its
//   clothes jewels (CampaignLint.h).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace datalint {

struct Finding {
    std::string file; // relative to the program folder, or a source path as given
    int line = 0;     // 1-based; 0 when the fault belongs to the file as a whole
    std::string message;
};

class Report {
public:
    void Error(const std::string& file, int line, const std::string& message);
    // Something the data's author most likely did not mean, though the game
    // plays it as the rules say; a warning leaves the report clean.
    void Warn(const std::string& file, int line, const std::string& message);
    const std::vector<Finding>& Findings() const { return mFindings; }
    const std::vector<Finding>& Warnings() const { return mWarnings; }
    bool Clean() const { return mFindings.empty(); }
    // One "<prefix><file>:<line>: <message>" line per finding, then one
    // "<prefix><file>:<line>: warning: <message>" line per warning; the
    // prefix is put before relative names only.
    void Print(std::ostream& out, const std::string& prefix) const;

private:
    std::vector<Finding> mFindings;
    std::vector<Finding> mWarnings;
};

// What the manifest must hold: the name of every resource id, by id.
struct ResourceTable {
    std::vector<std::string> names;
};

// The manifest group the resource of an id belongs to.
std::string ExpectedGroupOfId(int id);

struct Options {
    std::string programDir;
    // Where the layouts' play figures go; none when null.
    std::ostream* playFigures = nullptr;
    // Source folders scanned for the text keys the code looks up and the
    // sounds it plays.
    std::vector<std::string> codeDirs;
    ResourceTable resources;
};

// Runs every check; the report holds what is wrong.
void Run(const Options& options, Report& report);

// The checks one by one, each over a program folder. File names in the
// report are relative to it, with '/' between components.
void CheckTextFiles(const std::string& programDir, Report& report);
// One file's line ends and key lines; rel is its name inside the folder.
void CheckTextFile(const std::string& programDir, const std::string& rel, Report& report);
void CheckManifest(const std::string& programDir, const ResourceTable& resources, Report& report);
void CheckSoundDescriptions(const std::string& programDir, Report& report);
void CheckTextKeys(const std::string& programDir, const std::vector<std::string>& codeDirs, Report& report);
void CheckTextFormats(const std::string& programDir, Report& report);
void CheckTilesets(const std::string& programDir, Report& report);
void CheckSprites(const std::string& programDir, Report& report);
void CheckMusicList(const std::string& programDir, Report& report);
void CheckStageLists(const std::string& programDir, Report& report);
void CheckCharacters(const std::string& programDir, Report& report);
void CheckBackgrounds(const std::string& programDir, Report& report);
void CheckJewels(const std::string& programDir, Report& report);
void CheckClothes(const std::string& programDir, Report& report);

} // namespace datalint
