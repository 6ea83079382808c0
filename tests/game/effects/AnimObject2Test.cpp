// Frame animations: timelines, tracks, colours, sprites from the file's own
// section, drawing, copies, and files that break the usual rules.
#include "core/CRandom.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include "SpriteEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

using Korvo::Color;
using Korvo::Rect;
using Calls = std::vector<std::string>;

namespace {

// Shared ground for the animation tests. LoadMain turns a list of keys into a real file and reads
// it back through LoadFromFile, so parsing and playback are tested together. Tests that need a
// second section in the file write it themselves and call LoadFromFile directly.
class AnimTest : public spritetest::SpriteFixture {
protected:
    // Loads the lines (the section "Main" is opened for them) and restarts.
    void LoadMain(AnimObject2& anim, std::initializer_list<const char*> lines, bool restart = true)
    {
        // The header goes in first so that the caller's lines fall under Main. The vector holds
        // bare pointers, so a caller that passes c_str() must keep its string alive during the
        // call.
        std::vector<const char*> all{"[Main]"};
        all.insert(all.end(), lines.begin(), lines.end());
        std::string text;
        for (const char* line : all) {
            text += line;
            text += "\r\n";
        }
        // The counter gives each load within a test its own path. That matters because a sprite
        // section is cached under the path of its file.
        const std::string path = mDir / ("anim" + std::to_string(mCount++) + ".anim");
        testsupport::WriteFile(path, text);
        anim.LoadFromFile(path);
        // Loading alone leaves the animation idle. Pass restart = false to look at that state;
        // otherwise the first Update already counts as tick 1.
        if (restart)
            anim.Restart();
    }

    int mCount = 0;
};

// A sheet of four 8 x 8 cells side by side, each filled with its own colour.
constexpr uint32_t kCellColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

// The blitter may round a channel down by one; colours here are far apart.
bool Near(uint32_t p, uint32_t c)
{
    // Compares the four 8-bit channels one by one, alpha included. 0xFE against 0xFF passes, while
    // red against yellow fails because green differs by 255.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((p >> shift) & 0xFF);
        const int b = int((c >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2)
            return false;
    }
    return true;
}

// Builds the 32 x 8 sheet in which column x belongs to cell x / 8: x = 17 gives cell 2, which is
// blue. A wrong source rectangle therefore shows up as a wrong colour.
void FillSheet(Korvo::MemoryImage& sheet)
{
    std::vector<uint32_t> bits(32 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            bits[size_t(y * 32 + x)] = kCellColours[x / 8];
    sheet.SetBits(bits.data(), 32, 8, true);
}

} // namespace

TEST_F(AnimTest, ConstructionStateNeitherUpdatesNorDraws)
{
    AnimObject2 anim;
    EXPECT_TRUE(anim.IsFinished());
    EXPECT_TRUE(anim.IsIdle());
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_TRUE(anim.loop);
    EXPECT_TRUE(anim.centred);
    // Colour (0, 0, 0, 0) stands for "no tint": drawing colourises the sprite for other values.
    EXPECT_EQ(anim.color, Color(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(anim.scale, 1.0f);
    SpriteDescr descr;
    anim.SetSprite(&descr);
    // The frames are filled in by hand so that the unmoved tick below is due to the state before
    // Restart and not to an empty frame list.
    anim.frames = {0};
    anim.frameCount = 1;
    anim.Update();
    EXPECT_EQ(anim.frameTick, 0);
    gfxtest::RecordingImage dest(10, 10);
    Korvo::Graphics g(&dest);
    anim.Draw(&g);
    EXPECT_TRUE(dest.Take().empty());
}

TEST_F(AnimTest, Timelines)
{
    // One expected state. The update counts are totals since Restart, so within a case they must
    // be in rising order; 0 looks at the state right after Restart.
    struct Check {
        int update; // total updates after Restart
        int frameIndex;
        bool finished;
        bool holding;
    };
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<Check> checks;
    };
    // With a delay of 5 the frame changes on updates 5 and 10, and update 15 ends the run: it
    // finishes, holds or wraps to 0, depending on the keys. With delays 3 and 7 a round takes 10
    // updates, so frame 1 starts on 3 and 13 and frame 0 on 10 and 20. The frame index is a
    // position in the list, not the cell number stored there.
    const Case cases[] = {
        {"three frames of 5 ticks, no loop",
         {"Frames=0,1,2", "FrameDelay=5", "NeverEnding=0"},
         {{4, 0, false, false}, {5, 1, false, false}, {10, 2, false, false}, {14, 2, false, false},
          {15, 2, true, false}, {30, 2, true, false}}},
        {"stay on last takes precedence over the loop",
         {"Frames=0,1,2", "FrameDelay=5", "NeverEnding=1", "StayOnLast=1"},
         {{14, 2, false, false}, {15, 2, false, true}, {40, 2, false, true}}},
        {"loop by default",
         {"Frames=0,1,2", "FrameDelay=5"},
         {{15, 0, false, false}, {20, 1, false, false}}},
        {"per-frame delays follow list order, not cell numbers",
         {"Frames=4,5", "FrameDelays=3,7"},
         {{2, 0, false, false}, {3, 1, false, false}, {9, 1, false, false}, {10, 0, false, false},
          {13, 1, false, false}, {20, 0, false, false}}},
        {"frames of no delay advance on every update",
         {"Frames=0,1,2", "FrameDelay=0", "NeverEnding=0"},
         {{1, 1, false, false}, {2, 2, false, false}, {3, 2, true, false}}},
        {"a start frame outside the frames starts from the first",
         {"Frames=0,1", "FrameDelay=2", "StartFrame=7"},
         {{0, 0, false, false}, {2, 1, false, false}}},
        {"a start frame inside the frames is honoured",
         {"Frames=0,1,2", "FrameDelay=2", "StartFrame=2", "NeverEnding=0"},
         {{0, 2, false, false}, {2, 2, true, false}}},
    };
    for (const Case& c : cases) {
        AnimObject2 anim;
        LoadMain(anim, c.lines);
        int done = 0;
        for (const Check& check : c.checks) {
            // The counter carries on from the previous check, so the animation is stepped forward
            // and not restarted between checks.
            for (; done < check.update; ++done)
                anim.Update();
            EXPECT_EQ(anim.frameIndex, check.frameIndex) << c.name << " @" << check.update;
            EXPECT_EQ(anim.IsFinished(), check.finished) << c.name << " @" << check.update;
            EXPECT_EQ(anim.holding, check.holding) << c.name << " @" << check.update;
            // An animation that holds its last frame still counts as playing; finishing is what
            // ends it.
            EXPECT_EQ(anim.IsPlaying(), !check.finished) << c.name << " @" << check.update;
        }
    }
}

TEST_F(AnimTest, StopAndRestart)
{
    AnimObject2 anim;
    LoadMain(anim, {"Frames=0,1", "FrameDelay=3"}, false);
    EXPECT_TRUE(anim.IsIdle());
    anim.Restart();
    EXPECT_TRUE(anim.IsPlaying());
    // Four updates with a delay of 3 lead one tick into frame 1, so the checks after Stop can tell
    // a kept position from a reset one.
    for (int i = 0; i < 4; ++i)
        anim.Update();
    anim.Stop();
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_EQ(anim.frameIndex, 1);
    // An update after Stop must not count, which is why the total stays at 4.
    anim.Update();
    EXPECT_EQ(anim.totalTicks, 4);
    // Restart works from the stopped state too, and clears both the frame and the total.
    anim.Restart();
    EXPECT_EQ(anim.frameIndex, 0);
    EXPECT_EQ(anim.totalTicks, 0);
    EXPECT_TRUE(anim.IsPlaying());
}

TEST_F(AnimTest, ScaleTrackInterpolatesWithinEachFrame)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<float> scales; // after updates 1, 2, ...
    };
    // The scale moves from the frame's own entry towards the next one by tick / delay, and the
    // last frame heads back to the first entry. In the first case update 1 gives 1 + (2 - 1) * 1/4
    // = 1.25 and update 5, one tick into frame 1, gives 2 + (1 - 2) * 1/4 = 1.75. The padded track
    // is 3, 1, so update 1 gives 3 + (1 - 3) * 1/2 = 2.
    const Case cases[] = {
        {"two scales over two frames of 4, wrapping back",
         {"Frames=0,1", "FrameDelay=4", "Scales=1,2"},
         {1.25f, 1.5f, 1.75f, 2.0f, 1.75f, 1.5f, 1.25f, 1.0f}},
        {"a track of one entry is not interpolated", {"Frames=0", "FrameDelay=4", "Scales=3"}, {1.0f, 1.0f}},
        {"one item over two frames pads with the default",
         {"Frames=0,1", "FrameDelay=2", "Scales=3"},
         {2.0f, 1.0f, 2.0f}},
        {"frames of no delay show their own scale",
         {"Frames=0,1,2", "FrameDelay=0", "Scales=1,2,3"},
         {2.0f, 3.0f, 1.0f, 2.0f}},
        {"scales without frames and without delays",
         {"Scales=1,2"},
         {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        AnimObject2 anim;
        LoadMain(anim, c.lines);
        int update = 0;
        for (float expected : c.scales) {
            anim.Update();
            ++update;
            EXPECT_FLOAT_EQ(anim.scale, expected) << c.name << " @" << update;
        }
        // The matrix side is checked as well, since a division by a zero delay would spread from
        // the scale into the transform.
        EXPECT_TRUE(std::isfinite(anim.transform.mScaleX)) << c.name;
    }
}

TEST_F(AnimTest, AngleTracks)
{
    {
        // Degrees in the file, radians in the track, interpolated per frame.
        AnimObject2 anim;
        LoadMain(anim, {"Frames=0,1", "FrameDelay=2", "Angles=0,90"});
        ASSERT_EQ(anim.angles.size(), 2u);
        EXPECT_NEAR(anim.angles[1], 1.5707963f, 1e-5f);
        // One tick of two is halfway from 0 to 90 degrees, that is 45 degrees or 0.785 radians.
        // The second update enters frame 1 and shows its entry exactly.
        anim.Update();
        EXPECT_NEAR(anim.angle, 0.7853982f, 1e-5f);
        anim.Update();
        EXPECT_NEAR(anim.angle, 1.5707963f, 1e-5f);
    }
    {
        // Steady turning: 360 / frames / delay / |direction| per update.
        AnimObject2 anim;
        LoadMain(anim, {"Frames=0,1,2,3", "FrameDelay=1", "UseDeltaAngle=2", "Angle=10"});
        ASSERT_EQ(anim.angles.size(), 4u);
        // The built track begins at Angle and rises by 360 / 4 = 90 degrees a frame, so entry 1 is
        // 10 + 90 = 100 degrees. The direction of 2 does not change these entries.
        EXPECT_NEAR(anim.angles[1], 100.0f * 0.017453292f, 1e-5f);
        // Differences are compared because the angle is not at zero after Restart.
        const float start = anim.angle;
        anim.Update();
        // Four frames of one tick with direction 2 give 360 / 4 / 1 / 2 = 45 for an update.
        EXPECT_NEAR(anim.angle - start, 45.0f, 1e-3f);
        AnimObject2 back;
        LoadMain(back, {"Frames=0,1,2,3", "FrameDelay=1", "UseDeltaAngle=-1"});
        const float backStart = back.angle; // Restart's own rebuild has turned it once
        back.Update();
        // The sign of the direction sets the sense of turning and its size divides the speed, so
        // -1 gives the full 90 backwards.
        EXPECT_NEAR(back.angle - backStart, -90.0f, 1e-3f);
    }
    {
        // Direction 0 builds a track of equal angles; no frames, no track;
        // frames of no delay do not turn. None of them divides by zero.
        struct Case {
            std::initializer_list<const char*> lines;
            size_t trackSize;
        };
        const Case cases[] = {
            {{"Frames=0,1", "FrameDelay=2", "UseDeltaAngle=0", "Angle=30"}, 2},
            {{"UseDeltaAngle=1"}, 0},
            {{"UseDeltaAngle=3", "Angle=45"}, 0},
            {{"Frames=0,1", "FrameDelay=0", "UseDeltaAngle=1"}, 2},
            {{"Frames=0,1", "FrameDelay=0", "Angles=10,20"}, 2},
        };
        for (const Case& c : cases) {
            AnimObject2 anim;
            LoadMain(anim, c.lines);
            EXPECT_EQ(anim.angles.size(), c.trackSize);
            // Ten updates take the two-frame cases through several wraps, so the step from the
            // last frame to the first is covered too.
            for (int i = 0; i < 10; ++i)
                anim.Update();
            EXPECT_TRUE(std::isfinite(anim.angle));
        }
    }
}

TEST_F(AnimTest, RandomAngleDrawsFromTheCLibraryGenerator)
{
    platform::CSRand(77);
    const float expected = static_cast<float>(platform::CRand()) * 6.28f / 32767.0f;
    // The seed is set again because working out the expected value has used up the first number.
    // Loading must take that same first number, so a further draw before it would break the match.
    platform::CSRand(77);
    AnimObject2 anim;
    LoadMain(anim, {"Frames=0", "RandomAngle="});
    EXPECT_FLOAT_EQ(anim.angle, expected);
}

TEST_F(AnimTest, ColourCycleRunsStartToEndAndBack)
{
    AnimObject2 anim;
    // The frame delay of 1000 keeps the animation inside its single frame, which shows that the
    // colour cycle runs on its own count and not on frame changes.
    LoadMain(anim, {"Frames=0", "FrameDelay=1000", "StartColor=FFFFFFFF", "EndColor=80FFFFFF", "ColorDelay=100"});
    ASSERT_EQ(anim.colors.size(), 3u);
    // A length of 100 means 50 updates to the end colour and 50 back. Halfway the alpha has moved
    // 127 / 2 = 63.5, cut to 63: going down that gives 255 - 63 = 192, coming back 128 + 63 = 191.
    // Hence the two different midpoints.
    const std::pair<int, int> alphaAt[] = {{25, 192}, {50, 128}, {75, 191}, {100, 255}};
    int done = 0;
    for (auto [update, alpha] : alphaAt) {
        for (; done < update; ++done)
            anim.Update();
        EXPECT_EQ(anim.color.mAlpha, alpha) << update;
        EXPECT_EQ(Color::Opaque(anim.color), Color(255, 255, 255)) << update;
    }
}

TEST_F(AnimTest, OddNegativeOrTinyCycleLengthsStayInRange)
{
    // Odd lengths do not halve evenly and negative ones have no natural meaning, so these are the
    // values where a blend could run past its end colours.
    for (const char* delay : {"ColorDelay=1", "ColorDelay=3", "ColorDelay=5", "ColorDelay=-4", "ColorDelay=-7"}) {
        AnimObject2 anim;
        LoadMain(anim, {"Frames=0", "FrameDelay=3", "StartColor=FF0000", "EndColor=400000FF", delay});
        for (int i = 0; i < 50; ++i) {
            anim.Update();
            // The end colours have alpha 0xFF and 0x40, so a blend factor outside 0 to 1 would
            // push alpha out of this range.
            ASSERT_GE(anim.color.mAlpha, 0x40) << delay;
            ASSERT_LE(anim.color.mAlpha, 0xFF) << delay;
        }
    }
    // A length that rounds to nothing keeps the start colour.
    AnimObject2 one;
    LoadMain(one, {"Frames=0", "StartColor=FF0000", "EndColor=0000FF", "ColorDelay=1"});
    one.Update();
    EXPECT_EQ(one.color, Color(255, 0, 0, 255));
}

TEST_F(AnimTest, ColourTracks)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<Color> track;
    };
    // Items are read as alpha, red, green, blue from the top byte down. 0x80FFFFFF is white with
    // alpha 128, while decimal 255 is blue with a zero alpha byte, which is taken as opaque.
    // Padding entries are 0 and so come out as opaque black. The track is stretched to the frame
    // count but not cut down to it.
    const Case cases[] = {
        {"decimal and hexadecimal items, padded to the frames",
         {"Frames=0,1,2", "Colors=0x80FFFFFF, 255"},
         {Color(255, 255, 255, 128), Color(0, 0, 255, 255), Color(0, 0, 0, 255)}},
        {"a bad item reads as 0, that is opaque black", {"Frames=0", "Colors=zz"}, {Color(0, 0, 0, 255)}},
        {"one colour for every frame", {"Frames=0,1", "Color=FF0000"}, {Color(255, 0, 0), Color(255, 0, 0)}},
        {"more items than frames are kept", {"Frames=0", "Colors=1,2"}, {Color(0, 0, 1), Color(0, 0, 2)}},
        {"no colour keys leave the track alone", {"Frames=0"}, {}},
        {"a cycle has three entries",
         {"Frames=0,1,2,3", "StartColor=FF0000", "EndColor=00FF00"},
         {Color(255, 0, 0), Color(0, 255, 0), Color(255, 0, 0)}},
    };
    for (const Case& c : cases) {
        AnimObject2 anim;
        LoadMain(anim, c.lines);
        EXPECT_EQ(anim.colors, c.track) << c.name;
    }

    // The current colour follows the track while the frame lies inside it.
    AnimObject2 anim;
    LoadMain(anim, {"Frames=0,1", "FrameDelay=1", "Colors=0xFF0000"});
    anim.Update(); // frame 1: the one item was padded with opaque black
    EXPECT_EQ(anim.color, Color(0, 0, 0, 255));
    anim.Update(); // frame 0
    EXPECT_EQ(anim.color, Color(255, 0, 0));

    // SetColor sizes an empty track to the frames and sets everything.
    AnimObject2 fade;
    LoadMain(fade, {"Frames=0,1,2"});
    fade.SetColor(Color(1, 2, 3, 4));
    EXPECT_EQ(fade.colors, std::vector<Color>(3, Color(1, 2, 3, 4)));
    EXPECT_EQ(fade.color, Color(1, 2, 3, 4));
    // Without frames the track still gets one entry, so the colour that was set has a place to
    // live.
    AnimObject2 none;
    none.SetColor(Color(9, 9, 9, 9));
    EXPECT_EQ(none.colors.size(), 1u);
}

TEST_F(AnimTest, FileSpriteSectionIsCachedUnderTheFileName)
{
    const char* sprite[] = {"[Spr]", "ImageFile=images/sheet", "Rects=0,0,8,8", "ColCount=4", "RowCount=1"};
    // Both files get the same text, so the path is the one thing that can tell their descriptions
    // apart.
    auto write = [&](const char* name) {
        std::string text = "[Main]\r\nSprite=Spr\r\nFrames=0,1\r\n";
        for (const char* line : sprite) {
            text += line;
            text += "\r\n";
        }
        const std::string path = mDir / name;
        testsupport::WriteFile(path, text);
        return path;
    };
    const std::string a = write("a.anim");
    const std::string b = write("b.anim");
    AnimObject2 animA, animB, animA2;
    animA.LoadFromFile(a);
    animB.LoadFromFile(b);
    animA2.LoadFromFile(a);
    ASSERT_NE(animA.sprite, nullptr);
    EXPECT_EQ(animA.sprite, SpriteCache::Find(a));
    EXPECT_EQ(animB.sprite, SpriteCache::Find(b));
    EXPECT_NE(animA.sprite, animB.sprite); // identical sections, two descriptions
    EXPECT_EQ(animA2.sprite, animA.sprite);
    // One rectangle with 4 columns and 1 row is repeated into 4 cells.
    EXPECT_EQ(animA.sprite->cells.size(), 4u);
    // The cache keeps the description, and the animation merely refers to it. Deleting it with the
    // animation would leave animA2 with a dangling pointer.
    EXPECT_FALSE(animA.ownsSprite);
    EXPECT_NE(Record("images/sheet"), nullptr);

    // A "Sprite" that names no section of the file is a sprite file.
    const std::string spr = Write("x.spr", {"[Main]", "ImageFile=images/x", "Rects=0,0,2,2"});
    // Here the value is a path, so the description is cached under the sprite file's path and not
    // under that of c.anim.
    const std::string text = "[Main]\r\nSprite=" + spr + "\r\nFrames=0\r\n";
    testsupport::WriteFile(mDir / "c.anim", text);
    AnimObject2 animC;
    animC.LoadFromFile(mDir / "c.anim");
    EXPECT_EQ(animC.sprite, SpriteCache::Find(spr));
    ASSERT_NE(animC.sprite, nullptr);

    // An unreadable sprite file: no sprite; the animation still updates.
    AnimObject2 animD;
    LoadMain(animD, {"Sprite=no/such.spr", "Frames=0,1", "FrameDelay=1"});
    EXPECT_EQ(animD.sprite, nullptr);
    // With a delay of 1 a single update is enough to reach frame 1, sprite or no sprite.
    animD.Update();
    EXPECT_EQ(animD.frameIndex, 1);
}

TEST_F(AnimTest, MissingFileChangesNothing)
{
    AnimObject2 anim;
    LoadMain(anim, {"Frames=0,1", "X=12", "FrameDelay=4"});
    // One tick is played first so that a failed load which reset the playback would be noticed.
    anim.Update();
    anim.LoadFromFile(mDir / "missing.anim");
    EXPECT_EQ(anim.frameCount, 2);
    EXPECT_FLOAT_EQ(anim.x, 12.0f);
    EXPECT_EQ(anim.frameTick, 1);
}

TEST_F(AnimTest, DrawsTheCellOfTheCurrentFrameAndNothingForMissingCells)
{
    Korvo::MemoryImage sheet(nullptr);
    sheet.Create(32, 8);
    sheet.mFileName = "sheet";
    SpriteDescr descr;
    descr.image = &sheet;
    descr.cells = {Rect(0, 0, 8, 8), Rect(8, 0, 8, 8)};
    descr.activeRect = Rect(8, 0, 8, 8);

    AnimObject2 anim;
    // The list names cells 1 and 0, then two that are not there. The 8 x 8 cell is centred on (20,
    // 30), so its corner lands at 20 - 4 = 16 and 30 - 4 = 26.
    LoadMain(anim, {"Frames=1,0,5,-1", "FrameDelay=1", "X=20", "Y=30", "DrawAdditive=1"});
    anim.SetSprite(&descr);
    gfxtest::RecordingImage dest(100, 100);
    Korvo::Graphics g(&dest);
    std::vector<Calls> perFrame;
    for (int i = 0; i < 4; ++i) {
        // Drawing comes before updating so that frame 0 is recorded too. Take empties the record,
        // which keeps the calls of one frame apart from the next.
        anim.Draw(&g);
        perFrame.push_back(dest.Take());
        anim.Update();
    }
    EXPECT_EQ(perFrame[0], (Calls{"Blit(sheet 16,26 src=8,0,8,8 #ffffffff m1)"}));
    EXPECT_EQ(perFrame[1], (Calls{"Blit(sheet 16,26 src=0,0,8,8 #ffffffff m1)"}));
    EXPECT_TRUE(perFrame[2].empty()); // cell 5 does not exist
    EXPECT_TRUE(perFrame[3].empty()); // nor does cell -1
    EXPECT_EQ(g.GetDrawMode(), 0);    // the state is put back

    // A colour other than (0, 0, 0, 0) colourises; the transformed draw goes
    // through the transform at the description's offsets.
    anim.Restart();
    // Alpha 64 is 0x40, the top byte in the expected call. Restart has put the list back on its
    // first entry, so the source is cell 1 again.
    anim.color = Color(255, 255, 255, 64);
    anim.additive = false;
    anim.Draw(&g);
    EXPECT_EQ(dest.Take(), (Calls{"Blit(sheet 16,26 src=8,0,8,8 #40ffffff m0)"}));
    EXPECT_FALSE(g.GetColorizeImages());
    anim.DrawTransformed(&g);
    EXPECT_EQ(dest.Take().size(), 1u);

    // Without frames the description's own active rectangle is drawn.
    AnimObject2 still;
    LoadMain(still, {"X=50", "Y=50"});
    still.SetSprite(&descr);
    descr.activeRect = Rect(0, 0, 8, 8); // the earlier draws left their own cell here
    // Without centring the position is the top left corner, hence 50,50 in the call and not 46,46.
    still.centred = false;
    still.Update();
    EXPECT_EQ(still.frameTick, 0); // nothing updates without frames
    still.Draw(&g);
    EXPECT_EQ(dest.Take(), (Calls{"Blit(sheet 50,50 src=0,0,8,8 #ffffffff m0)"}));
    anim.SetSprite(nullptr);
    still.SetSprite(nullptr);
}

TEST_F(AnimTest, ActiveRectNamingNoCellDrawsNothing)
{
    const std::string path = Write("far.anim", {"[Main]", "Sprite=S", "[S]", "ImageFile=i", "Rects=0,0,4,4",
                                                "ActiveRect=3"});
    AnimObject2 anim;
    anim.LoadFromFile(path);
    anim.Restart();
    ASSERT_NE(anim.sprite, nullptr);
    Korvo::MemoryImage image(nullptr);
    image.Create(8, 8);
    // The description gets a real image so that an empty record can be put down to the rectangle
    // and not to the lack of a picture.
    anim.sprite->image = &image;
    gfxtest::RecordingImage dest(20, 20);
    Korvo::Graphics g(&dest);
    anim.Draw(&g);
    EXPECT_TRUE(dest.Take().empty());
    // The cached description outlives this test's local image, so the pointer must be cleared
    // before the image goes.
    anim.sprite->image = nullptr;
}

TEST_F(AnimTest, HeadlessDrawShowsOnlyTheFramesCell)
{
    Korvo::MemoryImage sheet(nullptr);
    FillSheet(sheet);
    const std::string path = Write("sheet.anim", {"[Main]", "Sprite=Sheet", "Frames=2", "X=10", "Y=6",
                                                  "[Sheet]", "ImageFile=images/sheet4", "Rects=0,0,8,8",
                                                  "ColCount=4", "RowCount=1"});
    AnimObject2 anim;
    anim.LoadFromFile(path);
    anim.Restart();
    ASSERT_NE(anim.sprite, nullptr);
    anim.sprite->image = &sheet;

    Korvo::MemoryImage dest(nullptr);
    dest.Create(24, 16);
    Korvo::Graphics g(&dest);
    // The target is painted opaque black first, so pixels outside the cell have a known value to
    // be checked against.
    g.SetColor(Color(0, 0, 0, 255));
    g.FillRect(0, 0, 24, 16);
    ObjectsManager manager;
    manager.Add(&anim);
    manager.Draw(&g);

    const uint32_t* bits = dest.GetBits();
    int inside = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint32_t p = bits[y * 24 + x];
            // The cell reaches 4 pixels either way from (10, 6): x from 6 to 13 and y from 2 to 9.
            const bool inCell = x >= 6 && x < 14 && y >= 2 && y < 10; // centred on (10, 6)
            if (inCell) {
                EXPECT_TRUE(Near(p, kCellColours[2])) << std::hex << p << " at " << std::dec << x << "," << y;
                ++inside;
            } else {
                EXPECT_TRUE(Near(p, 0xFF000000u)) << std::hex << p << " at " << std::dec << x << "," << y;
            }
            // A source rectangle that slipped into a neighbouring cell would bring in one of these
            // three colours.
            for (int other : {0, 1, 3})
                EXPECT_FALSE(Near(p, kCellColours[other])) << x << "," << y;
        }
    EXPECT_EQ(inside, 64);
    anim.sprite->image = nullptr;
}

TEST_F(AnimTest, CopiesNeverShareAnOwnedSprite)
{
    SpriteDescr source;
    source.cells = {Rect(0, 0, 4, 4)};
    source.name = "src";

    AnimObject2 owner;
    owner.SetSpriteCopy(&source);
    ASSERT_TRUE(owner.ownsSprite);
    ASSERT_NE(owner.sprite, &source);
    EXPECT_EQ(owner.sprite->cells, source.cells);

    // Under the address sanitizer any double delete below fails the test.
    {
        // The copies die at the end of this block while the owner lives on, so a shared
        // description would be deleted here and again later.
        AnimObject2 copy(owner);
        EXPECT_TRUE(copy.ownsSprite);
        EXPECT_NE(copy.sprite, owner.sprite);
        EXPECT_EQ(copy.sprite->name, "src");

        AnimObject2 assigned;
        assigned.SetSpriteCopy(&source);
        // The target already owns a description, so assignment has to release that one as well as
        // make a new copy.
        assigned = owner;
        EXPECT_NE(assigned.sprite, owner.sprite);

        AnimObject2 viaAssign;
        viaAssign.SetSpriteCopy(&source); // its own copy is released, not leaked
        viaAssign.Assign(owner);
        EXPECT_TRUE(viaAssign.ownsSprite);
        EXPECT_NE(viaAssign.sprite, owner.sprite);

        // Growing the vector may move its elements to new storage, which puts copying or moving
        // and destruction under test together.
        std::vector<AnimObject2> many(3, owner);
        many.push_back(owner);
        for (const AnimObject2& a : many)
            EXPECT_NE(a.sprite, owner.sprite);
    }

    // A shared (cached or caller's) description is referred to by the copy.
    AnimObject2 referring;
    referring.SetSprite(&source);
    AnimObject2 copy(referring);
    EXPECT_EQ(copy.sprite, &source);
    EXPECT_FALSE(copy.ownsSprite);

    // An owning animation that then loads a file with its own sprite section
    // lets its copy go and refers to the cached one.
    const std::string path = Write("own.anim", {"[Main]", "Sprite=S", "Frames=0", "[S]", "ImageFile=i",
                                                "Rects=0,0,1,1"});
    owner.LoadFromFile(path);
    EXPECT_FALSE(owner.ownsSprite);
    EXPECT_EQ(owner.sprite, SpriteCache::Find(path));
}

TEST_F(AnimTest, AssignCopiesThePlayingState)
{
    AnimObject2 a;
    LoadMain(a, {"Frames=0,1,2", "FrameDelay=2", "X=5", "Y=6", "Scales=1,3", "Colors=0xFF0000"});
    a.Update();
    a.Update();
    // Three updates with a delay of 2 leave the animation in frame 1 with one tick gone, a state
    // that differs from a fresh start in both numbers.
    a.Update();
    a.rotationDir = 4;
    AnimObject2 b;
    // The two directions differ so that copying the field by mistake would show.
    b.rotationDir = 1;
    b.Assign(a);
    EXPECT_EQ(b.frameIndex, 1);
    EXPECT_EQ(b.frameTick, 1);
    EXPECT_EQ(b.frames, a.frames);
    EXPECT_EQ(b.scales, a.scales);
    EXPECT_FLOAT_EQ(b.x, 5.0f);
    EXPECT_FALSE(b.IsFinished());
    EXPECT_FALSE(b.IsIdle());
    EXPECT_EQ(b.rotationDir, 1);  // left as it was
    EXPECT_EQ(b.totalTicks, 0);   // left as it was
    // The current colour is not copied either: b keeps its construction value, although the source
    // has a colour track.
    EXPECT_EQ(b.color, Color(0, 0, 0, 0));
}

TEST_F(AnimTest, PositionRebuildsTheTransform)
{
    AnimObject2 anim;
    LoadMain(anim, {"Frames=0"});
    anim.SetPosition(7, 9);
    EXPECT_FLOAT_EQ(anim.x, 7.0f);
    EXPECT_FLOAT_EQ(anim.y, 9.0f);
    // The matrix is read straight after SetPosition, with no update or draw between, so the call
    // itself must refresh it. The third column holds the translation.
    const Korvo::Matrix3& m = anim.transform.GetMatrix();
    EXPECT_FLOAT_EQ(m.m[0][2], 7.0f);
    EXPECT_FLOAT_EQ(m.m[1][2], 9.0f);
}

TEST_F(AnimTest, HostileNumbersAreBounded)
{
    std::string frames = "Frames=";
    for (int i = 0; i < AnimObject2::kMaxFrames + 100; ++i)
        frames += "0,";
    AnimObject2 anim;
    // The values cover the ways a number can go wrong: huge but finite, infinite, not a number,
    // negative delay, and integers at the upper limit, where adding 1 would overflow.
    LoadMain(anim, {frames.c_str(), "X=1e30", "Y=nan", "Scales=1e30,-inf,nan", "Angle=1e38",
                    "FrameDelays=2147483647,-5", "StartFrame=2147483647"});
    EXPECT_EQ(anim.frameCount, AnimObject2::kMaxFrames);
    // The three scale items are padded to the limited frame count, so the track cannot outgrow the
    // limit through its frames.
    EXPECT_EQ(anim.scales.size(), size_t(AnimObject2::kMaxFrames));
    EXPECT_TRUE(std::isfinite(anim.x));
    EXPECT_TRUE(std::isfinite(anim.y));
    for (float s : anim.scales)
        ASSERT_TRUE(std::isfinite(s));
    // Finite entries are not enough: the updates blend between them, and that arithmetic must stay
    // finite too.
    for (int i = 0; i < 5; ++i)
        anim.Update();
    EXPECT_TRUE(std::isfinite(anim.scale));
    EXPECT_TRUE(std::isfinite(anim.angle));
}
