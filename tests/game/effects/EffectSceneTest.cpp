// Effect scenes: which sections become emitters and lines and in what order,
// shared pictures, and when a scene is finished.
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct SceneFiles : ::testing::Test {
    // Writes the lines joined with CR LF and answers the file's full name.
    std::string Write(const std::string& name, std::initializer_list<const char*> lines)
    {
        std::string text;
        for (const char* line : lines) {
            text += line;
            text += "\r\n";
        }
        testsupport::WriteFile(dir / name, text);
        return dir / name;
    }
    // The lookup is global and outlives the fixture, so it is cleared after each test. Left in
    // place, it would make a later test resolve names through TestLookup and hand out gSparkle,
    // which points to a local picture of a test that has ended.
    void TearDown() override { effects::SetImageLookup(nullptr); }

    // GoogleTest builds a new fixture object for each test, so this member is built anew too, and
    // several tests can write a file with the same name, s.ini.
    testsupport::TempDir dir;
};

struct Progress : ParticleSystemListener {
    void OnParticleProgress(int index, float) override { indices.push_back(index); }
    std::vector<int> indices;
};

// Borrowed from the test that sets it. It has to be set before a scene is loaded, since TestLookup
// passes on whatever it holds at that moment.
Korvo::MemoryImage* gSparkle = nullptr;
int gLookups = 0;

// A resource table of one picture, IMAGE_SPARKLE; IMAGE_LATER is an id
// whose group is not loaded yet.
bool TestLookup(const std::string& name, Korvo::MemoryImage*& image)
{
    // Counted before the name is compared, so a name that is not found counts as well. A test sets
    // the count to 0 just before the load it measures.
    ++gLookups;
    if (name == "IMAGE_SPARKLE") {
        image = gSparkle;
        return true;
    }
    // True with a null picture means that the name is a resource without a picture so far; false
    // means that the name is no resource at all.
    if (name == "IMAGE_LATER") {
        image = nullptr;
        return true;
    }
    return false;
}

} // namespace

using EffectSceneFile = SceneFiles;

TEST_F(EffectSceneFile, ItemSectionsBecomeEmittersInNameOrder)
{
    // The sections stand out of name order and [Main] comes in the middle, so neither the order of
    // the emitters nor the reach of the [Main] values can come from the place in the file.
    const std::string file = Write("s.ini", {"[Item2]", "NUMBER=0,2", "[item1]", "NUMBER=0,1", "[Main]", "Time=0.5",
                                             "X=10", "Y=20", "[Item10]", "NUMBER=0,10", "[LineItem]", "NUMBER=0,3",
                                             "Type=3", "Points=1;1;0,0,10,0,"});
    EffectScene scene;
    scene.LoadFromFile(file);
    // "item1" does not hold "Item"; "LineItem" is an emitter and a line.
    ASSERT_EQ(scene.EmitterCount(), 3);
    EXPECT_EQ(scene.lines.size(), 1u);
    // Names sort as text: Item10 comes before Item2 because '1' is less than '2', and LineItem
    // comes last because 'L' follows 'I'. Each NUMBER repeats its section's own number or, for
    // LineItem, is 3, so the value shows which section an emitter came from.
    const float numbers[] = {10, 2, 3}; // Item10, Item2, LineItem
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.GetEmitter(i)->CurveOf(Emitter::kNumber).Evaluate(0), numbers[i]) << i;
        EXPECT_EQ(scene.GetEmitter(i)->duration, 0.5f);
        EXPECT_EQ(scene.GetEmitter(i)->x, 10.0f);
    }
    Progress progress;
    scene.SetListener(&progress);
    scene.StartAt(0, 0);
    scene.Update();
    // One Update tells the listener of each emitter once, by index. The scene is still running
    // after it, as 0.5 s of emission is far more than one step.
    EXPECT_EQ(progress.indices, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(scene.IsFinished());
}

TEST_F(EffectSceneFile, EmptyOrMissingSceneFinishesOnItsFirstUpdate)
{
    // Three ways to have no emitters: a file without lines, a file that does not exist, and a file
    // with [Main] only. In the last, the 3 s of Time do not keep the scene open, as there is no
    // emitter to run for them.
    for (const std::string& file : {Write("empty.ini", {}), dir / "none.ini", Write("main.ini", {"[Main]", "Time=3"})}) {
        EffectScene scene;
        scene.LoadFromFile(file);
        scene.StartAt(5, 5);
        // Starting does not look for emitters; the end is only noticed by the first Update.
        EXPECT_FALSE(scene.IsFinished());
        scene.Update();
        EXPECT_TRUE(scene.IsFinished()) << file;
    }
}

TEST_F(EffectSceneFile, EndsWhenEveryEmitterHasEnded)
{
    const std::string file = Write("s.ini", {"[Main]", "Time=0.05", "[ItemA]", "NUMBER=0,1", "EMISSION_RANGE=0,1",
                                             "LIFE=0,0.1", "[ItemB]", "NeverEnding=0"});
    EffectScene scene;
    scene.LoadFromFile(file);
    scene.StartAt(0, 0);
    int updates = 0;
    // The limit of 1000 ends the loop if the scene never does, and the check after it then fails
    // instead of the test hanging.
    while (!scene.IsFinished() && updates < 1000) {
        scene.Update();
        scene.UpdateF(1.0f);
        ++updates;
    }
    EXPECT_TRUE(scene.IsFinished());
    EXPECT_GT(updates, 10) << "the first emitter's particle lives 0.1 s past the 0.05 s of emission";
    // With steps of 0.01 s, emission takes about 5 updates and the particle's life 10 more, so
    // about 15 in all, well inside the two limits.
    EXPECT_LT(updates, 30);
}

TEST_F(EffectSceneFile, NamesResolveOncePerSceneAsResourcesOrFiles)
{
    // Declared before the scenes, so it is destroyed after them: they only borrow the picture.
    Korvo::MemoryImage sparkle(nullptr);
    sparkle.Create(24, 12);
    gSparkle = &sparkle;
    effects::SetImageLookup(&TestLookup);
    gLookups = 0;
    const std::string file =
        Write("s.ini", {"[Item1]", "Image=IMAGE_SPARKLE", "[Item2]", "Image=IMAGE_SPARKLE", "TextRect=2,2,8,8",
                        "[Item3]", "Image=IMAGE_LATER", "ShapeName=IMAGE_SPARKLE", "[Item4]"});
    EffectScene scene;
    scene.LoadFromFile(file);
    // Item3's ShapeName costs a lookup of its own although the same name was already resolved for
    // an image, because the two kinds are resolved separately.
    EXPECT_EQ(gLookups, 3) << "IMAGE_SPARKLE once for images, IMAGE_LATER, IMAGE_SPARKLE once for shapes";
    ASSERT_EQ(scene.EmitterCount(), 4);
    EXPECT_EQ(scene.GetEmitter(0)->image, &sparkle);
    EXPECT_EQ(scene.GetEmitter(1)->image, &sparkle);
    EXPECT_EQ(scene.GetEmitter(0)->textRect, Korvo::Rect(0, 0, 24, 12)) << "width 0 takes the picture's size";
    EXPECT_EQ(scene.GetEmitter(1)->textRect, Korvo::Rect(2, 2, 8, 8));
    EXPECT_EQ(scene.GetEmitter(2)->image, nullptr) << "a resource not loaded yet gives no picture";
    EXPECT_EQ(scene.GetEmitter(2)->shapeImage, &sparkle);
    EXPECT_EQ(scene.GetEmitter(3)->image, nullptr);
    EXPECT_FALSE(scene.images.at("IMAGE_SPARKLE").Owns()) << "resources are borrowed";

    // Without a lookup, a resource id is the game's slot of that id (empty
    // here), never read as a file.
    effects::SetImageLookup(nullptr);
    // A new scene is needed, as the first has already resolved its names and keeps the results.
    EffectScene plain;
    plain.LoadFromFile(file);
    EXPECT_EQ(plain.GetEmitter(0)->image, nullptr);
    // at() throws on an unknown key, so this also shows that a name without a picture still gets
    // its entry.
    EXPECT_FALSE(plain.images.at("IMAGE_SPARKLE").Owns());
}

TEST_F(EffectSceneFile, LinesCarryTheirEmitters)
{
    const std::string file =
        Write("s.ini", {"[Main]", "Time=1", "[Item1]", "LineIndex=0", "TrMoveItems=1", "TRAJECTORY_SPEED=0,1",
                        "NUMBER=0,1", "EMISSION_RANGE=0,1", "LIFE=0,5", "[Item2]", "LineIndex=1", "[Item3]",
                        "LineIndex=5", "[Line1]", "Type=2", "Points=1,400,300,200,150", "[Line2]", "Type=9",
                        "[Line3]", "Type=3", "Points=1;0;0,0,100,0,"});
    EffectScene scene;
    scene.LoadFromFile(file);
    ASSERT_EQ(scene.lines.size(), 2u) << "type 9 is skipped, so Line3 is line 1";
    // The scene owns the lines and an emitter holds a plain pointer to one. LineIndex counts the
    // lines that were kept, so index 1 is Line3, and index 5, past the end, gives null.
    EXPECT_EQ(scene.GetEmitter(0)->line, scene.lines[0].get());
    EXPECT_TRUE(scene.GetEmitter(0)->moveWithLine);
    EXPECT_EQ(scene.GetEmitter(1)->line, scene.lines[1].get());
    EXPECT_FALSE(scene.GetEmitter(1)->moveWithLine);
    EXPECT_EQ(scene.GetEmitter(2)->line, nullptr);

    scene.StartAt(0, 0);
    scene.Update();
    scene.UpdateF(1.0f);
    Emitter* e = scene.GetEmitter(0);
    // The rectangle is 200 x 150 around (400, 300), so its top left corner is (300, 225) and its
    // outline 2 x (200 + 150) = 700. One step covers 0.01 of that, 7 pixels to the right along the
    // top edge: (307, 225).
    EXPECT_EQ(e->x, 307.0f) << "t 0.01 of a 700-pixel rectangle";
    EXPECT_EQ(e->y, 225.0f);
    ASSERT_EQ(e->ParticleCount(), 1);
    EXPECT_EQ(e->particles[0].x, 307.0f) << "the particle was carried from (0, 0) with the emitter";
    EXPECT_EQ(e->particles[0].y, 225.0f);
    scene.ClearLines();
    // Clearing the lines has to reset the emitters' pointers too, or they would point to deleted
    // lines.
    EXPECT_EQ(scene.GetEmitter(0)->line, nullptr);
}

TEST_F(EffectSceneFile, SharedPictureFileIsLoadedOnceAndOwned)
{
    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
    // Set before Init, so that the relative names used below are found in the test's own
    // directory.
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    Korvo::ImageLib::Image picture;
    picture.mWidth = 4;
    picture.mHeight = 4;
    picture.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * 16));
    for (int i = 0; i < 16; ++i)
        picture.mBits[i] = 0xFFFFFFFFu;
    std::filesystem::create_directories(env.mDir / "particles");
    // The file is written with its .png ending but the scene names it without one, so loading has
    // to find the ending itself.
    ASSERT_TRUE(Korvo::ImageLib::WritePNGImage(env.mDir / "particles/spark.png", picture));
    testsupport::WriteFile(env.mDir / "particles/two.ini",
                           "[ItemA]\r\nImage=particles/spark\r\n[ItemB]\r\nImage=particles/spark\r\n");
    EffectScene scene;
    scene.LoadFromFile("particles/two.ini");
    ASSERT_EQ(scene.EmitterCount(), 2);
    ASSERT_NE(scene.GetEmitter(0)->image, nullptr);
    EXPECT_EQ(scene.GetEmitter(0)->image, scene.GetEmitter(1)->image);
    EXPECT_EQ(scene.images.size(), 1u);
    // A picture read from a file belongs to the scene's table, unlike a resource. Both emitters
    // point to this single entry, so the scene must outlive any use of their image.
    EXPECT_TRUE(scene.images.at("particles/spark").Owns());
    EXPECT_EQ(scene.images.at("particles/spark").Get(), scene.GetEmitter(0)->image);
}
