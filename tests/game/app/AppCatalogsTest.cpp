// The catalogs in the game's start-up: stage lists, settings and characters
// before the logos, in that order, tilesets and music after them, the mode's
// stage list, and everything emptied at the end.
#include "game/catalogs/MusicList.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "tests/support/GameAppTestSupport.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace gametest {
namespace {

// A program folder with two stage lists, characters, two tilesets and the
// music list, all named by the paths the game reads.
void WriteCatalogs(const std::string& folder)
{
    using testsupport::WriteFile;
    // The first list names two stages and the second only stages/two.txt. With two levels in
    // one.txt and one in two.txt, the adventure list must count 2 stages and 3 levels, and the
    // simple list 1 stage.
    WriteFile(folder + "/stages/stages.txt", "[Stages]\r\n1=stages/one.txt\r\n2=stages/two.txt\r\n");
    WriteFile(folder + "/stages/stagessimple.txt", "[Stages]\r\n1=stages/two.txt\r\n");
    WriteFile(folder + "/stages/one.txt", "[Main]\r\nName=one\r\n[Level1]\r\n[Level2]\r\n");
    WriteFile(folder + "/stages/two.txt", "[Main]\r\nName=two\r\n[Level1]\r\n");
    WriteFile(folder + "/data/Pers.txt", "[Owl]\r\nX=5\r\n");
    // Key 1 stands before key 0 on purpose: the test expects a.ts, the tileset with two faces, at
    // index 0, so the order has to come from the keys and not from the lines.
    WriteFile(folder + "/tilesets/tilesets.set", "[Tilesets]\r\n1=tilesets/b.ts\r\n0=tilesets/a.ts\r\n");
    WriteFile(folder + "/tilesets/a.ts", "[f0]\r\nsprite=tilesets/face\r\n[f1]\r\ngroup=1\r\nsprite=tilesets/face\r\n");
    WriteFile(folder + "/tilesets/b.ts", "[f0]\r\nsprite=tilesets/face\r\n");
    WritePicture(folder + "/tilesets/face.png", 6, 6);
    WriteFile(folder + "/sounds/music/music.txt", "[Music]\r\n1=a,b\r\n2=c\r\n");
}

TEST(CatalogsAtStartUp, StagesAndCharactersComeBeforeTheLogosTilesetsAndMusicAfter)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WriteCatalogs(env.mDir.Path());
    {
        // The inner block ends the application's life before the last checks, while the
        // environment and its folder outlive it.
        TestGameApp app(env.mDir.Path());
        // The manager has to exist, still empty, as soon as the application is constructed, before
        // Init. The assertion stops the test here because the next line dereferences the pointer.
        ASSERT_NE(gTilesetManager, nullptr);
        EXPECT_EQ(gTilesetManager->GetCount(), 0);

        app.Init();
        ASSERT_NE(gStagesAdventure, nullptr);
        ASSERT_NE(gStagesSimple, nullptr);
        EXPECT_EQ(gStagesAdventure->GetStageCount(), 2);
        EXPECT_EQ(gStagesAdventure->GetTotalLevelCount(), 3);
        EXPECT_EQ(gStagesSimple->GetStageCount(), 1);
        EXPECT_EQ(gStagesSimple->GetStage(0)->mName, "two");
        ASSERT_NE(gPersCatalog.FindByName("Owl"), nullptr);
        EXPECT_EQ(gPersCatalog.FindByName("Owl")->mX, 5);
        // Tilesets and music wait for the logos.
        EXPECT_EQ(gTilesetManager->GetCount(), 0);
        EXPECT_TRUE(gMusicPlaylists.empty());

        // The mode picks the stage list.
        app.SetGameMode(GameMode::Adventure);
        EXPECT_EQ(app.CurrentStageList(), gStagesAdventure);
        app.SetGameMode(GameMode::Simple);
        EXPECT_EQ(app.CurrentStageList(), gStagesSimple);

        // The checks on tilesets and music below hold only once the loading thread is done, so the
        // wait must stay between this frame update and them.
        app.UpdateFrames();
        app.WaitForLoadingThread();
        const std::vector<std::string> record = app.GetStartupRecord();
        EXPECT_NE(std::find(record.begin(), record.end(), "music lists"), record.end());
        ASSERT_EQ(gTilesetManager->GetCount(), 2);
        // Without players the first tileset is current, with every image.
        EXPECT_EQ(gTilesetManager->GetCurrentIndex(), 0);
        EXPECT_EQ(gTilesetManager->GetTileset(0)->GetFaceCount(), 2);
        // GetFace takes no tileset index and answers from the current one: face 1 with group 1
        // exists only in a.ts, since b.ts has a single face.
        EXPECT_EQ(gTilesetManager->GetFace(1).mGroup, 1);
        EXPECT_NE(gTilesetManager->GetFace(0).mImage, nullptr);
        EXPECT_NE(gTilesetManager->GetFace(1).mImage, nullptr);
        // Each line of the music list becomes one playlist, split at the commas: "1=a,b" gives
        // {"a", "b"} and "2=c" gives {"c"}.
        EXPECT_EQ(gMusicPlaylists, (std::vector<MusicPlaylist>{{"a", "b"}, {"c"}}));
        app.DoUpdateFrames();
        app.Shutdown();
    }
    // The application takes its catalogs with it.
    EXPECT_EQ(gTilesetManager, nullptr);
    EXPECT_EQ(gStagesAdventure, nullptr);
    EXPECT_EQ(gStagesSimple, nullptr);
    EXPECT_TRUE(gPersCatalog.mRecords.empty());
    EXPECT_TRUE(gMusicPlaylists.empty());
}

// The files opened in the watched folders, in the order the kernel saw them
// opened: what the start-up really reads, whatever it says it does.
class OpenedFiles {
public:
    // folders: relative to root; names come back as "folder/file".
    OpenedFiles(const std::string& root, const std::vector<std::string>& folders)
        : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const std::string& folder : folders) {
            // A failed inotify_init1 leaves mFd negative and no folder is watched. Failures are
            // not reported here; they show up as a missing entry in mFolders, which Watching
            // detects.
            const int watch = mFd < 0 ? -1 : inotify_add_watch(mFd, (root + "/" + folder).c_str(), IN_OPEN);
            if (watch >= 0)
                mFolders[watch] = folder;
        }
    }
    ~OpenedFiles()
    {
        if (mFd >= 0)
            close(mFd);
    }
    // The object owns the descriptor, and a copy would close it a second time.
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // Call this before trusting Take, since an unwatched folder looks the same as one in which
    // nothing was opened. Pass the number of distinct folders: inotify gives the same descriptor
    // for a folder added twice.
    bool Watching(size_t folders) const { return mFolders.size() == folders; }

    // Everything opened since the last call, each name once, first opening first.
    std::vector<std::string> Take()
    {
        std::vector<std::string> names;
        // The buffer is aligned for inotify_event because the events are read in place through a
        // cast pointer.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // The descriptor is non-blocking, so an empty queue makes read fail at once and ends
            // the loop instead of hanging the test.
            const ssize_t got = read(mFd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events vary in size: a fixed header, then len bytes of name. The step forward
                // comes before the continue below, otherwise a skipped event would be examined
                // forever.
                at += ssize_t(sizeof(inotify_event) + event->len);
                // An event without a name concerns the watched folder itself, and IN_ISDIR marks a
                // subfolder. Neither is a file that was read.
                if (event->len == 0 || (event->mask & IN_ISDIR) != 0)
                    continue;
                // The name is padded with null bytes up to len; appending it as a C string stops
                // at the first one.
                const std::string name = mFolders[event->wd] + "/" + event->name;
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
        return names;
    }

private:
    int mFd;
    // Maps each watch descriptor to its folder as passed in, because an event carries only the
    // descriptor and the bare file name.
    std::map<int, std::string> mFolders;
};

TEST(CatalogsAtStartUp, TheSettingsAreReadAfterTheStageListsAndBeforeTheCharacters)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WriteCatalogs(env.mDir.Path());
    // WriteCatalogs writes no settings file, and only a file that exists can be opened and so
    // produce an event.
    testsupport::WriteFile(env.mDir / "data/settings.txt", "[Bonuses]\r\nTimeBonus=5\r\n");
    TestGameApp app(env.mDir.Path());
    // Watching starts after the files are written and the application is constructed, so the
    // record holds only what is opened from here on.
    OpenedFiles opened(env.mDir.Path(), {"stages", "data"});
    ASSERT_TRUE(opened.Watching(2));

    app.Init();
    std::vector<std::string> reads = opened.Take();
    const std::vector<std::string> watched = {"stages/stages.txt", "stages/stagessimple.txt", "data/settings.txt",
                                              "data/Pers.txt"};
    // Other files in the two folders, such as stages/one.txt, are dropped. remove_if keeps the
    // rest in their order, so the comparison below checks both that all four files were opened and
    // which came first.
    reads.erase(std::remove_if(reads.begin(), reads.end(),
                               [&watched](const std::string& name) {
                                   return std::find(watched.begin(), watched.end(), name) == watched.end();
                               }),
                reads.end());
    EXPECT_EQ(reads, watched);
}

TEST(CatalogsAtStartUp, MissingCatalogFilesLeaveEmptyCatalogsAndTheStartUpGoesOn)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    // WriteCatalogs is left out here, so none of its lists is in the program folder.
    TestGameApp app(env.mDir.Path());
    app.Init();
    ASSERT_NE(gStagesAdventure, nullptr);
    EXPECT_EQ(gStagesAdventure->GetStageCount(), 0);
    EXPECT_EQ(gStagesSimple->GetStageCount(), 0);
    // With no levels, even global index 0 is out of range and must give null.
    EXPECT_EQ(app.CurrentStageList()->GetLevelByGlobalIndex(0), nullptr);
    EXPECT_TRUE(gPersCatalog.mRecords.empty());
    app.UpdateFrames();
    app.WaitForLoadingThread();
    EXPECT_EQ(gTilesetManager->GetCount(), 0);
    // With no tileset loaded the current index is -1, and asking for a face still has to work,
    // giving one without an image.
    EXPECT_EQ(gTilesetManager->GetCurrentIndex(), -1);
    EXPECT_EQ(gTilesetManager->GetFace(0).mImage, nullptr);
    EXPECT_TRUE(gMusicPlaylists.empty());
    const std::vector<std::string> record = app.GetStartupRecord();
    // Finding this entry shows that the start-up got as far as the loading thread despite the
    // empty catalogs.
    EXPECT_NE(std::find(record.begin(), record.end(), "loading thread"), record.end());
}

} // namespace
} // namespace gametest
