// Where the sound stand-in's mixer output goes. The game's host plays it
// through an SDL audio device, whose own thread pulls the mixer; a headless
// host pulls it itself as the platform clock moves, and keeps what came out
// for tests to inspect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// An open SDL audio device: 44,100 Hz, stereo, 16-bit (SDL converts when the
// device wants another format). Its callback mixes into the device's buffer
// and takes no lock but the mixer's.
class SdlAudioOutput {
public:
    // Null (error tells why) when SDL has no audio device to open. SDL's
    // driver is chosen as SDL chooses it (SDL_AUDIODRIVER).
    static std::unique_ptr<SdlAudioOutput> Open(std::string* error = nullptr);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // The frames of one callback block, and SDL's driver name.
    int BlockFrames() const { return mBlockFrames; }
    std::string DriverName() const;

private:
    SdlAudioOutput() = default;
    uint32_t mDevice = 0;
    int mBlockFrames = 0;
};

// Pulls the mixer on the platform clock: each Pull mixes the frames that
// became due since the previous one (44,100 a second of the clock), and the
// newest of them are kept. A clock that went back (a virtual clock was put
// in), or more than a minute due at once (one was taken away), starts the
// count afresh without mixing. While nothing plays the frames are silence
// and the mixer is not asked.
class AudioPump {
public:
    explicit AudioPump(size_t keptFrames);
    AudioPump(const AudioPump&) = delete;
    AudioPump& operator=(const AudioPump&) = delete;

    void Pull();
    // Mixes exactly `frames` frames now, whatever the clock says.
    void MixFrames(size_t frames);

    // Every frame produced since the pump was made.
    uint64_t FramesMixed() const;
    // The kept frames, oldest first, interleaved left and right; or only
    // the newest `newestFrames` of them (a test that listens as it plays
    // reads what came since it last listened, not the whole minute kept).
    std::vector<int16_t> KeptOutput() const;
    std::vector<int16_t> KeptOutput(size_t newestFrames) const;
    void ClearKept();

private:
    void Produce(size_t frames); // under mLock
    void Keep(const int16_t* samples, size_t frames, bool silence);

    mutable std::mutex mLock;
    size_t mKeptFrames;
    std::vector<int16_t> mRing; // mKeptFrames stereo frames
    size_t mRingHead = 0;       // next frame written
    size_t mRingCount = 0;
    uint64_t mFramesMixed = 0;
    bool mStarted = false;
    int64_t mBaseNs = 0;        // clock reading the count starts from
    int64_t mLastNs = 0;
    uint64_t mDueSinceBase = 0; // frames produced since mBaseNs
    std::vector<int16_t> mScratch;
};

} // namespace platform
