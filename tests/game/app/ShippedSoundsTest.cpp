// Every sound the game plays by name, heard in what the shipped game mixes:
// the game started over the program folder the build assembles, each name
// its code plays (read from the code as datalint reads it) played the way
// the code plays it, at the game's own effects volume, through the headless
// host's mixer. Each is heard, none clips, their loudness stays within a
// few decibels of each other, and the library tells no name as missing.
#include "tests/support/GameAppTestSupport.h"

#include "audio/SoundLib.h"
#include "platform/sound/DirectSound.h"
#include "platform/system/DebugOutput.h"
#include "tools/datalint/SoundLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

// Louder than this (the loudest sample) counts as heard: -40 dBFS.
constexpr int kHeard = 328;
// Nothing passes -1 dBFS.
constexpr int kCeiling = 29204;
// The loudness of every sound (its loudest 400 ms, in dBFS of the mix) lies
// within this band: the quietest ones (a tile settling, the pointer over a
// button) are meant to sit a little below the others.
constexpr double kQuietestDb = -27.0;
constexpr double kLoudestDb = -16.0;

struct Heard {
    int peak = 0;
    double loudnessDb = -200.0;
};

// The loudest sample, and the root mean square of the loudest 400 ms of the
// left channel while the sound plays (of all of it when it is shorter), as
// the sounds are made.
Heard Measure(const std::vector<int16_t>& stereo)
{
    Heard heard;
    std::vector<double> left;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        heard.peak = std::max({heard.peak, std::abs(int(stereo[i])), std::abs(int(stereo[i + 1]))});
        left.push_back(stereo[i] / 32768.0);
    }
    // The silence before and after the sound is no part of it.
    auto sounding = [](double v) { return std::abs(v) > 1.5 / 32768.0; };
    const auto first = std::find_if(left.begin(), left.end(), sounding);
    const auto last = std::find_if(left.rbegin(), left.rend(), sounding).base();
    left = first < last ? std::vector<double>(first, last) : std::vector<double>();
    const size_t window = std::min(left.size(), size_t(0.4 * platform::kMixerOutputRate));
    double sum = 0, most = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        sum += left[i] * left[i];
        if (i >= window)
            sum -= left[i - window] * left[i - window];
        if (i + 1 >= window)
            most = std::max(most, sum);
    }
    if (window > 0 && most > 0)
        heard.loudnessDb = 10.0 * std::log10(most / double(window));
    return heard;
}

class ShippedSounds : public ::testing::Test {
protected:
    ShippedSounds() : mEnv(WideHost(platform::HeadlessAudio::Pulled)) {}
    ~ShippedSounds() override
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

    // The mixer runs for ms of the clock; what it mixed.
    std::vector<int16_t> Mix(uint32_t ms)
    {
        mEnv.mHost.ClearAudioOutput();
        for (uint32_t t = 0; t < ms; t += 10) {
            mEnv.mClock.AdvanceMs(10);
            mEnv.mHost.PumpAudio();
        }
        return mEnv.mHost.AudioOutput();
    }

    AppEnvironment mEnv;
};

TEST_F(ShippedSounds, EverySoundTheGamePlaysIsHeardWithoutClippingAtAnEvenLoudness)
{
    if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/sounddescr"))
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    const std::vector<datalint::PlayedSound> played = datalint::SoundsPlayedInCode({KORVO_GAME_CODE_DIR});
    ASSERT_GT(played.size(), 30u) << "the scan of the game's code found too few sounds";

    TestGameApp app(KORVO_PROGRAM_DIR);
    ASSERT_NO_FATAL_FAILURE(Start(app));
    platform::DebugOutputCapture output;
    for (const datalint::PlayedSound& sound : played) {
        SCOPED_TRACE(sound.name + (sound.as == datalint::PlayedAs::Wave ? " (a wave of base)" : "") + ", played at " +
                     sound.file + ":" + std::to_string(sound.line));
        Mix(100);
        const uint32_t handle = app.PlaySoundByName(sound.name, sound.as == datalint::PlayedAs::Wave);
        EXPECT_NE(handle, 0u);
        // Every effect is short: it has played out within two and a half seconds.
        const Heard heard = Measure(Mix(2500));
        EXPECT_FALSE(Sound::IsSoundPlaying(handle)) << "still playing after 2.5 s";
        EXPECT_GT(heard.peak, kHeard) << "silent";
        EXPECT_LT(heard.peak, kCeiling) << "peaks at " << 20 * std::log10(heard.peak / 32768.0) << " dBFS";
        EXPECT_GE(heard.loudnessDb, kQuietestDb);
        EXPECT_LE(heard.loudnessDb, kLoudestDb);
        std::printf("%-18s %-5s peak %6.2f dBFS, loudness %6.2f dB\n", sound.name.c_str(),
                    sound.as == datalint::PlayedAs::Wave ? "wave" : "descr", 20 * std::log10(heard.peak / 32768.0),
                    heard.loudnessDb);
    }
    EXPECT_EQ(output.Text().find("Sound: "), std::string::npos) << output.Text();
}

} // namespace
} // namespace gametest
