// The mixer through a real SDL audio device: SDL's "disk" driver writes what
// the device would have played into a file, at more than real-time speed.
#include "platform/sound/DirectSound.h"
#include "platform/host/HeadlessHost.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The stereo 16-bit frames of a capture from its first sound on.
size_t FramesAfterSilence(const std::string& raw)
{
    const size_t frames = raw.size() / 4;
    for (size_t i = 0; i < frames * 4; ++i)
        if (raw[i] != 0)
            return frames - i / 4;
    return 0;
}

TEST(SdlSoundOutput, PlaysALoopedToneThroughTheDiskDriverAtItsPitchLevelAndPan)
{
    testsupport::TempDir dir;
    const std::string capture = dir / "output.raw";
    testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    testsupport::ScopedEnv file("SDL_DISKAUDIOFILE", capture);
    testsupport::ScopedEnv delay("SDL_DISKAUDIODELAY", "1"); // ms between blocks: faster than real time

    HeadlessHostSettings settings;
    settings.audio = HeadlessAudio::Sdl;
    auto host = std::make_unique<HeadlessHost>(settings);
    ASSERT_TRUE(host->HasAudioOutput()) << "SDL's disk audio driver could not be opened";
    ScopedCurrentHost scope(host.get());

    DirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, dsscl::kPriority), DS_OK);

    // Half a second of 440 Hz at 22,050 Hz: 220 whole cycles, so the loop
    // closes on itself.
    constexpr uint32_t kFrames = 11025;
    std::vector<int16_t> tone(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i)
        tone[i] = int16_t(std::lrint(16000 * std::sin(2 * kPi * 440 * i / 22050.0)));
    WaveFormat f{kWaveFormatPcm, 1, 22050, 44100, 2, 16, 0};
    DSBufferDesc desc;
    desc.flags = 0x101E8;
    desc.bufferBytes = kFrames * 2;
    desc.format = &f;
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, dsblock::kEntireBuffer), DS_OK);
    std::memcpy(p1, tone.data(), n1);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b->SetPan(602), DS_OK); // the left side at half

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Two seconds of output after the tone's first sample, so the capture
    // holds several loop boundaries. The driver writes silence until the
    // mixer's first block, which on a busy machine comes late.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (FramesAfterSilence(testsupport::ReadFile(capture)) <= 88200 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b->Release();
    device->Release();
    host.reset(); // closes the device, so the file is complete

    std::string raw = testsupport::ReadFile(capture);
    ASSERT_GT(FramesAfterSilence(raw), 88200u);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    size_t frames = out.size() / 2;
    size_t start = 0;
    while (start < frames && out[2 * start] == 0 && out[2 * start + 1] == 0)
        ++start;
    ASSERT_LT(start + 88200, frames);

    // Level and pan over 1.5 s; pitch from the rising zero crossings; no step
    // between neighbouring samples larger than the tone's steepest slope
    // (a click at the loop boundary would be one).
    const size_t span = 66150;
    int peakLeft = 0, peakRight = 0, crossings = 0, largestStep = 0;
    for (size_t i = start; i < start + span; ++i) {
        int l = out[2 * i], r = out[2 * i + 1];
        peakLeft = std::max(peakLeft, std::abs(l));
        peakRight = std::max(peakRight, std::abs(r));
        if (i > start) {
            int previous = out[2 * (i - 1) + 1];
            if (previous < 0 && r >= 0)
                ++crossings;
            largestStep = std::max(largestStep, std::abs(r - previous));
        }
    }
    EXPECT_NEAR(peakRight, 16000, 100);
    EXPECT_NEAR(peakLeft, 8000, 60);
    EXPECT_NEAR(crossings / 1.5, 440.0, 2.0);
    const double steepest = 2 * kPi * 440 / 44100 * 16000; // about 1003 a sample
    EXPECT_LE(largestStep, steepest * 1.05);
}

} // namespace
