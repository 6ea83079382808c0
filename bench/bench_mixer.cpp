// The sound mixer at a busy moment: 32 buffers play at once, at mixed rates,
// depths and channel counts, with volume, pan and 3D settings, three of them
// streaming rings (8 segments of 88,200 bytes) whose played segment is
// refilled as it passes, as the sound library's worker does. Each iteration
// mixes one 512-frame block of the audio callback.
//
// BM_Mix32Buffers is our mixer; BM_PlainMixer32Voices mixes the same 32
// voices (the same samples, rates, levels and looping, the streams refilled
// alike) with a plain loop written here: a 32.32 cursor per voice, linear
// interpolation, the voice's left and right gains, a float sum and a clamp
// to 16 bits. Its counter "max_diff" is the largest difference between its
// output and ours over the first blocks (a check that both do the same
// work). After the runs the ratio of the two is printed (CPU time, medians
// when repeated).
//
// The counter "core_share" is the processor time one second of audio costs
// (printed in seconds: "4ms" is 0.4 % of one core while all 32 play).
#include "platform/sound/DirectSound.h"
#include "platform/host/HeadlessHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

constexpr uint32_t kSegment = 88200;
constexpr size_t kBlock = 512;
constexpr int kVoices = 32;

WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels)
{
    return WaveFormat{kWaveFormatPcm, channels, rate, rate * channels * bits / 8u,
                      uint16_t(channels * bits / 8), bits, 0};
}

// One voice of the scene, as both mixers are given it.
struct VoiceSetup {
    WaveFormat format;
    uint32_t flags = 0;
    uint32_t bytes = 0;
    bool streaming = false;
    int32_t volume = 0;
    int32_t pan = 0;    // only with the pan control
    bool has3D = false; // at (x, 0, 3) before the default listener
    float x = 0;
    uint32_t frequency = 0; // 0: the format's own rate
};

std::vector<VoiceSetup> Scene()
{
    const WaveFormat formats[] = {Pcm(22050, 16, 1), Pcm(44100, 16, 2), Pcm(11025, 8, 1),
                                  Pcm(22050, 16, 2), Pcm(32000, 16, 1), Pcm(48000, 8, 2)};
    std::vector<VoiceSetup> voices;
    for (int i = 0; i < kVoices; ++i) {
        VoiceSetup v;
        v.streaming = i < 3;
        v.format = v.streaming ? formats[3] : formats[size_t(i) % 6];
        v.flags = v.streaming ? (0x101A0 | 0x8) : (i % 4 == 0 ? 0x101B8 : 0x101E8);
        v.bytes = v.streaming ? 8 * kSegment : v.format.avgBytesPerSec * uint32_t(1 + i % 3);
        v.volume = -100 * (i % 10);
        if (v.flags & 0x40)
            v.pan = -3000 + 200 * i;
        v.has3D = (v.flags & 0x10) != 0;
        v.x = float(i % 5) - 2;
        if (i % 7 == 0 && !v.streaming)
            v.frequency = v.format.samplesPerSec * 3 / 2;
        voices.push_back(v);
    }
    return voices;
}

// The bytes a voice's samples hold from `offset` on: a fixed pseudo-random
// noise per seed, made once, so that refilling a stream costs a copy, as a
// worker's ready decoded block does.
const std::vector<uint8_t>& Noise(uint32_t seed, uint32_t bytes)
{
    static std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> made;
    std::vector<uint8_t>& n = made[{seed, bytes}];
    if (n.empty()) {
        n.resize(bytes);
        for (uint32_t i = 0; i < bytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            n[i] = uint8_t(seed >> 16);
        }
    }
    return n;
}

void FillNoise(DirectSoundBuffer* b, uint32_t offset, uint32_t bytes, uint32_t seed)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK)
        return;
    const std::vector<uint8_t>& noise = Noise(seed, bytes);
    std::memcpy(p1, noise.data(), n1);
    if (p2)
        std::memcpy(p2, noise.data() + n1, n2);
    b->Unlock(p1, n1, p2, n2);
}

// --- Our mixer ------------------------------------------------------------------------------

struct OurScene {
    DirectSound* device = nullptr;
    std::vector<DirectSoundBuffer*> buffers;
    std::vector<DirectSoundBuffer*> streams;

    bool Open()
    {
        if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK)
            return false;
        device->SetCooperativeLevel(nullptr, dsscl::kPriority);
        uint32_t seed = 1;
        for (const VoiceSetup& v : Scene()) {
            DSBufferDesc desc;
            desc.format = &v.format;
            desc.flags = v.flags;
            desc.bufferBytes = v.bytes;
            DirectSoundBuffer* b = nullptr;
            if (device->CreateSoundBuffer(desc, &b, nullptr) != DS_OK)
                return false;
            buffers.push_back(b);
            FillNoise(b, 0, v.bytes, seed++);
            b->SetVolume(v.volume);
            if (v.flags & 0x40)
                b->SetPan(v.pan);
            if (v.has3D) {
                void* iface = nullptr;
                if (b->QueryInterface(DSInterfaceId::Buffer3D, &iface) == DS_OK) {
                    auto* b3 = static_cast<DirectSound3DBuffer*>(iface);
                    b3->SetPosition(v.x, 0, 3, DS3D_IMMEDIATE);
                    b3->Release();
                }
            }
            if (v.frequency)
                b->SetFrequency(v.frequency);
            b->Play(0, 0, DSBPLAY_LOOPING);
            if (v.streaming)
                streams.push_back(b);
        }
        return true;
    }
    ~OurScene()
    {
        for (DirectSoundBuffer* b : buffers)
            b->Release();
        if (device)
            device->Release();
    }
};

// --- The plain mixer ------------------------------------------------------------------------

struct PlainVoice {
    std::vector<uint8_t> samples;
    int bits = 16;
    int channels = 1;
    uint32_t frames = 0;
    uint64_t position = 0; // 32.32 frames
    uint64_t step = 0;
    float left = 1;
    float right = 1;
    bool looping = true;
    bool playing = true;
};

float Gain(double hundredthsDb)
{
    if (hundredthsDb <= DSBVOLUME_MIN)
        return 0.0f;
    return float(std::pow(10.0, hundredthsDb / 2000.0));
}

PlainVoice PlainOf(const VoiceSetup& v, uint32_t seed)
{
    PlainVoice p;
    p.samples = Noise(seed, v.bytes);
    p.bits = v.format.bitsPerSample;
    p.channels = v.format.channels;
    p.frames = v.bytes / v.format.blockAlign;
    const uint32_t rate = v.frequency ? v.frequency : v.format.samplesPerSec;
    p.step = (uint64_t(rate) << 32) / uint64_t(kMixerOutputRate);
    double left = v.volume, right = v.volume;
    if (v.pan > 0)
        left -= v.pan;
    else
        right += v.pan;
    if (v.has3D) {
        // Distance rolloff from a minimum distance of 1, the far ear 20 dB
        // quieter for a sound straight to one side.
        const double distance = std::sqrt(double(v.x) * v.x + 9.0);
        const double db = 2000.0 * std::log10(1.0 / distance);
        const double side = v.x / distance;
        left += db - (side > 0 ? side * 2000.0 : 0.0);
        right += db + (side < 0 ? side * 2000.0 : 0.0);
    }
    if (v.volume > DSBVOLUME_MIN) {
        p.left = Gain(left);
        p.right = Gain(right);
    } else {
        p.left = p.right = 0;
    }
    return p;
}

template <int Bits>
float Sample(const uint8_t* p)
{
    if constexpr (Bits == 8) {
        return float(int(*p) - 128) * 256.0f;
    } else {
        int16_t v;
        std::memcpy(&v, p, 2);
        return float(v);
    }
}

template <int Bits, int Channels>
void PlainMixVoice(PlainVoice& v, float* acc, size_t frames)
{
    constexpr size_t sampleBytes = Bits / 8;
    constexpr size_t block = sampleBytes * Channels;
    const uint8_t* data = v.samples.data();
    const uint64_t end = uint64_t(v.frames) << 32;
    for (size_t i = 0; i < frames; ++i) {
        const uint32_t frame = uint32_t(v.position >> 32);
        uint32_t next = frame + 1;
        if (next == v.frames)
            next = v.looping ? 0 : frame;
        const float t = float(uint32_t(v.position)) * (1.0f / 4294967296.0f);
        const uint8_t* a = data + frame * block;
        const uint8_t* b = data + next * block;
        const float l0 = Sample<Bits>(a);
        const float left = l0 + (Sample<Bits>(b) - l0) * t;
        float right = left;
        if constexpr (Channels == 2) {
            const float r0 = Sample<Bits>(a + sampleBytes);
            right = r0 + (Sample<Bits>(b + sampleBytes) - r0) * t;
        }
        acc[2 * i] += left * v.left;
        acc[2 * i + 1] += right * v.right;
        v.position += v.step;
        if (v.position >= end) {
            if (!v.looping) {
                v.playing = false;
                v.position = 0;
                return;
            }
            v.position -= end;
        }
    }
}

void PlainMix(std::vector<PlainVoice>& voices, std::vector<float>& acc, int16_t* out, size_t frames)
{
    std::fill(acc.begin(), acc.begin() + std::ptrdiff_t(frames * 2), 0.0f);
    for (PlainVoice& v : voices) {
        if (!v.playing)
            continue;
        if (v.bits == 8)
            v.channels == 1 ? PlainMixVoice<8, 1>(v, acc.data(), frames) : PlainMixVoice<8, 2>(v, acc.data(), frames);
        else
            v.channels == 1 ? PlainMixVoice<16, 1>(v, acc.data(), frames)
                            : PlainMixVoice<16, 2>(v, acc.data(), frames);
    }
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = int16_t(std::clamp(std::lrint(acc[i]), -32768L, 32767L));
}

// A stream's passed segment is written again, behind its play cursor.
template <class PlayOf, class Write>
void Refill(std::vector<uint32_t>& refilled, PlayOf playOf, Write refill)
{
    for (size_t s = 0; s < refilled.size(); ++s) {
        const uint32_t current = playOf(s) / kSegment;
        while (refilled[s] != current) {
            refill(s, refilled[s]);
            refilled[s] = (refilled[s] + 1) % 8;
        }
    }
}

// The refills' noise is made before the timed runs.
void MakeStreamNoise()
{
    for (uint32_t segment = 0; segment < 8; ++segment)
        Noise(segment + 7, kSegment);
}

void SetCoreShare(benchmark::State& state)
{
    const double audioSeconds = double(state.iterations()) * kBlock / kMixerOutputRate;
    state.counters["core_share"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mix32Buffers(benchmark::State& state)
{
    HeadlessHostSettings settings;
    settings.audio = HeadlessAudio::Pulled;
    HeadlessHost host(settings);
    ScopedCurrentHost scope(&host);
    OurScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no sound device or buffer");
        return;
    }
    MakeStreamNoise();
    std::vector<int16_t> out(kBlock * 2);
    std::vector<uint32_t> refilled(scene.streams.size(), 0); // the next segment to refill
    for (auto _ : state) {
        MixSoundFrames(out.data(), kBlock);
        Refill(
            refilled,
            [&](size_t s) {
                uint32_t play = 0;
                scene.streams[s]->GetCurrentPosition(&play, nullptr);
                return play;
            },
            [&](size_t s, uint32_t segment) {
                FillNoise(scene.streams[s], segment * kSegment, kSegment, segment + 7);
            });
        benchmark::DoNotOptimize(out.data());
    }
    SetCoreShare(state);
}
BENCHMARK(BM_Mix32Buffers)->Unit(benchmark::kMicrosecond);

void BM_PlainMixer32Voices(benchmark::State& state)
{
    std::vector<PlainVoice> voices;
    uint32_t seed = 1;
    for (const VoiceSetup& v : Scene())
        voices.push_back(PlainOf(v, seed++));
    std::vector<float> acc(kBlock * 2);
    std::vector<int16_t> out(kBlock * 2);

    // Both mixers from the start over the first blocks: the same sound.
    {
        HeadlessHostSettings settings;
        settings.audio = HeadlessAudio::Pulled;
        HeadlessHost host(settings);
        ScopedCurrentHost scope(&host);
        OurScene ours;
        if (!ours.Open()) {
            state.SkipWithError("no sound device or buffer");
            return;
        }
        std::vector<PlainVoice> check = voices;
        std::vector<int16_t> theirs(kBlock * 2);
        int maxDiff = 0;
        for (int block = 0; block < 64; ++block) {
            MixSoundFrames(theirs.data(), kBlock);
            PlainMix(check, acc, out.data(), kBlock);
            for (size_t i = 0; i < out.size(); ++i)
                maxDiff = std::max(maxDiff, std::abs(int(out[i]) - int(theirs[i])));
        }
        state.counters["max_diff"] = maxDiff;
    }

    MakeStreamNoise();
    std::vector<uint32_t> refilled(3, 0);
    for (auto _ : state) {
        PlainMix(voices, acc, out.data(), kBlock);
        Refill(
            refilled, [&](size_t s) { return uint32_t(voices[s].position >> 32) * 4; },
            [&](size_t s, uint32_t segment) {
                const std::vector<uint8_t>& noise = Noise(segment + 7, kSegment);
                std::memcpy(voices[s].samples.data() + segment * kSegment, noise.data(), kSegment);
            });
        benchmark::DoNotOptimize(out.data());
    }
    SetCoreShare(state);
}
BENCHMARK(BM_PlainMixer32Voices)->Unit(benchmark::kMicrosecond);

// Prints as the console does and keeps each run's CPU time (the median of
// repetitions when there are some) for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    mMedian[name] = r.GetAdjustedCPUTime();
            } else {
                mRuns[name].push_back(r.GetAdjustedCPUTime());
            }
        }
    }

    double Time(const std::string& name) const
    {
        if (auto m = mMedian.find(name); m != mMedian.end())
            return m->second;
        auto r = mRuns.find(name);
        if (r == mRuns.end() || r->second.empty())
            return 0;
        return r->second.back();
    }

private:
    std::map<std::string, double> mMedian;
    std::map<std::string, std::vector<double>> mRuns;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_Mix32Buffers");
    const double plain = reporter.Time("BM_PlainMixer32Voices");
    if (ours > 0 && plain > 0)
        std::printf("Our mixer %.1f us, the plain mixer %.1f us a block: %.2f x (goal at most 1.1 x)\n", ours, plain,
                    ours / plain);
    benchmark::Shutdown();
    return 0;
}
