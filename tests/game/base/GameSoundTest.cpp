// The menus' tune as the screens start it: once, and again whenever it no
// longer plays, although the music's name stays that of the last track
// started after the music was stopped.
#include "game/base/GameSound.h"

#include "audio/SoundLib.h"
#include "platform/host/HeadlessHost.h"
#include "platform/system/Clock.h"
#include "tests/audio/SoundLibTestSupport.h"
#include "tests/support/SoundTestSupport.h"

#include <gtest/gtest.h>

namespace {

class MenuMusic : public audiotest::SoundLibFixture {
protected:
    void SetUp() override
    {
        SoundLibFixture::SetUp();
        mDescrs.PutText("Background", "WaveName=none\r\nGroup=Music\r\nIsLoop=1\r\n");
        const std::string samples(22050, '\x10'); // half a second of a quiet constant
        for (const char* track : {"music/mainmenu.wav", "music/pond.wav"})
            mWaves.PutText(track, soundtest::PlainWav(1, 22050, 16, samples));
        Sound::SetDescrStorage(mDescrs.Storage());
        Sound::SetWaveStorage(mWaves.Storage());
        ASSERT_TRUE(Sound::SoundInit(nullptr, true));
        Sound::SetGroupVolume(gamesound::kMusicGroup, 100);
    }

    platform::VirtualClock mClock;
    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mScope{&mHost};
    audiotest::SoundStore mDescrs;
    audiotest::SoundStore mWaves;
};

TEST_F(MenuMusic, StartsOnceAndAgainWhenItNoLongerPlays)
{
    gamesound::PlayMenuMusic();
    const uint32_t tune = Sound::GetCurrentMusicHandle();
    ASSERT_NE(tune, 0u);
    EXPECT_EQ(Sound::GetCurrentMusicName(), gamesound::kMenuMusic);
    EXPECT_TRUE(Sound::IsSoundPlaying(tune));

    // Another screen of the menus: the tune plays on, not started anew.
    gamesound::PlayMenuMusic();
    EXPECT_EQ(Sound::GetCurrentMusicHandle(), tune);

    // Stopped (a screen that leaves fades the music out): the name is still
    // the tune's, and yet the next menu screen starts it again.
    Sound::StopMusic(0);
    EXPECT_EQ(Sound::GetCurrentMusicName(), gamesound::kMenuMusic);
    gamesound::PlayMenuMusic();
    const uint32_t again = Sound::GetCurrentMusicHandle();
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, tune);
    EXPECT_TRUE(Sound::IsSoundPlaying(again));

    // After another track the tune comes back in its place.
    Sound::PlayMusic("music/pond", 0, 0);
    gamesound::PlayMenuMusic();
    EXPECT_EQ(Sound::GetCurrentMusicName(), gamesound::kMenuMusic);
    EXPECT_TRUE(Sound::IsSoundPlaying(Sound::GetCurrentMusicHandle()));
}

} // namespace
