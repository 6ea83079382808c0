// Tilesets: faces in section name order with their defaults, the list read
// by key number, which images a selection loads, and the plain face that
// answers for a record a tileset does not hold.
#include "game/catalogs/TilesetManager.h"

#include "core/IniFile.h"
#include "platform/files/FileReads.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tilesettest {
namespace {

using namespace KorvoTest;

// A tileset file of `count` faces "f00", "f01", … (name order = number
// order); face k shows "<prefix>k.png" and every third face has an effect.
std::string TilesetText(const std::string& prefix, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k) {
        // Two digits keep name order equal to number order up to 100 faces; "f100" would sort
        // before "f11".
        char name[16];
        std::snprintf(name, sizeof name, "f%02d", k);
        text += "[";
        text += name;
        text += "]\r\ngroup=";
        // Groups repeat 0, 1, 2, so a test can work out a face's group from its record: face 5 has
        // group 2, face 7 group 1.
        text += std::to_string(k % 3);
        text += "\r\nsprite=";
        text += prefix + std::to_string(k) + ".png";
        // Faces 0, 3, 6 and so on share one effect picture; the others have no effect key at all.
        if (k % 3 == 0) {
            text += "\r\neffect=";
            text += prefix + "fx.png";
        }
        text += "\r\n";
    }
    return text;
}

// Writes the tileset file and all the pictures it names. Face k is 4 + k wide, so a width tells
// which face's picture was loaded: 11 is face 7. The prefix may hold a subfolder, as in "tiles/a",
// and becomes part of the sprite names in the file.
void WriteTileset(const std::string& folder, const std::string& file, const std::string& prefix, int count)
{
    for (int k = 0; k < count; ++k)
        WritePicture(folder + "/" + prefix + std::to_string(k) + ".png", 4 + k, 3);
    WritePicture(folder + "/" + prefix + "fx.png", 2, 2);
    testsupport::WriteFile(folder + "/" + file, TilesetText(prefix, count));
}

// Because TilesetText makes the groups follow the records, this list shows both how many faces
// were read and that they are in order.
std::vector<int> GroupsOf(const Tileset& tileset)
{
    std::vector<int> groups;
    for (int k = 0; k < tileset.GetFaceCount(); ++k)
        groups.push_back(tileset.GetFace(k).mGroup);
    return groups;
}

TEST(TileFaces, FacesComeInSectionNameOrderWithTheirDefaults)
{
    IniFile_t file;
    // The sections are written b, A, c and must come out A, b, c, so the order ignores case. The
    // bare [A] therefore becomes face 0 and shows the defaults.
    const std::string text = "[b]\r\ngroup=2\r\nsprite=tiles/b\r\neffect=fx/b\r\nEffectType=4\r\n"
                             "[A]\r\n"
                             "[c]\r\ngroup=1\r\n";
    file.Parse(text.data(), text.size(), true);
    Tileset tileset;
    tileset.Read(file);
    ASSERT_EQ(tileset.GetFaceCount(), 3);
    const TileFace& plain = tileset.GetFace(0);
    EXPECT_EQ(plain.mGroup, 0);
    EXPECT_EQ(plain.mSprite, "");
    EXPECT_EQ(plain.mEffect, "");
    // -1 stands for no effect type given, which keeps it apart from a written 0.
    EXPECT_EQ(plain.mEffectType, -1);
    // Reading takes in only the text of the file; pictures are loaded later, when a tileset is
    // selected or all faces are kept.
    EXPECT_EQ(plain.mImage, nullptr);
    const TileFace& full = tileset.GetFace(1);
    EXPECT_EQ(full.mGroup, 2);
    EXPECT_EQ(full.mSprite, "tiles/b");
    EXPECT_EQ(full.mEffect, "fx/b");
    EXPECT_EQ(full.mEffectType, 4);
    EXPECT_EQ(tileset.GetFace(2).mGroup, 1);
}

TEST(TileFaces, RecordsATilesetDoesNotHoldArePlainFacesWithoutImages)
{
    IniFile_t file;
    const std::string text = TilesetText("t", 10);
    file.Parse(text.data(), text.size(), true);
    Tileset tileset;
    tileset.Read(file);
    // This manager has no application and no tilesets, yet a face can be asked of it: the plain
    // face answers.
    TilesetManager manager;
    // No tileset is current yet.
    EXPECT_EQ(manager.GetFace(0).mGroup, 0);
    // 10 is the first record past the ten faces. A reference is returned in each case, so callers
    // need no null check on the face, only on its images.
    for (int record : {-1, 10, 48, INT_MAX, INT_MIN}) {
        const TileFace& face = tileset.GetFace(record);
        EXPECT_EQ(face.mGroup, 0) << record;
        EXPECT_EQ(face.mImage, nullptr) << record;
        EXPECT_EQ(face.mEffectImage, nullptr) << record;
        EXPECT_EQ(face.mEffectType, -1) << record;
    }
    // A record the tileset does hold still gives its own face: 5 % 3 is 2, not the plain face's 0.
    EXPECT_EQ(tileset.GetFace(5).mGroup, 2);
    EXPECT_EQ(tileset.GetPreviewImage(3), nullptr);
}

TEST(TilesetList, TilesetIComesFromTheKeyNamedI)
{
    struct Case {
        const char* list;
        std::vector<std::string> files;
    };
    // The number of keys sets the length of the list, and place i is then looked up under the key
    // named i. In the second case two keys give places 0 and 1: key 1 is missing and leaves an
    // empty name, and key 2 is never reached. The same rule gives one empty name for "x=a".
    const Case cases[] = {
        {"[Tilesets]\r\n1=b\r\n0=a\r\n2=c\r\n", {"a", "b", "c"}},
        {"[tilesets]\r\n2=c\r\n0=a\r\n", {"a", ""}},
        {"[Tilesets]\r\nx=a\r\n", {""}},
        {"[Tilesets]\r\n", {}},
        {"[Other]\r\n0=a\r\n", {}},
    };
    for (const Case& c : cases) {
        IniFile_t list;
        list.Parse(c.list, std::string(c.list).size(), true);
        EXPECT_EQ(TilesetManager::ListFiles(list), c.files) << c.list;
    }
}

TEST(TilesetList, LoadReadsTheNamedFilesInNumberOrder)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "one.ts", TilesetText("one", 2));
    testsupport::WriteFile(dir / "three.ts", TilesetText("three", 3));
    // The keys are written 1, 0, 2, so the order of the result can only come from their numbers.
    std::string list = "[Tilesets]\r\n1=";
    list += dir / "three.ts";
    list += "\r\n0=";
    list += dir / "one.ts";
    list += "\r\n2=";
    list += dir / "gone.ts";
    list += "\r\n";
    testsupport::WriteFile(dir / "tilesets.set", list);
    TilesetManager manager;
    manager.Load(dir / "tilesets.set");
    ASSERT_EQ(manager.GetCount(), 3);
    // The two files differ in their face counts, 2 and 3, which tells them apart here.
    EXPECT_EQ(GroupsOf(*manager.GetTileset(0)), (std::vector<int>{0, 1}));
    EXPECT_EQ(GroupsOf(*manager.GetTileset(1)), (std::vector<int>{0, 1, 2}));
    // A tileset whose file is missing keeps its place with no faces, so the indices of the others
    // do not shift.
    EXPECT_EQ(manager.GetTileset(2)->GetFaceCount(), 0);
    EXPECT_EQ(manager.GetTileset(3), nullptr);
    EXPECT_EQ(manager.GetTileset(-1), nullptr);

    // A second list replaces the first; a missing one leaves none.
    manager.Load(dir / "gone.set");
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.GetCurrent(), nullptr);
}

// Starts an application over a folder with three tilesets of 22, 21 and 4 faces. Previews reach up
// to face 20, so the second has just enough faces for them and the third has none of the preview
// faces.
class TilesetSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = mEnv.mDir.Path();
        WriteTileset(folder, "a.ts", "tiles/a", 22);
        WriteTileset(folder, "b.ts", "tiles/b", 21);
        WriteTileset(folder, "c.ts", "tiles/c", 4); // too few faces for previews
        testsupport::WriteFile(folder + "/tilesets.set", "[Tilesets]\r\n0=a.ts\r\n1=b.ts\r\n2=c.ts\r\n");
        // The folder is set before Init and the list loaded after it, because the list, the
        // tilesets and their pictures are all named relative to that folder.
        mApp.mChangeDirTo = folder;
        mApp.Init();
        mManager.Load("tilesets.set"); // relative to the program folder
        // A fatal failure in SetUp keeps the test body from running, so the tests can use tilesets
        // 0 to 2 without checking for null.
        ASSERT_EQ(mManager.GetCount(), 3);
    }

    // Which faces of a tileset hold an image, and which an effect image.
    static std::vector<int> Loaded(const Tileset& tileset, bool effects)
    {
        std::vector<int> records;
        for (int k = 0; k < tileset.GetFaceCount(); ++k)
            if ((effects ? tileset.GetFace(k).mEffectImage : tileset.GetFace(k).mImage) != nullptr)
                records.push_back(k);
        return records;
    }

    // The records 0, step, 2 * step and so on below count. With step 3 these are the faces
    // TilesetText gives an effect: All(22, 3) ends at 21, All(21, 3) at 18.
    static std::vector<int> All(int count, int step = 1)
    {
        std::vector<int> records;
        for (int k = 0; k < count; k += step)
            records.push_back(k);
        return records;
    }

    AppEnvironment mEnv;
    TestKorvoApp mApp;
    // The manager holds a pointer to the application, so it is declared after it: members are
    // destroyed in reverse order, and the manager goes first.
    TilesetManager mManager{&mApp};
};

TEST_F(TilesetSelect, TheCurrentTilesetLoadsEveryImageTheOthersOnlyTheirPreviewFaces)
{
    const std::vector<int> previews = {5, 15, 20};
    struct Case {
        int index;
        int current;
        std::vector<int> imagesA, effectsA, imagesB, effectsB, imagesC;
    };
    // The rows run one after another on the same manager, so each also checks what the last
    // selection left behind. Going from 0 to 1, tileset a must give up all but its three preview
    // images and every effect image. The fourth row repeats the first to show that released images
    // load again.
    const Case cases[] = {
        {0, 0, All(22), All(22, 3), previews, {}, {}},
        {1, 1, previews, {}, All(21), All(21, 3), {}},
        {2, 2, previews, {}, previews, {}, All(4)},
        {0, 0, All(22), All(22, 3), previews, {}, {}},
        // An index outside the list leaves no tileset current.
        {3, -1, previews, {}, previews, {}, {}},
        {-1, -1, previews, {}, previews, {}, {}},
    };
    for (const Case& c : cases) {
        mManager.Select(c.index);
        EXPECT_EQ(mManager.GetCurrentIndex(), c.current) << c.index;
        // For the index -1 GetTileset gives null, so this line also checks that no tileset is
        // current.
        EXPECT_EQ(mManager.GetCurrent(), mManager.GetTileset(c.current)) << c.index;
        const Tileset& a = *mManager.GetTileset(0);
        const Tileset& b = *mManager.GetTileset(1);
        const Tileset& cc = *mManager.GetTileset(2);
        EXPECT_EQ(Loaded(a, false), c.imagesA) << c.index;
        EXPECT_EQ(Loaded(a, true), c.effectsA) << c.index;
        EXPECT_EQ(Loaded(b, false), c.imagesB) << c.index;
        EXPECT_EQ(Loaded(b, true), c.effectsB) << c.index;
        EXPECT_EQ(Loaded(cc, false), c.imagesC) << c.index;
        // Tileset c has effects on faces 0 and 3, and they must be loaded exactly while it is the
        // current one.
        EXPECT_TRUE(Loaded(cc, true).empty() == (c.current != 2)) << c.index;
        // The previews show faces 5, 15 and 20 in every tileset that has them.
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(a.GetPreviewImage(p), a.GetFace(previews[size_t(p)]).mImage);
            ASSERT_NE(a.GetPreviewImage(p), nullptr);
            // The width proves that the right picture was loaded: previews 0, 1 and 2 are 9, 19
            // and 24 wide.
            EXPECT_EQ(a.GetPreviewImage(p)->mWidth, 4 + previews[size_t(p)]);
            EXPECT_EQ(b.GetPreviewImage(p), b.GetFace(previews[size_t(p)]).mImage);
            // With only faces 0 to 3 this tileset has no previews, even while it is current and
            // all its images are loaded.
            EXPECT_EQ(cc.GetPreviewImage(p), nullptr);
        }
    }
}

TEST_F(TilesetSelect, AfterTheKeepSwitchingTilesetsOpensNoFile)
{
    mManager.Select(0);
    mManager.KeepAllFaces();
    ASSERT_TRUE(mManager.KeepsAllFaces());
    // A missing face file is not looked for at every switch either.
    testsupport::WriteFile(mEnv.mDir / "d.ts", "[f0]\r\nsprite=nothing\r\n");
    // A second manager holds a single tileset whose picture does not exist, so that a failed load
    // is covered by the count below as well.
    TilesetManager withMissing{&mApp};
    withMissing.mTilesets.push_back(withMissing.ReadTileset("d.ts"));
    // Called once the tileset is in the list, so that its failed lookup is over before the
    // counting starts.
    withMissing.KeepAllFaces();

    // Read only after both managers have kept their faces, since keeping them is what opens the
    // files.
    const uint64_t before = platform::FilesOpenedForReading();
    // Selects each tileset, returns to earlier ones and also selects none. The run ends on 1,
    // which the checks below rely on.
    for (int index : {1, 2, 0, 2, 1, -1, 1}) {
        mManager.Select(index);
        // Switches between its only tileset and none, so the face without a file is selected anew
        // at each 1.
        withMissing.Select(index == 1 ? 0 : -1);
    }
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();

    // Every face of every tileset holds its pictures, and the previews show them.
    EXPECT_EQ(mManager.GetCurrentIndex(), 1);
    EXPECT_EQ(Loaded(*mManager.GetTileset(0), false), All(22));
    // Unlike after a plain selection, a tileset that is not current also holds its effect images
    // and every face.
    EXPECT_EQ(Loaded(*mManager.GetTileset(0), true), All(22, 3));
    EXPECT_EQ(Loaded(*mManager.GetTileset(1), false), All(21));
    EXPECT_EQ(Loaded(*mManager.GetTileset(1), true), All(21, 3));
    EXPECT_EQ(Loaded(*mManager.GetTileset(2), false), All(4));
    ASSERT_NE(mManager.GetFace(7).mImage, nullptr);
    EXPECT_EQ(mManager.GetFace(7).mImage->mWidth, 11);
    EXPECT_EQ(mManager.GetTileset(0)->GetPreviewImage(2), mManager.GetTileset(0)->GetFace(20).mImage);
    // The last step selected tileset 0 here, so this is the face with the missing file and not the
    // plain face of an empty selection.
    EXPECT_EQ(withMissing.GetFace(0).mImage, nullptr);

    // A list loaded again holds new tilesets: their faces load as before.
    mManager.Load("tilesets.set");
    // Loading a list ends the keep, and the selection after it is back to full images for the
    // current tileset and previews for the others.
    EXPECT_FALSE(mManager.KeepsAllFaces());
    mManager.Select(1);
    EXPECT_EQ(Loaded(*mManager.GetTileset(1), false), All(21));
    EXPECT_EQ(Loaded(*mManager.GetTileset(0), false), (std::vector<int>{5, 15, 20}));
}

TEST_F(TilesetSelect, FaceRecordsComeFromTheCurrentTileset)
{
    mManager.Select(1);
    // The addresses are compared: the manager hands out the tileset's own face, not a copy.
    EXPECT_EQ(&mManager.GetFace(7), &mManager.GetTileset(1)->GetFace(7));
    EXPECT_EQ(mManager.GetFace(7).mGroup, 1);
    ASSERT_NE(mManager.GetFace(7).mImage, nullptr);
    EXPECT_EQ(mManager.GetFace(7).mImage->mWidth, 11);
    // Past the last face of the current tileset: plain, no image.
    EXPECT_EQ(mManager.GetFace(21).mGroup, 0);
    EXPECT_EQ(mManager.GetFace(48).mImage, nullptr);
    // There is no tileset 5, so none is current, and record 7 drops from group 1 to the plain
    // face's 0.
    mManager.Select(5);
    EXPECT_EQ(mManager.GetFace(7).mImage, nullptr);
    EXPECT_EQ(mManager.GetFace(7).mGroup, 0);

    // The previews refer to the faces' images: released with them, never
    // owned.
    Tileset& a = *mManager.GetTileset(0);
    // Tileset a is not current, but its preview faces stay loaded. Preview 1 is face 15.
    ASSERT_NE(a.mPreviews[1].GetImage(), nullptr);
    EXPECT_EQ(a.mPreviews[1].GetImage(), a.GetFace(15).mImage);
    // The face keeps the ownership; a second owner would free the same picture twice.
    EXPECT_FALSE(a.mPreviews[1].image.Owns());
    // Releasing the faces' images must clear the previews too, or they would point at freed
    // pictures.
    a.ReleaseImages();
    for (const Picture& preview : a.mPreviews)
        EXPECT_EQ(preview.GetImage(), nullptr);
}

TEST_F(TilesetSelect, FacesWhoseFilesAreMissingHaveNoImage)
{
    // Face 0 names files that do not exist, face 1 names none; both must end up without images.
    testsupport::WriteFile(mEnv.mDir / "d.ts", "[f0]\r\nsprite=nothing\r\neffect=nothing\r\n[f1]\r\n");
    // Added behind the three tilesets of the fixture, so its index is 3.
    mManager.mTilesets.push_back(mManager.ReadTileset("d.ts"));
    mManager.Select(3);
    // Missing pictures do not stop the selection; the tileset becomes current all the same.
    EXPECT_EQ(mManager.GetCurrentIndex(), 3);
    EXPECT_EQ(mManager.GetFace(0).mImage, nullptr);
    EXPECT_EQ(mManager.GetFace(0).mEffectImage, nullptr);
    EXPECT_EQ(mManager.GetFace(1).mImage, nullptr);
}

} // namespace
} // namespace tilesettest
