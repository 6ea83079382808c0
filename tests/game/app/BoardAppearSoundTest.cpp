// The board's "collappear" when a tile effect ends, heard in what the game
// mixes: the game started with its sound library over a program folder that
// gives the sound a steady tone, the board's tile effects ending one after
// another. A second end while the sound still plays adds no second voice;
// once it has played out the next end sounds it again. Effects of the
// board's other managers end silently. The shipped game has the sound (and
// those of a swap).
#include "tests/support/GameAppTestSupport.h"

#include "audio/SoundLib.h"
#include "game/board/BoardWidjet.h"
#include "game/effects/SimpleEffect2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

// A mono 16-bit wave of one steady sample value.
std::string SteadyWav(int16_t value, uint32_t samples)
{
    std::string w = "RIFF";
    auto le32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&w](uint16_t v) {
        w.push_back(char(v & 0xFF));
        w.push_back(char(v >> 8));
    };
    le32(36 + samples * 2);
    w += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(22050);
    le32(22050 * 2);
    le16(2);
    le16(16);
    w += "data";
    le32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        le16(static_cast<uint16_t>(value));
    return w;
}

// An effect that ends at its first update.
SimpleEffect2* EndingEffect() { return new SimpleEffect2(10.0f, 10.0f, nullptr, nullptr, 0, 1); }

class BoardAppearSound : public ::testing::Test {
protected:
    BoardAppearSound() : mEnv(WideHost(platform::HeadlessAudio::Pulled))
    {
        WriteProgramFolder(mEnv.mDir.Path());
        // A quarter of a second of a steady tone.
        testsupport::WriteFile(mEnv.mDir / "sounds/collappear.wav", SteadyWav(8000, 5512));
        testsupport::WriteFile(mEnv.mDir / "sounddescr/collappear", "WaveName=collappear\r\nGroup=Effect\r\n");
    }
    ~BoardAppearSound() override
    {
        Sound::SoundShutdown();
        for (int group : {0, 1, 3})
            Sound::SetGroupVolume(group, 0);
    }

    void Start(TestGameApp& app)
    {
        app.Init();
        app.Startup().PassLogos();
        app.SoundLibrary().UseStorages();
        app.LoadingThreadCompleted();
        ASSERT_TRUE(app.SoundLibrary().Running());
    }

    // The mixer runs for ms of the clock.
    void Play(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            mEnv.mClock.AdvanceMs(10);
            mEnv.mHost.PumpAudio();
        }
    }
    // The loudest sample the mixer gives over the next ms of the clock.
    int Loudest(uint32_t ms)
    {
        mEnv.mHost.ClearAudioOutput();
        Play(ms);
        int loudest = 0;
        for (int16_t sample : mEnv.mHost.AudioOutput())
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        return loudest;
    }

    AppEnvironment mEnv;
};

TEST_F(BoardAppearSound, ATileEffectThatEndsSoundsItOnceAtATime)
{
    TestGameApp app(mEnv.mDir.Path());
    ASSERT_NO_FATAL_FAILURE(Start(app));
    BoardWidjet_t board;
    EXPECT_EQ(Loudest(50), 0) << "silence before";

    board.Effects().Tiles().Add(EndingEffect());
    board.Effects().Tiles().Update();
    const int one = Loudest(50);
    EXPECT_GT(one, 0) << "a tile effect ended without a sound";

    // Ended while the sound plays: no second voice joins it.
    board.Effects().Tiles().Add(EndingEffect());
    board.Effects().Tiles().Add(EndingEffect());
    board.Effects().Tiles().Update();
    const int still = Loudest(50);
    EXPECT_GT(still, 0);
    EXPECT_LT(still, one + one / 2) << "the sound was started again over itself";

    // Played out, it sounds at the next end.
    Play(400);
    EXPECT_EQ(Loudest(50), 0) << "the sound never ended";
    board.Effects().Tiles().Add(EndingEffect());
    board.Effects().Tiles().Update();
    EXPECT_GT(Loudest(50), 0) << "the next end was silent";
    Play(400);

    // The board hears the tile effects only.
    for (ObjectsManager* other : {&board.Effects().Overlay(), &board.Jewels().Flights(), &board.Effects().Hints()}) {
        other->Add(EndingEffect());
        other->Update();
        EXPECT_EQ(Loudest(50), 0);
    }
}

// The shipped game's own sounds of a swap and of a tile settling: each
// plays, and is heard.
TEST_F(BoardAppearSound, TheShippedGameSoundsItsSwapsAndSettlingTiles)
{
    if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/sounddescr"))
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    TestGameApp app(KORVO_PROGRAM_DIR);
    ASSERT_NO_FATAL_FAILURE(Start(app));
    for (const char* name : {BoardAppearEffect2::kSound, "swap", "swapbonus", "SwapDone"}) {
        Play(1000);
        EXPECT_NE(app.PlaySoundByName(name), 0u) << name;
        EXPECT_GT(Loudest(100), 0) << name << " is silent";
    }
}

} // namespace
} // namespace gametest
