// The services screens call on the game application (sounds by name, fades,
// the open tip), the music nudge after the focus returns, and a sound
// library that cannot start.
#include "tests/support/GameAppTestSupport.h"

#include "audio/SoundLib.h"
#include "framework/widgets/Dialog.h"
#include "game/base/GameSound.h"
#include "game/catalogs/StageList.h"
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace gametest {
namespace {

// The game past its start-up hand-over, with the sound library started the
// way the end of loading starts it.
class GameAppServices : public ::testing::Test {
protected:
    explicit GameAppServices(platform::HeadlessAudio audio = platform::HeadlessAudio::Pulled) : mEnv(WideHost(audio))
    {
        WriteProgramFolder(mEnv.mDir.Path());
    }
    ~GameAppServices() override
    {
        Sound::SoundShutdown();
        for (int group : {0, 1, 3})
            Sound::SetGroupVolume(group, 0);
    }

    // Init without the logos' hand-over, then the sound library as loading
    // completion starts it.
    void Start(TestGameApp& app)
    {
        app.Init();
        app.Startup().PassLogos();
        app.SoundLibrary().UseStorages();
        app.LoadingThreadCompleted();
    }

    AppEnvironment mEnv;
};

TEST_F(GameAppServices, SoundsPlayByDescriptionOrAsAWaveOfTheBaseDescription)
{
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    ASSERT_TRUE(app.SoundLibrary().Running());
    EXPECT_NE(app.PlaySoundByName("click"), 0u);
    EXPECT_EQ(app.PlaySoundByName("no such description"), 0u);
    // As a wave of "base": any wave name of the wave folder plays.
    const uint32_t handle = app.PlaySoundByName("click", true);
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(Sound::IsSoundPlaying(handle));
}

TEST_F(GameAppServices, FadesStopTheMusicAndTheEffectsWithoutCuttingThem)
{
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    const uint32_t effect = app.PlaySoundByName("click");
    ASSERT_NE(effect, 0u);
    app.FadeOutEffectSounds();
    // A fade, not a cut: the sound still plays right after the call.
    EXPECT_TRUE(Sound::IsSoundPlaying(effect));
    app.FadeOutMusic(); // without music: nothing to do, nothing fails
    EXPECT_EQ(Sound::GetCurrentMusicHandle(), 0u);
}

TEST_F(GameAppServices, TheApplicationIsTheServicesOfTheCodeBelowItAndHoldsTheOneGameMode)
{
    EXPECT_EQ(gGameServices, nullptr);
    EXPECT_EQ(CurrentGameMode(), GameMode::Adventure);
    {
        TestGameApp app(mEnv.mDir.Path());
        app.Init();
        ASSERT_EQ(gGameServices, static_cast<GameServices*>(&app));
        EXPECT_EQ(CurrentGameMode(), GameMode::Adventure);
        EXPECT_EQ(CurrentStageList(), gStagesAdventure);
        // Set through the seam (as the main menu will), read by the
        // application and by the catalogs alike.
        gGameServices->SetGameMode(GameMode::Simple);
        EXPECT_FALSE(app.IsAdventureMode());
        EXPECT_EQ(app.CurrentStageList(), gStagesSimple);
        EXPECT_EQ(CurrentStageList(), gStagesSimple);
        app.SetGameMode(GameMode::Adventure);
        EXPECT_TRUE(gGameServices->IsAdventureMode());
        EXPECT_EQ(CurrentStageList(), gStagesAdventure);
    }
    EXPECT_EQ(gGameServices, nullptr);
}

class TipStandIn : public Korvo::Dialog, public TipWindow {
public:
    explicit TipStandIn(int tipId)
        : Dialog(nullptr, nullptr, GameApp::kTipDialogId, false, u"", u"", u"", 0), mTipId(tipId)
    {
    }
    int GetTipId() const override { return mTipId; }
    int mTipId;
};

TEST_F(GameAppServices, TheOpenTipIdIsTwentyTwoWithoutATipWindow)
{
    TestGameApp app(mEnv.mDir.Path());
    app.Init();
    EXPECT_EQ(app.GetOpenTipId(), 22);
    TipStandIn* tip = new TipStandIn(5);
    app.AddDialogWidget(tip);
    EXPECT_EQ(app.GetOpenTipId(), 5);
    // A footer button of any dialog closes it.
    app.DialogButtonDepress(GameApp::kTipDialogId, 1000);
    EXPECT_EQ(app.GetOpenTipId(), 22);
}

TEST_F(GameAppServices, RegainedFocusResetsTheEffectsAndNudgesTheMusicOnceUpAndBack)
{
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    ASSERT_TRUE(app.SoundLibrary().Running());
    Sound::SetGroupVolume(gamesound::kEffectsGroup, 10);
    Sound::SetGroupVolume(gamesound::kMusicGroup, 40);
    app.mUpdateCount = 1;
    app.GotFocus();
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 85);

    // Update counts as seen before each update: 1 .. 60.
    std::vector<int> changes; // the count at which the music volume changed, and to what
    int last = 40;
    for (int i = 0; i < 60; ++i) {
        app.UpdateFrames();
        const int now = Sound::GetGroupVolume(gamesound::kMusicGroup);
        if (now != last) {
            changes.push_back(app.mUpdateCount - 1);
            changes.push_back(now);
            last = now;
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{25, 41, 50, 40}));

    // With the music at 0 % nothing is nudged.
    Sound::SetGroupVolume(gamesound::kMusicGroup, 0);
    app.GotFocus();
    for (int i = 0; i < 60; ++i) {
        app.UpdateFrames();
        EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 0);
    }
}

TEST_F(GameAppServices, BrokenDescriptionsLeaveTheGameWithoutSoundAndTheVolumesAlone)
{
    // A description that loads its wave at start, and a wave that is no Ogg
    // stream at all: the library refuses to start by throwing.
    testsupport::WriteFile(mEnv.mDir / "sounddescr/broken", "WaveName=broken\r\nLoadOnStart=1\r\nGroup=Effect\r\n");
    testsupport::WriteFile(mEnv.mDir / "sounds/broken.ogg", std::string("OggS") + std::string(200, '\x07'));
    TestGameApp app(mEnv.mDir.Path());
    app.Init();
    app.Startup().PassLogos();
    app.SoundLibrary().UseStorages();
    EXPECT_ANY_THROW(Sound::SoundInit(nullptr, false)) << "the fixture no longer makes the library throw";
    Sound::SoundShutdown();

    Sound::SetGroupVolume(gamesound::kEffectsGroup, 33);
    Sound::SetGroupVolume(gamesound::kMusicGroup, 44);
    app.LoadingThreadCompleted();
    EXPECT_FALSE(app.SoundLibrary().Running());
    EXPECT_FALSE(Sound::IsSoundInitialized());
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 33);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 44);
    EXPECT_EQ(app.PlaySoundByName("click"), 0u);
    // The game goes on: the title is told, and focus changes touch nothing.
    app.GotFocus();
    app.mUpdateCount = 24;
    app.UpdateFrames();
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 44);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 33);
}

class GameWithoutAudioDevice : public GameAppServices {
protected:
    GameWithoutAudioDevice() : GameAppServices(platform::HeadlessAudio::None) {}
};

TEST_F(GameWithoutAudioDevice, TheGameRunsSilentlyAndNothingFails)
{
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    EXPECT_EQ(app.PlaySoundByName("click"), 0u);
    EXPECT_EQ(app.PlaySoundByName("click", true), 0u);
    app.FadeOutMusic();
    app.FadeOutEffectSounds();
    app.GotFocus();
    for (int i = 0; i < 30; ++i)
        app.UpdateFrames();
    app.Shutdown();
    EXPECT_FALSE(Sound::IsSoundInitialized());
}

// On a machine without a sound device (as in the campaign run) a name the
// data lacks is still told, once, on the debug output: a run shows every
// silent name whether or not it could be heard.
TEST_F(GameWithoutAudioDevice, ANameTheDataLacksIsStillToldOnce)
{
    testsupport::WriteFile(mEnv.mDir / "sounddescr/hush", "WaveName=nowhere\r\nGroup=Effect\r\n");
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    platform::DebugOutputCapture output;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(app.PlaySoundByName("timeup"), 0u);
        EXPECT_EQ(app.PlaySoundByName("hush"), 0u);
        EXPECT_EQ(app.PlaySoundByName("click"), 0u);
    }
    EXPECT_EQ(output.Text(), "Sound: no description \"timeup\" in the sound descriptions; it plays nothing\n"
                             "Sound: no wave \"nowhere\" (.ogg or .wav) for the description \"hush\"; it plays nothing\n");
    app.Shutdown();
}

} // namespace
} // namespace gametest
