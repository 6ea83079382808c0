// The checks of the board's catalogs: tilesets, sprite and animation files,
// the music list, the stage lists, the characters, the backgrounds, the jewel
// kinds and the clothes. Each file is read with
// the game's ini reader (so sections and keys come in the game's order), and
// a finding points at the line of the section or key concerned.
#include "tools/datalint/Datalint.h"
#include "tools/datalint/IniText.h"
#include "tools/datalint/LintFiles.h"
#include "tools/datalint/LoopJoin.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "game/base/ResourceIds.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/ui/ClothesDoll.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/StageList.h"
#include "graphics/ImageLib.h"

#include <climits>
#include <cstdio>
#include <map>
#include <set>

namespace datalint {

using namespace files;

namespace {

constexpr const char* kTilesetList = "tilesets/tilesets.set";
// The level list's arrows offer a choice of tilesets: one alone is no choice.
constexpr int kMinTilesets = 2;
constexpr const char* kMusicList = "sounds/music/music.txt";
constexpr const char* kCharacters = "data/Pers.txt";
constexpr const char* kBackgrounds = "data/backs.txt";
constexpr const char* kJewels = "data/jewels.txt";
constexpr const char* kClothes = "data/clothes.txt";
// Backgrounds fill the game's screen.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr const char* kShuffleAnim = "data/shuffle.anim"; // compared in lower case
// The files the board loads by fixed name.
constexpr const char* kBoardSpriteFiles[] = {"data/over.anim", "data/Shuffle.anim", "data/shadow.spr"};
// The animations the board's effects load by fixed name, and how each must
// end for its effect: an effect that ends by its own count, or never by
// itself, needs an animation that loops (or holds its last frame), or it
// would vanish before its time.
enum class AnimEnd { Loops, Ends };
// One row of the table below. CheckEffectAnimations puts why at the end of its message, so the
// text must read on after a colon and give the reason for the required end.
struct EffectAnimation {
    const char* file;
    AnimEnd end;
    const char* why;
};
constexpr EffectAnimation kEffectAnimations[] = {
    {"data/hint.anim", AnimEnd::Loops, "the hint glows for 500 ticks, whatever its animation's length"},
    {"data/effectmode.anim", AnimEnd::Loops, "the bonus mode's mark shows until the mode ends"},
    {"data/remover.anim", AnimEnd::Loops, "the remover's flights last as long as their paths"},
    {"data/coll.anim", AnimEnd::Loops, "the collection tiles' flights last as long as their paths"},
};
// The remover's flights draw this animation all the way.
constexpr const char* kRemoverAnim = "data/remover.anim";

// The board's geometry and the classic face table: 49 faces, the two
// families of four that match among themselves, every tile picture 58 x 69.
constexpr int kFaceCount = 49;
constexpr int kTileWidth = 58;
constexpr int kTileHeight = 69;

int ExpectedGroup(int face)
{
    // Faces count from 1 and both ends of each range belong to it: 28 and 31 give group 1, 32
    // falls back to 0. The messages in CheckTileset spell out the same ranges, so a change here
    // needs one there too.
    if (face >= 28 && face <= 31)
        return 1;
    if (face >= 36 && face <= 39)
        return 2;
    return 0;
}

// Whether the text is a whole decimal number, as written in a data file.
bool ReadInt(const std::string& text, int& value)
{
    // The bounds are those of int itself, so this puts no tighter range on a value. Callers that
    // need one add their own test, as CheckClothes does for a Count below 1.
    return numbers::ReadInt(text, value, {}, nullptr, INT_MIN, INT_MAX, numbers::IntBase::Decimal);
}

// What is wrong with a picture a catalog names either by a resource id's
// name (the manifest's check covers those) or as a file under folder; empty
// when nothing is.
std::string NamedPictureProblem(const std::string& programDir, const std::string& folder, const std::string& name)
{
    // The results are sentence ends, not whole sentences: the callers put "picture " before them,
    // which gives "picture is not named".
    if (name.empty())
        return "is not named";
    // The resource name is tried before the folder, so a name known to the manifest does not need
    // a file under folder. A result of RESOURCE_ID_MAX or above counts as no such resource.
    if (GetResourceIdByName(name) < RESOURCE_ID_MAX)
        return std::string();
    const std::string problem = ImageProblem(programDir, folder + name);
    // An empty problem must stay empty. Putting the file name in front of it would turn a good
    // picture into a finding, since callers test for emptiness.
    return problem.empty() ? problem : "'" + folder + name + "' " + problem;
}

// The ';'-separated pieces of a value, each exactly count comma-separated
// numbers; false for the first piece that is not, which goes to bad.
bool ReadWholeTuples(const std::string& value, std::size_t count, std::vector<std::vector<int>>& out, std::string& bad)
{
    std::vector<std::string> pieces;
    Korvo::SplitString(value.c_str(), ';', pieces);
    for (const std::string& piece : pieces) {
        std::vector<int> numbers(count, 0);
        numbers::NumberScanner scanner(piece);
        // Both tests are needed for "exactly count": the first refuses a piece with too few
        // numbers, the second one with something left over. For a count of 4, "1,2,3" fails the
        // first and "1,2,3,4,5" the second.
        if (!scanner.ReadIntTuple(numbers.data(), count) || !scanner.AtEnd()) {
            bad = piece;
            return false;
        }
        // Pieces are added behind whatever out already holds, and those read before a bad piece
        // stay in it. After a false result out is therefore only part of the value.
        out.push_back(std::move(numbers));
    }
    // A value that splits into no pieces also ends here with nothing added, so a caller that needs
    // at least one tuple must test out itself, as CheckClothes does for DrawInfo.
    return true;
}

// --- Tilesets -------------------------------------------------------------------------------------------

void CheckTileset(const std::string& programDir, const std::string& rel, Report& report)
{
    IniText file;
    if (!file.Load(programDir, rel)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    const std::vector<std::string> faces = file.SectionNames();
    // More than 49 faces are accepted. The surplus ones still have their pictures checked below,
    // but no group is expected of them.
    if (faces.size() < static_cast<std::size_t>(kFaceCount))
        report.Error(rel, 1,
                     "has " + std::to_string(faces.size()) + " faces; the board uses faces 1 to " +
                         std::to_string(kFaceCount) + " (one section each, in name order)");
    std::map<std::string, std::string> checkedImages; // a picture shared by faces is decoded once
    for (std::size_t k = 0; k < faces.size(); ++k) {
        // The face number comes from the section's place, not from its name: the first section is
        // face 1. A section added in the middle shifts each later face by one, which can move the
        // flowers and seasons off their numbers and bring up group findings.
        const int face = static_cast<int>(k + 1);
        const std::string& name = faces[k];
        IniSection& section = *file.ini.GetSection(name);
        const std::string what = "face " + std::to_string(face) + " ([" + name + "])";

        const std::string sprite = Value(section, "sprite");
        if (sprite.empty()) {
            report.Error(rel, file.SectionLine(name), what + " has no sprite");
        } else {
            auto it = checkedImages.find(sprite);
            // The empty string is stored for a good picture too, so that one is not decoded again
            // either. A bad picture is decoded once but reported for each face that uses it,
            // because the report stands outside this branch.
            if (it == checkedImages.end()) {
                std::string problem = ImageProblem(programDir, sprite);
                int w = 0, h = 0;
                // The size is compared only when the picture has no other problem, so a file that
                // cannot be used gives one finding rather than two. The text starts with "is"
                // because it follows the sprite's name in the message.
                if (problem.empty() && ImageSize(programDir, sprite, w, h) && (w != kTileWidth || h != kTileHeight))
                    problem = "is " + std::to_string(w) + " x " + std::to_string(h) + "; tile pictures are " +
                              std::to_string(kTileWidth) + " x " + std::to_string(kTileHeight);
                it = checkedImages.emplace(sprite, problem).first;
            }
            if (!it->second.empty())
                report.Error(rel, file.KeyLine(name, "sprite"), what + " sprite '" + sprite + "' " + it->second);
        }

        const std::string effect = Value(section, "effect");
        // An effect is optional, so an absent one is no fault. Its picture must be usable, but
        // unlike the sprite it is not held to 58 x 69.
        if (!effect.empty()) {
            const std::string problem = ImageProblem(programDir, effect);
            if (!problem.empty())
                report.Error(rel, file.KeyLine(name, "effect"), what + " effect '" + effect + "' " + problem);
        }

        int group = 0;
        const bool hasGroup = section.HasKey("group");
        // A missing group stands for 0, which is right for a plain face. Face 28 without the key
        // is still reported below, because 0 is not its expected 1.
        if (hasGroup && !ReadInt(Value(section, "group"), group)) {
            report.Error(rel, file.KeyLine(name, "group"), what + " group '" + Value(section, "group") + "' is not a number");
            // Without this the group left over from the failed read would be compared as well, and
            // one bad value could give two findings.
            continue;
        }
        if (face <= kFaceCount && group != ExpectedGroup(face)) {
            std::string rule = "plain faces are group 0";
            if (ExpectedGroup(face) == 1)
                rule = "faces 28 to 31 (flowers) are group 1";
            else if (ExpectedGroup(face) == 2)
                rule = "faces 36 to 39 (seasons) are group 2";
            report.Error(rel, file.KeyLine(name, "group"), what + " has group " + std::to_string(group) + "; " + rule);
        }
    }
}

// --- Sprites and animations -----------------------------------------------------------------------------

using Cell = IntRect;

// Checks one sprite description; gives its number of cells, or -1 when it
// has none (nothing can be drawn from it).
int CheckSpriteSection(const std::string& programDir, const std::string& rel, IniText& file,
                       const std::string& name, Report& report)
{
    // The section must exist, since the pointer is used without a test. The callers make sure of
    // that by asking Section for the same name first.
    IniSection& section = *file.ini.GetSection(name);
    const std::string where = "sprite [" + name + "]";

    std::vector<std::string> items;
    Korvo::SplitString(Value(section, "Rects").c_str(), ';', items);
    std::vector<Cell> cells;
    const int rectsLine = file.KeyLine(name, "Rects");
    for (const std::string& item : items) {
        Cell c;
        // One unreadable rectangle ends the check with -1. Leaving it out and going on would move
        // each later cell down by one, and frame numbers would then be judged against the wrong
        // count.
        if (!ReadIntRect(item, c) || c.w <= 0 || c.h <= 0) {
            report.Error(rel, rectsLine, where + " rectangle '" + item + "' is not x,y,width,height with a positive size");
            return -1;
        }
        cells.push_back(c);
    }
    if (cells.empty()) {
        report.Error(rel, rectsLine, where + " has no rectangle in Rects");
        return -1;
    }
    // The grid: the first cell repeated row after row, column after column.
    const int cols = section.GetInt("ColCount", 0), rows = section.GetInt("RowCount", 0);
    // This has to be a copy. The loop below adds to cells, which may move its storage, and a
    // reference to cells[0] would then point at freed memory.
    const Cell first = cells[0];
    // The grid is used when both counts are positive; a single one is ignored and the listed
    // rectangles stand alone.
    if (cols > 0 && rows > 0) {
        // The product is taken in long long because two large int counts could overflow. The limit
        // also stops a mistyped count from filling memory with cells, so it must come before the
        // loop.
        if (static_cast<long long>(cols) * rows > 100000) {
            report.Error(rel, file.KeyLine(name, "ColCount"), where + " grid of " + std::to_string(cols) + " x " +
                                                                  std::to_string(rows) + " cells is not a picture's");
            return -1;
        }
        // Position 0,0 is left out because cells[0] already is that cell. With a first cell of
        // 0,0,32,32, 4 columns and 2 rows, seven cells join it for a total of 8, and row 1, column
        // 2 lies at 64,32. If two rectangles were listed, the grid's cells would start at index 2
        // and the total would be 9.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                if (i != 0 || j != 0)
                    cells.push_back({first.x + j * first.w, first.y + i * first.h, first.w, first.h});
    }
    const int count = static_cast<int>(cells.size());

    const int active = section.GetInt("ActiveRect", 0);
    // Cells count from 0, so with 8 cells the last valid ActiveRect is 7. A wrong one does not end
    // the check, since the cells themselves are still good.
    if (active < 0 || active >= count)
        report.Error(rel, file.KeyLine(name, "ActiveRect"),
                     where + " ActiveRect " + std::to_string(active) + " names no cell (it has " + std::to_string(count) +
                         ")");

    const std::string image = Value(section, "ImageFile");
    if (image.empty()) {
        report.Error(rel, file.SectionLine(name), where + " has no ImageFile");
        // The count is returned although there is no picture, so that CheckAnimation can still
        // compare its frames with the cells.
        return count;
    }
    const std::string problem = ImageProblem(programDir, image);
    int width = 0, height = 0;
    if (!problem.empty()) {
        report.Error(rel, file.KeyLine(name, "ImageFile"), where + " image '" + image + "' " + problem);
    } else if (ImageSize(programDir, image, width, height)) {
        for (int i = 0; i < count; ++i) {
            const Cell& c = cells[i];
            // A cell may touch the right or lower edge, so only a sum greater than the size is a
            // fault. With cells 64 wide in a picture 200 wide, cell 2 ends at 192 and fits, while
            // cell 3 would end at 256 and is reported.
            if (c.x < 0 || c.y < 0 || c.x + c.w > width || c.y + c.h > height) {
                report.Error(rel, rectsLine,
                             where + " cell " + std::to_string(i) + " (" + std::to_string(c.x) + "," + std::to_string(c.y) +
                                 "," + std::to_string(c.w) + "," + std::to_string(c.h) + ") lies outside the image '" +
                                 image + "' of " + std::to_string(width) + " x " + std::to_string(height));
                // One wrong cell size or column count can push many cells outside, so the first
                // one speaks for all of them.
                break;
            }
        }
    }
    return count;
}

void CheckSpriteFile(const std::string& programDir, const std::string& rel, Report& report)
{
    IniText file;
    if (!file.Load(programDir, rel)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    // This test must stay ahead of CheckSpriteSection, which takes the section for granted.
    if (file.Section("Main") == nullptr) {
        report.Error(rel, 1, "has no [Main] section: the sprite loads nothing");
        return;
    }
    // The returned cell count is not needed here: a sprite file has no frames to hold against it.
    CheckSpriteSection(programDir, rel, file, "Main", report);
}

void CheckAnimation(const std::string& programDir, const std::string& rel, Report& report)
{
    IniText file;
    if (!file.Load(programDir, rel)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    IniSection* main = file.Section("Main");
    if (main == nullptr) {
        report.Error(rel, 1, "has no [Main] section: the animation loads nothing");
        return;
    }

    // The sprite: a section of this file with at least one key, else a sprite file.
    const std::string sprite = Value(*main, "Sprite");
    const int spriteLine = file.KeyLine("Main", "Sprite");
    // A value of -1 means the cells are not known. It stays so when the sprite is missing or
    // faulty, and the frame loop then skips its range test instead of blaming the frames for the
    // sprite's fault.
    int cells = -1;
    if (sprite.empty()) {
        // A section of this file wins over a sprite file of the same name, so the file is looked
        // for only when there is no such section.
        report.Error(rel, spriteLine, "names no Sprite: the animation draws nothing");
    } else if (file.Section(sprite) != nullptr) {
        cells = CheckSpriteSection(programDir, rel, file, sprite, report);
    } else {
        IniText spriteFile;
        if (!spriteFile.Load(programDir, sprite)) {
            report.Error(rel, spriteLine, "sprite '" + sprite + "' is neither a section of this file nor a sprite file");
        } else if (spriteFile.Section("Main") == nullptr) {
            report.Error(rel, spriteLine, "sprite file '" + sprite + "' has no [Main] section");
        } else {
            // Faults inside the sprite file are reported when that file is checked.
            Report quiet;
            cells = CheckSpriteSection(programDir, sprite, spriteFile, "Main", quiet);
        }
    }

    std::vector<std::string> items;
    Korvo::SplitString(Value(*main, "Frames").c_str(), ',', items);
    const int framesLine = file.KeyLine("Main", "Frames");
    for (std::size_t i = 0; i < items.size(); ++i) {
        int cell = 0;
        numbers::NumberScanner scanner(items[i]);
        // Only a piece with no number at all is refused here. What follows the number is not
        // looked at, unlike in ReadWholeTuples, where a piece must end after its numbers.
        if (scanner.ReadInt(cell) == numbers::NumberStatus::NoNumber) {
            report.Error(rel, framesLine, "frame " + std::to_string(i) + " '" + items[i] + "' is not a cell number");
            // Leaving at the first bad frame also skips the checks further down, among them those
            // on StartFrame and the shuffle's length.
            return;
        }
        // With 8 cells the frames may name 0 to 7. The frame numbers in the messages count from 0
        // as well.
        if (cells >= 0 && (cell < 0 || cell >= cells)) {
            report.Error(rel, framesLine, "frame " + std::to_string(i) + " names cell " + std::to_string(cell) +
                                              "; the sprite has " + std::to_string(cells) + " cells");
            return;
        }
    }
    const int frameCount = static_cast<int>(items.size());
    const int start = main->GetInt("StartFrame", 0);
    // Without frames there is no valid start, so the test is skipped; otherwise even the default 0
    // would be reported.
    if (frameCount > 0 && (start < 0 || start >= frameCount))
        report.Error(rel, file.KeyLine("Main", "StartFrame"),
                     "StartFrame " + std::to_string(start) + " is not one of the " + std::to_string(frameCount) + " frames");

    // The shuffle waits for its animations to end, and changes the faces at
    // the middle frame.
    if (Lower(rel) == kShuffleAnim) {
        // NeverEnding counts as 1 when the key is absent, so a shuffle file that writes neither
        // key loops and is reported. It takes an explicit NeverEnding=0 to pass.
        const bool loops = main->GetInt("NeverEnding", 1) == 1, holds = main->GetInt("StayOnLast", 0) == 1;
        if (loops || holds)
            report.Error(rel, file.KeyLine("Main", loops ? "NeverEnding" : "StayOnLast"),
                         "the shuffle animation must end (NeverEnding=0 and StayOnLast=0), or the shuffle never finishes");
        if (frameCount < 2)
            report.Error(rel, framesLine, "the shuffle animation needs at least 2 frames (the faces change at the middle one)");
    }

    // A flight draws its animation all the way (how it must end is checked with the other effects').
    if (Lower(rel) == kRemoverAnim) {
        // The other effect animations may have an empty Frames without a finding from this
        // function; the demand is made for the remover alone.
        if (frameCount < 1)
            report.Error(rel, framesLine, "the remover's animation needs at least 1 frame");
    }
}

// --- Stages and characters ------------------------------------------------------------------------------

// The section names of a catalog (exact bytes, as the game looks them up);
// false when it cannot be read.
bool SectionNamesOf(const std::string& programDir, const std::string& rel, std::set<std::string>& names)
{
    IniText file;
    if (!file.Load(programDir, rel))
        return false;
    // Names are added to whatever the set already holds, so callers pass an empty one.
    for (const std::string& name : file.SectionNames())
        names.insert(name);
    return true;
}

// A name a stage's key gives must be one of a catalog's sections (the
// clothes catalog's [Main] holds categories, not an item).
void CheckStageNames(const std::string& programDir, const std::string& rel, IniText& file, const std::string& key,
                     const std::string& catalog, const std::string& what, Report& report)
{
    IniSection* main = file.Section("Main");
    std::vector<std::string> wanted;
    if (main != nullptr)
        Korvo::SplitString(Value(*main, key).c_str(), ',', wanted);
    // A missing [Main] and a key that names nothing both end here without a finding. The return
    // also keeps the catalog from being read when there is nothing to look up.
    if (wanted.empty())
        return;
    std::set<std::string> names;
    if (!SectionNamesOf(programDir, catalog, names)) {
        // An unreadable catalog gives one finding for the key instead of one for each name. The
        // message forms a plural by adding "s" to what, so what has to be a noun that allows it,
        // such as "jewel kind".
        report.Error(rel, file.KeyLine("Main", key), key + " names " + what + "s but " + catalog + " cannot be read");
        return;
    }
    // Both sides compare as text, not as pointers, because catalog is a std::string. A name equal
    // to the category section is thus refused as a clothes item.
    if (catalog == kClothes)
        names.erase(ClothesCatalog::kCategorySection);
    for (const std::string& name : wanted)
        if (names.count(name) == 0)
            report.Error(rel, file.KeyLine("Main", key), key + " '" + name + "' is not a " + what + " of " + catalog);
}

// Every "Games" pair names a mini-game the game can make: the game drops
// any other pair when it reads the stage, so the slot would be lost.
void CheckStageGames(const std::string& rel, IniText& file, Report& report)
{
    IniSection* main = file.Section("Main");
    if (main == nullptr)
        return;
    std::vector<std::string> pieces;
    Korvo::SplitString(Value(*main, "Games").c_str(), ';', pieces);
    for (const std::string& piece : pieces) {
        numbers::NumberScanner scanner(piece);
        int pair[2] = {0, 0};
        if (!scanner.ReadIntTuple(pair, 2))
            continue;
        // Only the second number of the pair is the mini-game: "3,1" asks for mini-game 1. The
        // first number is not judged here.
        if (!Stage::IsMiniGameId(pair[1]))
            report.Error(rel, file.KeyLine("Main", "Games"),
                         "Games pair '" + Trim(piece) + "' names mini-game " + std::to_string(pair[1]) +
                             ", not one of 0 to " + std::to_string(Stage::kMiniGameIdCount - 1));
    }
}

void CheckStageFile(const std::string& programDir, const std::string& rel, Report& report)
{
    IniText file;
    if (!file.Load(programDir, rel)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    int levels = 0;
    for (const std::string& name : file.SectionNames()) {
        if (name.find("Level") == std::string::npos) // as the game picks them: case matters
            continue;
        ++levels;
        IniSection& level = *file.ini.GetSection(name);
        const std::string what = "level [" + name + "]";
        // Trimming makes a Layout of blanks count as none. Whether the named layout exists is not
        // tested in this function.
        if (Trim(Value(level, "Layout")).empty())
            report.Error(rel, file.SectionLine(name), what + " names no Layout");
        const int type = level.GetInt("Type", 0);
        // A level without Type counts as type 0 and one without Time as 20 minutes, so leaving out
        // either key gives no finding.
        if (type < 0 || type > 2)
            report.Error(rel, file.KeyLine(name, "Type"), what + " Type " + std::to_string(type) + " is not 0, 1 or 2");
        if (level.GetInt("Time", 20) < 1)
            report.Error(rel, file.KeyLine(name, "Time"), what + " Time is below one minute");
    }
    if (levels == 0)
        report.Error(rel, 1, "has no level (a section whose name contains \"Level\")");

    IniSection* main = file.Section("Main");
    // Without [Main] the name is empty and the character check is skipped. The whole value is
    // taken as one name and not split at commas, which is why this does not go through
    // CheckStageNames.
    const std::string pers = main != nullptr ? Value(*main, "Pers") : std::string();
    if (!pers.empty()) {
        std::set<std::string> names;
        // Two different faults are kept apart: an unreadable character file says nothing about
        // whether the name is right.
        if (!SectionNamesOf(programDir, kCharacters, names))
            report.Error(rel, file.KeyLine("Main", "Pers"), "Pers '" + pers + "' but " + kCharacters + " cannot be read");
        else if (names.count(pers) == 0)
            report.Error(rel, file.KeyLine("Main", "Pers"), "Pers '" + pers + "' is not a character of " + kCharacters);
    }
    // These calls look up [Main] again themselves and do nothing when it is missing, so no test is
    // needed around them.
    CheckStageNames(programDir, rel, file, "Back", kBackgrounds, "background", report);
    CheckStageNames(programDir, rel, file, "Jewels", kJewels, "jewel kind", report);
    CheckStageNames(programDir, rel, file, "Clothes", kClothes, "clothes item", report);
    CheckStageGames(rel, file, report);
}

void CheckStageList(const std::string& programDir, const std::string& list, Report& report)
{
    IniText file;
    if (!file.Load(programDir, list)) {
        report.Error(list, 0, "not found");
        return;
    }
    IniSection* stages = file.Section("Stages");
    if (stages == nullptr) {
        report.Error(list, 1, "has no stage in [Stages]");
        return;
    }
    for (auto it = stages->KeysBegin(); it != stages->KeysEnd(); ++it) {
        const std::string stage = it.GetValue();
        const int line = file.KeyLine("Stages", it.GetName());
        // The file is looked for before it is checked, so that a wrong path is reported at the
        // list's own line, where it has to be corrected. CheckStageFile reports against the stage
        // file instead.
        if (stage.empty() || Resolve(programDir, stage).empty())
            report.Error(list, line, "stage " + std::string(it.GetName()) + " file '" + stage + "' not found");
        else
            CheckStageFile(programDir, stage, report);
    }
}

} // namespace

void CheckTilesets(const std::string& programDir, Report& report)
{
    IniText list;
    if (!list.Load(programDir, kTilesetList)) {
        report.Error(kTilesetList, 0, "not found");
        return;
    }
    IniSection* tilesets = list.Section("Tilesets");
    if (tilesets == nullptr) {
        report.Error(kTilesetList, 1, "has no tileset in [Tilesets]");
        return;
    }
    // Tileset i is the key named i, for i below the number of keys.
    const int count = tilesets->GetKeyCount();
    if (count < kMinTilesets)
        report.Error(kTilesetList, list.SectionLine("Tilesets"),
                     "holds " + std::to_string(count) + " tileset(s); the level list offers a choice of at least " +
                         std::to_string(kMinTilesets));
    std::map<std::string, std::string> keyOfFile; // a file named twice would be the same tileset twice
    for (int i = 0; i < count; ++i) {
        const std::string key = std::to_string(i);
        if (!tilesets->HasKey(key)) {
            report.Error(kTilesetList, list.SectionLine("Tilesets"),
                         "key '" + key + "' is missing: the keys number the tilesets 0 to " + std::to_string(count - 1));
            continue;
        }
        const std::string rel = Value(*tilesets, key);
        // Paths are compared in lower case. When the file is already in the map, emplace changes
        // nothing and named points at the earlier entry, whose value is the key that the message
        // quotes.
        const auto [named, first] = keyOfFile.emplace(Korvo::StringToLower(rel), key);
        if (!first) {
            report.Error(kTilesetList, list.KeyLine("Tilesets", key),
                         "tileset " + key + " file '" + rel + "' is tileset " + named->second + " already");
            // The repeated file was handled under its first key, so checking it again would only
            // double its findings.
            continue;
        }
        if (rel.empty() || Resolve(programDir, rel).empty())
            report.Error(kTilesetList, list.KeyLine("Tilesets", key), "tileset " + key + " file '" + rel + "' not found");
        else
            CheckTileset(programDir, rel, report);
    }
}

// Whether each effect's animation is there and ends where its effect needs.
void CheckEffectAnimations(const std::string& programDir, Report& report)
{
    for (const EffectAnimation& anim : kEffectAnimations) {
        IniText file;
        if (Resolve(programDir, anim.file).empty() || !file.Load(programDir, anim.file)) {
            report.Error(anim.file, 0, "not found");
            continue;
        }
        IniSection* main = file.Section("Main");
        if (main == nullptr)
            continue; // told by CheckAnimation
        // These defaults must agree with those CheckAnimation uses for the shuffle: a file that
        // writes neither key loops.
        const bool loops = main->GetInt("NeverEnding", 1) == 1, holds = main->GetInt("StayOnLast", 0) == 1;
        // Either way of staying visible is enough. NeverEnding=0 with StayOnLast=1 passes, because
        // the last frame then remains.
        if (anim.end == AnimEnd::Loops && !loops && !holds)
            report.Error(anim.file, file.KeyLine("Main", "NeverEnding"),
                         std::string("the animation must loop (NeverEnding=1): ") + anim.why);
        if (anim.end == AnimEnd::Ends && (loops || holds))
            report.Error(anim.file, file.KeyLine("Main", loops ? "NeverEnding" : "StayOnLast"),
                         std::string("the animation must end (NeverEnding=0 and StayOnLast=0): ") + anim.why);
    }
}

void CheckSprites(const std::string& programDir, Report& report)
{
    // Only the presence of these files is tested here. Their contents are examined by the walk
    // below, together with the other sprites and animations.
    for (const char* rel : kBoardSpriteFiles)
        if (Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found");
    CheckEffectAnimations(programDir, report);
    // The walk starts at the program folder itself, so an animation or sprite that no other data
    // file names is checked too.
    for (const std::string& rel : FilesUnder(programDir, "")) {
        const std::string ext = Extension(rel);
        if (ext == ".anim")
            CheckAnimation(programDir, rel, report);
        else if (ext == ".spr")
            CheckSpriteFile(programDir, rel, report);
    }
}

void CheckMusicList(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kMusicList)) {
        report.Error(kMusicList, 0, "not found");
        return;
    }
    // The empty string for a good track is kept as well, so a track shared by several playlists is
    // searched for and decoded once.
    std::map<std::string, std::string> decoded; // track -> problem, each track decoded once
    int playlists = 0;
    for (const std::string& name : file.SectionNames()) {
        IniSection& section = *file.ini.GetSection(name);
        for (auto it = section.KeysBegin(); it != section.KeysEnd(); ++it) {
            const std::string key = it.GetName();
            // The count goes up before the playlist is found to be empty. A list holding a single
            // empty playlist therefore gets that one finding, not "has no playlist" as well.
            ++playlists;
            const int line = file.KeyLine(name, key);
            std::vector<std::string> tracks;
            Korvo::SplitString(it.GetValue(), ',', tracks);
            if (tracks.empty()) {
                report.Error(kMusicList, line, "playlist '" + key + "' is empty");
                continue;
            }
            for (const std::string& track : tracks) {
                auto found = decoded.find(track);
                if (found == decoded.end()) {
                    // A track plays as the wave "music/<name>" of the sounds
                    // folder, and may play again from its start.
                    const SoundFile sound = FindSound(programDir, "sounds/music/" + track, {".ogg", ".wav"});
                    // The loop check needs a sound that was found, so the missing file is dealt
                    // with first.
                    const std::string problem =
                        sound.path.empty() ? "not found (sounds/music/" + track + ".ogg or .wav)" : LoopJoinProblem(sound);
                    found = decoded.emplace(track, problem).first;
                }
                // This stands outside the lookup, so a faulty track is reported at the line of
                // each playlist that names it.
                if (!found->second.empty())
                    report.Error(kMusicList, line, "track '" + track + "' " + found->second);
            }
        }
    }
    if (playlists == 0)
        report.Error(kMusicList, 1, "has no playlist");
}

void CheckStageLists(const std::string& programDir, Report& report)
{
    // Both lists are required: a missing one is an error here, whereas CheckCampaign passes over
    // it. A stage named in both lists is checked for each of them.
    CheckStageList(programDir, "stages/stages.txt", report);
    CheckStageList(programDir, "stages/stagessimple.txt", report);
}

void CheckCharacters(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kCharacters)) {
        report.Error(kCharacters, 0, "not found");
        return;
    }
    for (const std::string& name : file.SectionNames()) {
        // The section's name doubles as the picture's name, and a picture is needed in both
        // folders. A character lacking both gets two findings, each naming its own path.
        for (const std::string& folder : {std::string("images/pers/"), std::string("images/map/")}) {
            const std::string problem = ImageProblem(programDir, folder + name);
            if (!problem.empty())
                report.Error(kCharacters, file.SectionLine(name), "character '" + name + "' picture '" + folder + name + "' " + problem);
        }
    }
}

void CheckBackgrounds(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kBackgrounds)) {
        report.Error(kBackgrounds, 0, "not found");
        return;
    }
    const std::vector<std::string> names = file.SectionNames();
    if (names.empty())
        report.Error(kBackgrounds, 1, "has no background");
    for (const std::string& name : names) {
        IniSection& section = *file.ini.GetSection(name);
        const std::string what = "background [" + name + "]";
        const std::string image = Value(section, "Image");
        int width = 0, height = 0;
        const std::string picture = BacksTable::kImageFolder + image;
        // The empty name must be tested first, since picture would then be just the folder. The
        // later branches are reached only after the earlier tests pass, so each background gets at
        // most one finding about its picture.
        if (image.empty()) {
            report.Error(kBackgrounds, file.SectionLine(name), what + " names no Image");
        } else if (const std::string problem = ImageProblem(programDir, picture); !problem.empty()) {
            report.Error(kBackgrounds, file.KeyLine(name, "Image"), what + " picture '" + picture + "' " + problem);
        } else if (ImageSize(programDir, picture, width, height) && (width != kScreenWidth || height != kScreenHeight)) {
            report.Error(kBackgrounds, file.KeyLine(name, "Image"),
                         what + " picture '" + picture + "' is " + std::to_string(width) + " x " + std::to_string(height) +
                             "; backgrounds fill the " + std::to_string(kScreenWidth) + " x " +
                             std::to_string(kScreenHeight) + " screen");
        }

        const int pointsLine = file.KeyLine(name, "Points");
        std::vector<std::string> pieces;
        Korvo::SplitString(Value(section, "Points").c_str(), ';', pieces);
        // The picture and the points are judged apart: a background with a bad picture still has
        // its points checked.
        if (pieces.empty())
            report.Error(kBackgrounds, pointsLine, what + " has no jewel Points: its levels place no jewels");
        for (const std::string& piece : pieces) {
            Korvo::Point point;
            if (!ReadBackPoint(piece, point, true)) {
                report.Error(kBackgrounds, pointsLine, what + " point '" + piece + "' is not x,y");
                break;
            }
            // Valid points run from 0,0 to 1023,767, because a point at 1024 or 768 is already one
            // past the screen. This differs from the sprite cells, whose far edge may equal the
            // picture's size.
            if (point.mX < 0 || point.mY < 0 || point.mX >= kScreenWidth || point.mY >= kScreenHeight) {
                report.Error(kBackgrounds, pointsLine,
                             what + " point " + std::to_string(point.mX) + "," + std::to_string(point.mY) +
                                 " lies outside the " + std::to_string(kScreenWidth) + " x " +
                                 std::to_string(kScreenHeight) + " screen");
                // As with an unreadable point above, the first fault ends the list, so a
                // background yields one finding about its points at a time.
                break;
            }
        }
    }
}

void CheckJewels(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kJewels)) {
        report.Error(kJewels, 0, "not found");
        return;
    }
    const std::vector<std::string> names = file.SectionNames();
    if (names.empty())
        report.Error(kJewels, 1, "has no jewel kind");
    for (const std::string& name : names) {
        const std::string image = Value(*file.ini.GetSection(name), "Image");
        const std::string problem = NamedPictureProblem(programDir, JewelCatalog::kImageFolder, image);
        // When no Image is named, the finding points at the section, since there may be no key
        // line to show.
        if (!problem.empty())
            report.Error(kJewels, image.empty() ? file.SectionLine(name) : file.KeyLine(name, "Image"),
                         "jewel kind [" + name + "] picture " + problem);
    }
}

void CheckClothes(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kClothes)) {
        report.Error(kClothes, 0, "not found");
        return;
    }
    const std::string categoriesName = ClothesCatalog::kCategorySection;
    IniSection* categories = file.Section(categoriesName);
    std::set<std::string> categoryNames;
    if (categories == nullptr) {
        report.Error(kClothes, 1, "has no [Main] with the categories: every item would fall into one");
    } else {
        // The category names are the values in [Main], not its keys, and an item's Category must
        // match one of them exactly, case included.
        for (auto it = categories->KeysBegin(); it != categories->KeysEnd(); ++it)
            categoryNames.insert(it.GetValue());
    }
    // The set holds the items without [Main] and serves three purposes: the base figure's test,
    // the loop over the items, and the lookup of the names in DeleteItems. Being sorted, it also
    // gives the findings in name order.
    std::set<std::string> items;
    for (const std::string& name : file.SectionNames())
        if (name != categoriesName)
            items.insert(name);
    if (items.count(ClothesDoll::kBaseFigure) == 0)
        report.Error(kClothes, 1, std::string("has no item [") + ClothesDoll::kBaseFigure + "], the doll's base figure");

    for (const std::string& name : items) {
        IniSection& section = *file.ini.GetSection(name);
        const std::string what = "clothes item [" + name + "]";
        const std::string category = Value(section, "Category");
        // Without a [Main] this test is switched off. The fault was reported once above and would
        // otherwise come up again for each item.
        if (categories != nullptr && categoryNames.count(category) == 0)
            report.Error(kClothes, file.KeyLine(name, "Category"),
                         what + " Category '" + category + "' is not one of [Main]'s: the game puts it in category 0");
        const std::string image = Value(section, "ImageRoom");
        const std::string problem = NamedPictureProblem(programDir, ClothesCatalog::kImageFolder, image);
        if (!problem.empty())
            report.Error(kClothes, file.KeyLine(name, "ImageRoom"), what + " picture " + problem);

        std::vector<std::vector<int>> places, rects;
        std::string bad;
        // An unreadable piece is reported before emptiness is considered. If the first piece is
        // bad, places is empty too, and the else keeps the item from also being told it has no
        // DrawInfo.
        if (!ReadWholeTuples(Value(section, "DrawInfo"), 6, places, bad))
            report.Error(kClothes, file.KeyLine(name, "DrawInfo"), what + " DrawInfo piece '" + bad + "' is not six numbers");
        else if (places.empty())
            report.Error(kClothes, file.KeyLine(name, "DrawInfo"), what + " has no DrawInfo: the doll never draws it");
        // EffectRects may be absent, so there is no test for an empty result. The rectangles are
        // read for their form alone; their sizes and positions are not judged.
        if (!ReadWholeTuples(Value(section, "EffectRects"), 4, rects, bad))
            report.Error(kClothes, file.KeyLine(name, "EffectRects"),
                         what + " EffectRects piece '" + bad + "' is not x,y,width,height");

        int cost = 20;
        // A missing Count is accepted, so the starting value of cost decides nothing. A written
        // one must be a whole number of at least 1: "0" and "ten" are both reported.
        if (section.HasKey("Count") && (!ReadInt(Value(section, "Count"), cost) || cost < 1))
            report.Error(kClothes, file.KeyLine(name, "Count"),
                         what + " Count '" + Value(section, "Count") + "' is not a number of jewels above 0");
        std::vector<std::string> deleted;
        Korvo::SplitString(Value(section, "DeleteItems").c_str(), ',', deleted);
        // Names are looked up among the items, so [Main] is refused here like a misspelt name.
        // Each wrong name gets its own finding.
        for (const std::string& other : deleted)
            if (items.count(other) == 0)
                report.Error(kClothes, file.KeyLine(name, "DeleteItems"),
                             what + " DeleteItems names '" + other + "', which is no item");
    }
}

} // namespace datalint
