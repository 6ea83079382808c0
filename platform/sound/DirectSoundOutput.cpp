#include "platform/sound/DirectSoundOutput.h"

#include "platform/system/Clock.h"
#include "platform/system/Sync.h"
#include "platform/sound/DirectSound.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// 512 frames are 11.6 ms: well inside the 20 ms the sound library's fades
// and stream refills are paced at.
constexpr int kBlockFrames = 512;

void MixCallback(void* /*user*/, Uint8* stream, int length)
{
    MixSoundFrames(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
}

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) {
            *error = "SDL_InitSubSystem: ";
            *error += SDL_GetError();
        }
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kMixerOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBlockFrames;
    want.callback = &MixCallback;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (error) {
            *error = "SDL_OpenAudioDevice: ";
            *error += SDL_GetError();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    output->mDevice = device;
    output->mBlockFrames = have.samples ? int(have.samples) : kBlockFrames;
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (mDevice) {
        // Closing waits for a callback that is running.
        SDL_CloseAudioDevice(mDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::string SdlAudioOutput::DriverName() const
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

namespace {
constexpr uint64_t kLongestCatchUp = uint64_t(kMixerOutputRate) * 60;
}

AudioPump::AudioPump(size_t keptFrames) : mKeptFrames(keptFrames), mRing(keptFrames * 2) {}

void AudioPump::Pull()
{
    std::lock_guard<std::mutex> guard(mLock);
    int64_t now = PerformanceCounter();
    if (!mStarted || now < mLastNs) {
        mStarted = true;
        mBaseNs = now;
        mDueSinceBase = 0;
    }
    mLastNs = now;
    const int64_t elapsed = now - mBaseNs;
    const uint64_t due = uint64_t(elapsed / 1000000000) * kMixerOutputRate +
                         uint64_t(elapsed % 1000000000) * kMixerOutputRate / 1000000000;
    if (due <= mDueSinceBase)
        return;
    uint64_t owed = due - mDueSinceBase;
    if (owed > kLongestCatchUp) {
        // The clock was changed (a virtual clock went away), or nothing
        // pulled for a very long time: start the count afresh.
        mBaseNs = now;
        mDueSinceBase = 0;
        return;
    }
    mDueSinceBase = due;
    Produce(size_t(owed));
}

void AudioPump::MixFrames(size_t frames)
{
    std::lock_guard<std::mutex> guard(mLock);
    Produce(frames);
}

void AudioPump::Produce(size_t frames)
{
    // In the blocks an audio device pulls, and the workers woken by each
    // block's notifications (a stream's segment to refill, a sound's end)
    // have done their part before the next block is mixed, as a device's
    // worker keeps pace in real time.
    constexpr size_t kStep = size_t(kBlockFrames);
    while (frames > 0) {
        size_t count = std::min(frames, kStep);
        if (!SoundMixerBusy()) {
            // Nothing plays: the rest is silence, and only the kept part of
            // it needs writing.
            Keep(nullptr, std::min(frames, mKeptFrames), true);
            mFramesMixed += frames;
            return;
        }
        mScratch.resize(count * 2);
        MixSoundFrames(mScratch.data(), count);
        Keep(mScratch.data(), count, false);
        mFramesMixed += count;
        frames -= count;
        SettleWaits();
    }
}

void AudioPump::Keep(const int16_t* samples, size_t frames, bool silence)
{
    if (mKeptFrames == 0)
        return;
    if (frames > mKeptFrames) {
        if (samples)
            samples += (frames - mKeptFrames) * 2;
        frames = mKeptFrames;
    }
    // Up to the ring's end, then from its start.
    size_t left = frames;
    while (left > 0) {
        const size_t run = std::min(left, mKeptFrames - mRingHead);
        int16_t* slot = &mRing[mRingHead * 2];
        if (silence) {
            std::fill_n(slot, run * 2, int16_t(0));
        } else {
            std::copy_n(samples, run * 2, slot);
            samples += run * 2;
        }
        mRingHead = (mRingHead + run) % mKeptFrames;
        left -= run;
    }
    mRingCount = std::min(mRingCount + frames, mKeptFrames);
}

uint64_t AudioPump::FramesMixed() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFramesMixed;
}

std::vector<int16_t> AudioPump::KeptOutput() const
{
    return KeptOutput(mKeptFrames);
}

std::vector<int16_t> AudioPump::KeptOutput(size_t newestFrames) const
{
    std::lock_guard<std::mutex> guard(mLock);
    const size_t count = std::min(mRingCount, newestFrames);
    std::vector<int16_t> out;
    if (count == 0)
        return out;
    // The oldest frame asked for to the ring's end, then from its start: a
    // test that listens as it plays reads this often (copied straight in,
    // not first cleared).
    out.reserve(count * 2);
    const size_t start = (mRingHead + mKeptFrames - count) % mKeptFrames;
    const size_t first = std::min(count, mKeptFrames - start);
    const auto ring = mRing.begin();
    out.insert(out.end(), ring + static_cast<std::ptrdiff_t>(start * 2),
               ring + static_cast<std::ptrdiff_t>((start + first) * 2));
    out.insert(out.end(), ring, ring + static_cast<std::ptrdiff_t>((count - first) * 2));
    return out;
}

void AudioPump::ClearKept()
{
    std::lock_guard<std::mutex> guard(mLock);
    mRingHead = 0;
    mRingCount = 0;
}

} // namespace platform
