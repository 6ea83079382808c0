// datalint's checks of the board's catalogs: a clean set passes, and each
// spoiled copy of it (one fault) gives one finding at the right file and line.
#include "audio/SoundLoader.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/CatalogFixture.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/Datalint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace cataloglinttest {

namespace {

using Check = void (*)(const std::string&, datalint::Report&);

using linttest::Dump;

// A scratch set of the clean catalogs that one test may damage. Each object writes its own files,
// so the damage done for one case does not carry over to the next. The changing methods are const
// because they alter files on disk and not the object, which lets a case's spoil function take a
// const reference.
class Folder {
public:
    Folder() { catalogfixture::WriteCatalogs(mDir.Path()); }
    // The checks get this as the folder to read, and the findings are expected to name files
    // relative to it, such as "tilesets/a.set".
    const std::string& Path() const { return mDir.Path(); }

    // The text stands for the whole file, so a case using this has to spell out every line it
    // wants to keep: sprite_without_rects gives the first two lines of data/shadow.spr and leaves
    // out the third.
    void Write(const std::string& rel, const std::string& text) const { testsupport::WriteFile(mDir / rel, text); }
    // Removing a file that does not exist is no error for std::filesystem::remove, it just returns
    // false. A misspelt name therefore shows up later, as an expected finding that did not come.
    void Remove(const std::string& rel) const { std::filesystem::remove(mDir / rel); }
    // Replaces the first occurrence of `from`, which must be there.
    void Replace(const std::string& rel, const std::string& from, const std::string& to) const
    {
        std::string text = testsupport::ReadFile(mDir / rel);
        // Only the first match counts, so a pattern has to be long enough to pick the right place.
        // All 49 faces share the same sprite line, which is why the tileset cases put the face's
        // header in front of it: "[Face07]\r\nsprite=images/tile.png".
        const auto at = text.find(from);
        // A fatal assertion returns from this method only, not from the test that called it. The
        // file then stays as it was, the failure names the file and the pattern, and the test goes
        // on to run its check.
        ASSERT_NE(at, std::string::npos) << rel << ": " << from;
        text.replace(at, from.size(), to);
        Write(rel, text);
    }

private:
    // Held by value, so it is constructed before the constructor's body writes the catalogs into
    // it, and it lasts as long as the Folder.
    testsupport::TempDir mDir;
};

// The baseline for the spoilt cases below. They expect a single finding, which says something
// about the spoiled spot only if the untouched set gives none.
TEST(DatalintCatalogs, CleanCatalogsPass)
{
    Folder folder;
    datalint::Report report;
    // All eight checks fill the same report, so a finding from any one of them fails the test. The
    // list is kept by hand: a check that a new spoilt case uses has to be added here too, or its
    // clean result goes untested.
    for (Check check : {datalint::CheckTilesets, datalint::CheckSprites, datalint::CheckMusicList,
                        datalint::CheckStageLists, datalint::CheckCharacters, datalint::CheckBackgrounds,
                        datalint::CheckJewels, datalint::CheckClothes})
        check(folder.Path(), report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

// One row of the table below: how to damage the clean set, which check to run on it, and the
// finding that must come out. The rows are filled in by position, so the order of the fields
// matters. The plain pointers refer to string literals, which live as long as the program, so
// copying a row is harmless.
struct SpoiltCase {
    // Becomes the last part of the test's name. GoogleTest accepts letters, digits and underscores
    // there and needs the names within the suite to be unique.
    const char* name;
    // Runs on a freshly written folder before the check. It may make several changes as long as
    // together they leave one fault, as clothes_without_base_figure does.
    std::function<void(const Folder&)> spoil;
    // Only this check runs on the spoiled folder, so the single finding is a statement about this
    // check alone. What another check would say about the same damage is not looked at.
    Check check;
    // Where the finding is expected, which need not be the file that was damaged. A removed file
    // is often reported where it is named: without tilesets/a.set the finding is in
    // tilesets/tilesets.set, and without images/map/Ann.png it is in data/Pers.txt.
    const char* file;
    int line;
    const char* message; // a part of the message
};

// Adds nothing to the base class, which supplies GetParam(). The folder is made in the test body,
// so the spoiling and the check can be read there in order.
class SpoiltCatalogTest : public ::testing::TestWithParam<SpoiltCase> {};

TEST_P(SpoiltCatalogTest, ReportsOneFaultWithFileAndLine)
{
    const SpoiltCase& c = GetParam();
    Folder folder;
    // Has to come before the check, which reads the files from disk. If an assertion fails inside,
    // the failure is recorded and control still comes back here, so the comparison below may then
    // fail as well, as a consequence.
    c.spoil(folder);
    datalint::Report report;
    c.check(folder.Path(), report);
    EXPECT_TRUE(linttest::OneFinding(report, c.file, c.line, c.message));
}

// Each row becomes a test of its own, such as
// Catalogs/SpoiltCatalogTest.ReportsOneFaultWithFileAndLine/tileset_alone, named by the function
// at the end. Many expected messages carry numbers that follow from the fixture. With ColCount=5
// the fifth cell, number 4, starts at x = 4 * 16 = 64, just past the strip's last pixel. With
// Frames=0,1,2,4 the entry at index 3 asks for cell 4, while the cells are 0 to 3. A change to a
// picture size or a text in the fixture therefore needs the matching rows changed too.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, SpoiltCatalogTest,
    ::testing::Values(
        // Tilesets.
        SpoiltCase{"tileset_sprite_missing",
                   [](const Folder& f) { f.Replace("tilesets/a.set", "[Face07]\r\nsprite=images/tile.png", "[Face07]\r\nsprite=images/gone.png"); },
                   datalint::CheckTilesets, "tilesets/a.set", 20, "face 7 ([Face07]) sprite 'images/gone.png' not found"},
        SpoiltCase{"tileset_sprite_wrong_size",
                   [](const Folder& f) { f.Replace("tilesets/a.set", "[Face03]\r\nsprite=images/tile.png", "[Face03]\r\nsprite=images/strip.png"); },
                   datalint::CheckTilesets, "tilesets/a.set", 8, "is 64 x 16; tile pictures are 58 x 69"},
        SpoiltCase{"tileset_flower_ungrouped",
                   [](const Folder& f) { f.Write("tilesets/a.set", catalogfixture::TilesetText(49, 29, 0)); },
                   datalint::CheckTilesets, "tilesets/a.set", 87, "face 29 ([Face29]) has group 0; faces 28 to 31 (flowers) are group 1"},
        SpoiltCase{"tileset_unknown_group",
                   [](const Folder& f) { f.Write("tilesets/a.set", catalogfixture::TilesetText(49, 5, 3)); },
                   datalint::CheckTilesets, "tilesets/a.set", 15, "has group 3; plain faces are group 0"},
        SpoiltCase{"tileset_too_few_faces",
                   [](const Folder& f) { f.Write("tilesets/a.set", catalogfixture::TilesetText(48)); },
                   datalint::CheckTilesets, "tilesets/a.set", 1, "has 48 faces"},
        SpoiltCase{"tileset_list_gap",
                   [](const Folder& f) { f.Write("tilesets/tilesets.set", "[Tilesets]\r\n0=tilesets/a.set\r\n2=tilesets/a.set\r\n"); },
                   datalint::CheckTilesets, "tilesets/tilesets.set", 1, "key '1' is missing"},
        SpoiltCase{"tileset_alone",
                   [](const Folder& f) { f.Write("tilesets/tilesets.set", "[Tilesets]\r\n0=tilesets/a.set\r\n"); },
                   datalint::CheckTilesets, "tilesets/tilesets.set", 1, "holds 1 tileset(s); the level list offers a choice of at least 2"},
        SpoiltCase{"tileset_named_twice",
                   [](const Folder& f) { f.Write("tilesets/tilesets.set", "[Tilesets]\r\n0=tilesets/a.set\r\n1=Tilesets/A.set\r\n"); },
                   datalint::CheckTilesets, "tilesets/tilesets.set", 3, "tileset 1 file 'Tilesets/A.set' is tileset 0 already"},
        SpoiltCase{"tileset_file_missing",
                   [](const Folder& f) { f.Remove("tilesets/a.set"); },
                   datalint::CheckTilesets, "tilesets/tilesets.set", 2, "tileset 0 file 'tilesets/a.set' not found"},
        // Animations and sprites.
        SpoiltCase{"anim_frame_past_cells",
                   [](const Folder& f) { f.Replace("data/over.anim", "Frames=0,1,2,3", "Frames=0,1,2,4"); },
                   datalint::CheckSprites, "data/over.anim", 3, "frame 3 names cell 4; the sprite has 4 cells"},
        SpoiltCase{"anim_grid_outside_picture",
                   [](const Folder& f) { f.Replace("data/over.anim", "ColCount=4", "ColCount=5"); },
                   datalint::CheckSprites, "data/over.anim", 7, "cell 4 (64,0,16,16) lies outside the image 'images/strip.png'"},
        SpoiltCase{"anim_sprite_file_missing",
                   [](const Folder& f) { f.Replace("data/Shuffle.anim", "Sprite=data/shadow.spr", "Sprite=data/none.spr"); },
                   datalint::CheckSprites, "data/Shuffle.anim", 2, "neither a section of this file nor a sprite file"},
        SpoiltCase{"sprite_active_rect_past_cells",
                   [](const Folder& f) { f.Write("data/shadow.spr", "[Main]\r\nImageFile=images/strip.png\r\nRects=0,0,16,16;16,0,16,16\r\nActiveRect=2\r\n"); },
                   datalint::CheckSprites, "data/shadow.spr", 4, "ActiveRect 2 names no cell (it has 2)"},
        SpoiltCase{"sprite_without_rects",
                   [](const Folder& f) { f.Write("data/shadow.spr", "[Main]\r\nImageFile=images/strip.png\r\n"); },
                   datalint::CheckSprites, "data/shadow.spr", 1, "has no rectangle in Rects"},
        SpoiltCase{"shuffle_loops",
                   [](const Folder& f) { f.Replace("data/Shuffle.anim", "NeverEnding=0", "NeverEnding=1"); },
                   datalint::CheckSprites, "data/Shuffle.anim", 3, "the shuffle animation must end"},
        SpoiltCase{"shuffle_loops_by_default",
                   [](const Folder& f) { f.Replace("data/Shuffle.anim", "NeverEnding=0\r\n", ""); },
                   datalint::CheckSprites, "data/Shuffle.anim", 1, "the shuffle animation must end"},
        SpoiltCase{"hint_anim_ends",
                   [](const Folder& f) { f.Replace("data/hint.anim", "NeverEnding=1", "NeverEnding=0"); },
                   datalint::CheckSprites, "data/hint.anim", 3, "the animation must loop"},
        SpoiltCase{"coll_anim_missing",
                   [](const Folder& f) { f.Remove("data/coll.anim"); },
                   datalint::CheckSprites, "data/coll.anim", 0, "not found"},
        SpoiltCase{"effectmode_anim_missing",
                   [](const Folder& f) { f.Remove("data/effectmode.anim"); },
                   datalint::CheckSprites, "data/effectmode.anim", 0, "not found"},
        SpoiltCase{"shuffle_holds",
                   [](const Folder& f) { f.Replace("data/Shuffle.anim", "NeverEnding=0", "NeverEnding=0\r\nStayOnLast=1"); },
                   datalint::CheckSprites, "data/Shuffle.anim", 4, "the shuffle animation must end"},
        SpoiltCase{"shuffle_one_frame",
                   [](const Folder& f) { f.Replace("data/Shuffle.anim", "Frames=0,1", "Frames=1"); },
                   datalint::CheckSprites, "data/Shuffle.anim", 4, "at least 2 frames"},
        SpoiltCase{"remover_anim_ends",
                   [](const Folder& f) { f.Replace("data/remover.anim", "NeverEnding=1", "NeverEnding=0"); },
                   datalint::CheckSprites, "data/remover.anim", 3, "the animation must loop"},
        SpoiltCase{"remover_anim_without_frames",
                   [](const Folder& f) { f.Replace("data/remover.anim", "Frames=0,1\r\n", ""); },
                   datalint::CheckSprites, "data/remover.anim", 1, "needs at least 1 frame"},
        SpoiltCase{"remover_anim_missing",
                   [](const Folder& f) { f.Remove("data/remover.anim"); },
                   datalint::CheckSprites, "data/remover.anim", 0, "not found"},
        SpoiltCase{"hover_anim_missing",
                   [](const Folder& f) { f.Remove("data/over.anim"); },
                   datalint::CheckSprites, "data/over.anim", 0, "not found"},
        // Music.
        SpoiltCase{"music_empty_playlist",
                   [](const Folder& f) { f.Write("sounds/music/music.txt", "[Playlists]\r\n1=calm\r\n2= , \r\n"); },
                   datalint::CheckMusicList, "sounds/music/music.txt", 3, "playlist '2' is empty"},
        SpoiltCase{"music_track_missing",
                   [](const Folder& f) { f.Replace("sounds/music/music.txt", "1=calm", "1=calm,storm"); },
                   datalint::CheckMusicList, "sounds/music/music.txt", 2, "track 'storm' not found"},
        SpoiltCase{"music_track_jumps_where_it_loops",
                   // A quarter of a cycle too long: it ends at its peak and starts at 0.
                   [](const Folder& f) {
                       // Holds the samples as raw bytes, two for each, so the 250 samples below
                       // make 500 bytes.
                       std::vector<uint8_t> bytes;
                       // One cycle takes 200 samples, so 250 of them are one and a quarter cycles.
                       for (int i = 0; i < 250; ++i) {
                           // The first sample is 0 and the last, at i = 249, is 8000 * sin(2 pi *
                           // 1.245), which rounds to 7996: the jump in the expected message.
                           // Neighbouring samples differ by about 251 at most, so the join stands
                           // out clearly. Negative values wrap to their 16-bit two's complement
                           // form in the cast: -8000 becomes 57536.
                           const auto v = static_cast<uint16_t>(std::lround(8000 * std::sin(6.283185307 * i / 200)));
                           // Low byte first, the order of samples in a wave file: 7996 is 0x1F3C
                           // and goes in as 3C, then 1F.
                           bytes.push_back(static_cast<uint8_t>(v & 0xFF));
                           bytes.push_back(static_cast<uint8_t>(v >> 8));
                       }
                       // Overwrites the fixture's track under the same name, so the playlist needs
                       // no change and the finding is expected at the line that names the track. A
                       // failed assertion here leaves this function only, and the test then
                       // continues with its check.
                       ASSERT_TRUE(Korvo::WritePlainWavFile(f.Path() + "/sounds/music/calm.wav", Korvo::PcmFormat(),
                                                            bytes.data(), static_cast<uint32_t>(bytes.size())));
                   },
                   datalint::CheckMusicList, "sounds/music/music.txt", 2, "track 'calm' jumps by 7996 from its end to its start"},
        SpoiltCase{"music_no_playlist",
                   [](const Folder& f) { f.Write("sounds/music/music.txt", "; nothing yet\r\n"); },
                   datalint::CheckMusicList, "sounds/music/music.txt", 1, "has no playlist"},
        // Stages and characters.
        SpoiltCase{"stage_file_missing",
                   [](const Folder& f) { f.Replace("stages/stages.txt", "01=stages/s1.txt\r\n", "01=stages/s1.txt\r\n02=stages/s9.txt\r\n"); },
                   datalint::CheckStageLists, "stages/stages.txt", 3, "stage 02 file 'stages/s9.txt' not found"},
        SpoiltCase{"stage_list_missing",
                   [](const Folder& f) { f.Remove("stages/stagessimple.txt"); },
                   datalint::CheckStageLists, "stages/stagessimple.txt", 0, "not found"},
        SpoiltCase{"stage_without_levels",
                   // A lower-case "level" does not make a level.
                   [](const Folder& f) { f.Replace("stages/s1.txt", "[Level01]", "[level01]"); },
                   datalint::CheckStageLists, "stages/s1.txt", 1, "has no level"},
        SpoiltCase{"stage_unknown_character",
                   [](const Folder& f) { f.Replace("stages/s1.txt", "Pers=Ann", "Pers=Bob"); },
                   datalint::CheckStageLists, "stages/s1.txt", 3, "Pers 'Bob' is not a character of data/Pers.txt"},
        SpoiltCase{"stage_bad_game_type",
                   [](const Folder& f) { f.Replace("stages/s1.txt", "Type=0", "Type=3"); },
                   datalint::CheckStageLists, "stages/s1.txt", 9, "Type 3 is not 0, 1 or 2"},
        SpoiltCase{"stage_game_id_not_a_mini_game",
                   [](const Folder& f) { f.Replace("stages/s1.txt", "PersAppear=1", "PersAppear=1\r\nGames=1,3;2,16"); },
                   datalint::CheckStageLists, "stages/s1.txt", 5, "Games pair '2,16' names mini-game 16, not one of 0 to 15"},
        SpoiltCase{"character_map_picture_missing",
                   [](const Folder& f) { f.Remove("images/map/Ann.png"); },
                   datalint::CheckCharacters, "data/Pers.txt", 1, "picture 'images/map/Ann' not found"},
        SpoiltCase{"stage_unknown_background",
                   [](const Folder& f) { f.Replace("stages/s2.txt", "Back=p", "Back=q"); },
                   datalint::CheckStageLists, "stages/s2.txt", 3, "Back 'q' is not a background of data/backs.txt"},
        SpoiltCase{"stage_unknown_jewel_kind",
                   [](const Folder& f) { f.Replace("stages/s2.txt", "Jewels=gem,ring", "Jewels=gem,opal"); },
                   datalint::CheckStageLists, "stages/s2.txt", 4, "Jewels 'opal' is not a jewel kind of data/jewels.txt"},
        SpoiltCase{"stage_clothes_category_for_an_item",
                   [](const Folder& f) { f.Replace("stages/s2.txt", "Clothes=hat", "Clothes=hat,Main"); },
                   datalint::CheckStageLists, "stages/s2.txt", 5, "Clothes 'Main' is not a clothes item"},
        // Backgrounds, jewels, clothes.
        SpoiltCase{"back_picture_missing",
                   [](const Folder& f) { f.Replace("data/backs.txt", "Image=p", "Image=gone"); },
                   datalint::CheckBackgrounds, "data/backs.txt", 2, "picture 'images/backs/gone' not found"},
        SpoiltCase{"back_picture_not_screen_size",
                   [](const Folder& f) { f.Replace("data/backs.txt", "Image=p", "Image=small"); },
                   datalint::CheckBackgrounds, "data/backs.txt", 2, "is 8 x 8; backgrounds fill the 1024 x 768 screen"},
        SpoiltCase{"back_point_not_xy",
                   [](const Folder& f) { f.Replace("data/backs.txt", "30,40", "30 40"); },
                   datalint::CheckBackgrounds, "data/backs.txt", 3, "point '30 40' is not x,y"},
        SpoiltCase{"back_point_outside",
                   [](const Folder& f) { f.Replace("data/backs.txt", "30,40", "1024,40"); },
                   datalint::CheckBackgrounds, "data/backs.txt", 3, "point 1024,40 lies outside the 1024 x 768 screen"},
        SpoiltCase{"back_without_points",
                   [](const Folder& f) { f.Replace("data/backs.txt", "10,20;30,40", ""); },
                   datalint::CheckBackgrounds, "data/backs.txt", 3, "has no jewel Points"},
        SpoiltCase{"jewel_picture_missing",
                   [](const Folder& f) { f.Replace("data/jewels.txt", "Image=g", "Image=h"); },
                   datalint::CheckJewels, "data/jewels.txt", 2, "jewel kind [gem] picture 'images/jewels/h' not found"},
        SpoiltCase{"jewel_picture_unnamed",
                   [](const Folder& f) { f.Replace("data/jewels.txt", "Image=g\r\n", ""); },
                   datalint::CheckJewels, "data/jewels.txt", 1, "jewel kind [gem] picture is not named"},
        SpoiltCase{"clothes_without_base_figure",
                   [](const Folder& f) {
                       // The brackets make the pattern match the section header and not
                       // "ImageRoom=girl", which comes later and keeps pointing at a picture that
                       // exists.
                       f.Replace("data/clothes.txt", "[girl]", "[doll]");
                       // The reference has to follow the new name. Otherwise [hat] would still
                       // delete "girl", which is no item any more, and that would be a second
                       // fault of the kind clothes_deletes_no_item tests.
                       f.Replace("data/clothes.txt", "DeleteItems=girl", "DeleteItems=doll");
                   },
                   datalint::CheckClothes, "data/clothes.txt", 1, "has no item [girl]"},
        SpoiltCase{"clothes_unknown_category",
                   [](const Folder& f) { f.Replace("data/clothes.txt", "Category=head", "Category=hair"); },
                   datalint::CheckClothes, "data/clothes.txt", 9, "[hat] Category 'hair' is not one of [Main]'s"},
        SpoiltCase{"clothes_picture_missing",
                   [](const Folder& f) { f.Replace("data/clothes.txt", "ImageRoom=girl", "ImageRoom=gone"); },
                   datalint::CheckClothes, "data/clothes.txt", 6, "[girl] picture 'images/clothes/gone' not found"},
        SpoiltCase{"clothes_place_short",
                   [](const Folder& f) { f.Replace("data/clothes.txt", "DrawInfo=1,2,0,0,0,0", "DrawInfo=1,2,0,0,0"); },
                   datalint::CheckClothes, "data/clothes.txt", 11, "DrawInfo piece '1,2,0,0,0' is not six numbers"},
        SpoiltCase{"clothes_without_place",
                   [](const Folder& f) { f.Replace("data/clothes.txt", "DrawInfo=1,2,0,0,0,0\r\n", ""); },
                   datalint::CheckClothes, "data/clothes.txt", 8, "[hat] has no DrawInfo"},
        SpoiltCase{"clothes_deletes_no_item",
                   [](const Folder& f) { f.Replace("data/clothes.txt", "DeleteItems=girl", "DeleteItems=girl,cape"); },
                   datalint::CheckClothes, "data/clothes.txt", 12, "DeleteItems names 'cape', which is no item"},
        SpoiltCase{"clothes_free",
                   [](const Folder& f) { f.Replace("data/clothes.txt", "Count=5", "Count=0"); },
                   datalint::CheckClothes, "data/clothes.txt", 13, "Count '0' is not a number of jewels above 0"}),
    [](const ::testing::TestParamInfo<SpoiltCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace cataloglinttest
