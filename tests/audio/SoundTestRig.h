// What the sound tests share: a headless host whose mixer follows a virtual
// clock, and sounds made the way the manager makes them (a secondary buffer
// over a wave source, with a stop notification for a non-looping static
// sound and one per segment for a stream).
#pragma once

#include "audio/Sound.h"
#include "audio/SoundMgr.h"
#include "audio/WaveFile.h"
#include "core/storage/MemStg.h"
#include "platform/system/Clock.h"
#include "platform/sound/DirectSound.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"
#include "tests/audio/AudioTestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <list>
#include <thread>

namespace audiotest {

constexpr uint32_t kStaticFlags = 0x101E8;
constexpr uint32_t kStreamFlags = 0x101A8;
constexpr uint32_t kSegments = 8;
constexpr uint32_t kSegmentBytes = 88200;

// Waits (in real time, generously) for something the worker thread does.
template <class Predicate>
bool WaitUntil(Predicate done)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

inline platform::DirectSoundBuffer* MakeBuffer(platform::DirectSound* device, const platform::WaveFormat& format,
                                               uint32_t bytes, uint32_t flags)
{
    platform::DSBufferDesc desc;
    desc.size = 36;
    desc.flags = flags;
    desc.bufferBytes = bytes;
    desc.format = &format;
    platform::DirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer, nullptr), platform::DS_OK);
    return buffer;
}

inline Sound::NotifyEvent* AddNotifications(platform::DirectSoundBuffer* buffer, const std::vector<uint32_t>& offsets)
{
    void* found = nullptr;
    EXPECT_EQ(buffer->QueryInterface(platform::DSInterfaceId::Notify, &found), platform::DS_OK);
    auto* notify = static_cast<platform::DirectSoundNotify*>(found);
    auto* event = new Sound::NotifyEvent;
    std::vector<platform::DSPositionNotify> positions;
    for (uint32_t offset : offsets)
        positions.push_back({offset, event->GetEvent()});
    EXPECT_EQ(notify->SetNotificationPositions(uint32_t(positions.size()), positions.data()), platform::DS_OK);
    notify->Release();
    return event;
}

// A static sound over WAV bytes the caller keeps alive.
inline Sound::Sound_t* MakeStatic(Sound::SoundMgr_t* manager, platform::DirectSound* device, const Bytes& wav,
                                  bool loop, bool release = false, int32_t group = 1)
{
    auto* source = new Sound::WaveWavFile_t;
    source->Open(wav.data(), uint32_t(wav.size()));
    uint32_t size = source->GetDataSize();
    platform::DirectSoundBuffer* buffer = MakeBuffer(device, source->GetFormat(), size, kStaticFlags);
    Sound::NotifyEvent* notify = loop ? nullptr : AddNotifications(buffer, {platform::DSBPN_OFFSETSTOP});
    auto* sound = new Sound::Sound_t(group, manager, buffer, size, source, notify, loop, release);
    if (notify)
        notify->SetOwner(sound);
    return sound;
}

// A streaming sound over a copy of a WAV or Ogg file image.
inline Sound::StreamingSound_t* MakeStream(Sound::SoundMgr_t* manager, platform::DirectSound* device,
                                           const Bytes& file, bool ogg, bool loop, bool release = false,
                                           int32_t group = 3)
{
    Sound::WaveFile_t* source = ogg ? static_cast<Sound::WaveFile_t*>(new Sound::WaveOggFile_t)
                                    : static_cast<Sound::WaveFile_t*>(new Sound::WaveWavFile_t);
    source->OpenDescr(NewMemFileDescr(file.data(), uint32_t(file.size()), true));
    const uint32_t ring = kSegments * kSegmentBytes;
    platform::DirectSoundBuffer* buffer = MakeBuffer(device, source->GetFormat(), ring, kStreamFlags);
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < kSegments; ++i)
        offsets.push_back(kSegmentBytes * i + kSegmentBytes - 1);
    Sound::NotifyEvent* notify = AddNotifications(buffer, offsets);
    auto* sound =
        new Sound::StreamingSound_t(group, manager, buffer, ring, source, kSegmentBytes, notify, loop, release);
    notify->SetOwner(sound);
    return sound;
}

// The bytes of a buffer (read through a lock of the whole buffer).
inline Bytes BufferBytes(platform::DirectSoundBuffer* buffer, uint32_t offset, uint32_t bytes)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    EXPECT_EQ(buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), platform::DS_OK);
    Bytes out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    if (p2)
        out.insert(out.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
    buffer->Unlock(p1, n1, p2, n2);
    return out;
}

inline int32_t BufferVolume(platform::DirectSoundBuffer* buffer)
{
    int32_t volume = 1;
    EXPECT_EQ(buffer->GetVolume(&volume), platform::DS_OK);
    return volume;
}

// The headless host on a virtual clock: the mixer moves only when the test
// moves the clock.
struct HeadlessSound {
    platform::VirtualClock clock;
    platform::HeadlessHost host;
    platform::ScopedCurrentHost scope{&host};

    HeadlessSound() = default;
    explicit HeadlessSound(const platform::HeadlessHostSettings& settings) : host(settings) {}
};

} // namespace audiotest
