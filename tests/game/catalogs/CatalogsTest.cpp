// The music playlists and the characters.
#include "game/catalogs/MusicList.h"
#include "game/catalogs/PersCatalog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace catalogtest {
namespace {

// Names sort without regard to case but as text: "empty" comes before "K10", and "K10" before
// "k2". An empty value still gives a playlist, an empty one, while blanks around tracks and empty
// pieces between commas are dropped.
TEST(MusicPlaylists, OnePlaylistPerKeyInSectionThenKeyNameOrder)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "music.txt", "[b]\r\nz=last\r\n"
                                              "[A]\r\nk2=x , y,,z\r\nK10=one\r\nempty=\r\n");
    LoadMusicPlaylists(dir / "music.txt");
    EXPECT_EQ(gMusicPlaylists, (std::vector<MusicPlaylist>{{}, {"one"}, {"x", "y", "z"}, {"last"}}));

    // A missing list leaves none, whatever was there.
    LoadMusicPlaylists(dir / "gone.txt");
    EXPECT_TRUE(gMusicPlaylists.empty());
}

// [Fox] comes first though the file has it second. Its picture paths are built from the section
// name, and coordinates the file leaves out are 0.
TEST(Characters, OneRecordPerSectionInNameOrder)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Pers.txt", "[owl]\r\nX=10\r\nY=-4\r\nMapX=300\r\nMapY=200\r\n"
                                             "[Fox]\r\n");
    PersCatalog catalog;
    catalog.Load(dir / "Pers.txt");
    ASSERT_EQ(catalog.mRecords.size(), 2u);
    const PersRecord& fox = catalog.mRecords[0];
    EXPECT_EQ(fox.mName, "Fox");
    EXPECT_EQ(fox.mPortrait, "images/pers/Fox");
    EXPECT_EQ(fox.mMapImage, "images/map/Fox");
    EXPECT_EQ(fox.mX, 0);
    EXPECT_EQ(fox.mY, 0);
    EXPECT_EQ(fox.mMapX, 0);
    EXPECT_EQ(fox.mMapY, 0);
    const PersRecord* owl = catalog.FindByName("owl");
    ASSERT_NE(owl, nullptr);
    // The lookup returns a pointer into mRecords itself, so it must not be used after the next
    // Load.
    EXPECT_EQ(owl, &catalog.mRecords[1]);
    EXPECT_EQ(owl->mX, 10);
    EXPECT_EQ(owl->mY, -4);
    EXPECT_EQ(owl->mMapX, 300);
    EXPECT_EQ(owl->mMapY, 200);
    // Names are compared byte for byte.
    EXPECT_EQ(catalog.FindByName("Owl"), nullptr);
    EXPECT_EQ(catalog.FindByName(""), nullptr);

    // A failed load must also clear the records of the load before it.
    catalog.Load(dir / "gone.txt");
    EXPECT_TRUE(catalog.mRecords.empty());
}

} // namespace
} // namespace catalogtest
