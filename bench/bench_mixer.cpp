// The sound mixer at a busy moment: 32 buffers play at once, at mixed rates,
// depths and channel counts, with volume, pan and 3D settings, three of them
// streaming rings (8 segments of 88,200 bytes) whose played segment is
// refilled as it passes, as the sound library's worker does. Each iteration
// mixes one 512-frame block of the audio callback.
//
// The counter "core_share" is the processor time one second of audio costs
// (printed in seconds: "4ms" is 0.4 % of one core while all 32 play).
#include "platform/sound/DirectSound.h"
#include "platform/host/HeadlessHost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

constexpr uint32_t kSegment = 88200;
constexpr size_t kBlock = 512;

WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels)
{
    return WaveFormat{kWaveFormatPcm, channels, rate, rate * channels * bits / 8u,
                      uint16_t(channels * bits / 8), bits, 0};
}

void FillNoise(DirectSoundBuffer* b, uint32_t offset, uint32_t bytes, uint32_t seed)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK)
        return;
    auto fill = [&seed](void* p, uint32_t n) {
        auto* bytesOut = static_cast<uint8_t*>(p);
        for (uint32_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytesOut[i] = uint8_t(seed >> 16);
        }
    };
    fill(p1, n1);
    if (p2)
        fill(p2, n2);
    b->Unlock(p1, n1, p2, n2);
}

void BM_Mix32Buffers(benchmark::State& state)
{
    HeadlessHostSettings settings;
    settings.audio = HeadlessAudio::Pulled;
    HeadlessHost host(settings);
    ScopedCurrentHost scope(&host);
    DirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    device->SetCooperativeLevel(nullptr, dsscl::kPriority);

    const WaveFormat formats[] = {Pcm(22050, 16, 1), Pcm(44100, 16, 2), Pcm(11025, 8, 1),
                                  Pcm(22050, 16, 2), Pcm(32000, 16, 1), Pcm(48000, 8, 2)};
    std::vector<DirectSoundBuffer*> buffers;
    std::vector<DirectSoundBuffer*> streams;
    for (int i = 0; i < 32; ++i) {
        const bool streaming = i < 3;
        const WaveFormat& f = streaming ? formats[3] : formats[size_t(i) % 6];
        DSBufferDesc desc;
        desc.format = &f;
        desc.flags = streaming ? (0x101A0 | 0x8) : (i % 4 == 0 ? 0x101B8 : 0x101E8);
        desc.bufferBytes = streaming ? 8 * kSegment : f.avgBytesPerSec * uint32_t(1 + i % 3);
        DirectSoundBuffer* b = nullptr;
        if (device->CreateSoundBuffer(desc, &b, nullptr) != DS_OK) {
            state.SkipWithError("buffer creation failed");
            return;
        }
        FillNoise(b, 0, desc.bufferBytes, uint32_t(i + 1));
        b->SetVolume(-100 * (i % 10));
        if (desc.flags & 0x40)
            b->SetPan(-3000 + 200 * i);
        if (desc.flags & 0x10) {
            void* iface = nullptr;
            if (b->QueryInterface(DSInterfaceId::Buffer3D, &iface) == DS_OK) {
                auto* b3 = static_cast<DirectSound3DBuffer*>(iface);
                b3->SetPosition(float(i % 5) - 2, 0, 3, DS3D_IMMEDIATE);
                b3->Release();
            }
        }
        if (i % 7 == 0 && !streaming)
            b->SetFrequency(f.samplesPerSec * 3 / 2);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
        if (streaming)
            streams.push_back(b);
    }

    std::vector<int16_t> out(kBlock * 2);
    std::vector<uint32_t> refilled(streams.size(), 0); // the next segment to refill
    for (auto _ : state) {
        MixSoundFrames(out.data(), kBlock);
        // A stream's passed segment is written again, behind its play cursor.
        for (size_t s = 0; s < streams.size(); ++s) {
            uint32_t play = 0;
            streams[s]->GetCurrentPosition(&play, nullptr);
            uint32_t current = play / kSegment;
            while (refilled[s] != current) {
                FillNoise(streams[s], refilled[s] * kSegment, kSegment, refilled[s] + 7);
                refilled[s] = (refilled[s] + 1) % 8;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    const double audioSeconds = double(state.iterations()) * kBlock / kMixerOutputRate;
    state.counters["core_share"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    for (DirectSoundBuffer* b : buffers)
        b->Release();
    device->Release();
}
BENCHMARK(BM_Mix32Buffers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
