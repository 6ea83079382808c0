// The manager's side of making sounds from descriptions, and its operations
// on sounds by handle, by group and in 3D.
#include "audio/SndError.h"
#include "audio/Sound.h"
#include "audio/SoundDescr.h"
#include "audio/SoundMgr.h"
#include "audio/WaveFile.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace Sound {

namespace {

using namespace platform::dsbcaps;

constexpr uint32_t kStaticFlags = kGetCurrentPosition2 | kCtrlPositionNotify | kCtrlVolume | kCtrlPan |
                                  kCtrlFrequency | kLocSoftware; // 0x101E8
// DirectSound does not allow pan control together with 3D control, so kCtrl3D stands in for
// kCtrlPan here.
constexpr uint32_t kStatic3DFlags = kGetCurrentPosition2 | kCtrlPositionNotify | kCtrlVolume | kCtrl3D |
                                    kCtrlFrequency | kLocSoftware; // 0x101B8
constexpr uint32_t kStreamingFlags =
    kGetCurrentPosition2 | kCtrlPositionNotify | kCtrlVolume | kCtrlFrequency; // 0x101A0

// One second of 22050 Hz 16-bit stereo per segment, eight to the ring.
constexpr uint32_t kStreamSegments = 8;
// 22050 * 2 channels * 2 bytes = 88200, so the ring is 705600 bytes, 8 seconds. The size is fixed
// while the format is the file's own: at 44100 Hz a segment of 16-bit stereo lasts half a second.
constexpr uint32_t kStreamSegmentBytes = 88200;

bool Failed(int32_t result)
{
    return result < 0;
}

// A source over a description's cached bytes that keeps them alive for as
// long as it exists: the sound owns its source, so the samples outlive any
// change of the description's wave. The holder is the first base, so it
// lets go only after the source has closed its memory file.
struct WaveHolder {
    SharedWave wave;
};

class HeldWavFile_t : private WaveHolder, public WaveWavFile_t {
public:
    explicit HeldWavFile_t(SharedWave held) : WaveHolder{std::move(held)} {}
};

class HeldOggFile_t : private WaveHolder, public WaveOggFile_t {
public:
    explicit HeldOggFile_t(SharedWave held) : WaveHolder{std::move(held)} {}
};

// Releases what buffer creation got so far when a step fails.
struct BufferParts {
    platform::DirectSoundBuffer* buffer = nullptr;
    platform::DirectSoundNotify* notify = nullptr;
    NotifyEvent* event = nullptr;

    // Runs on success too, so code that hands a part on must null its pointer here first. The
    // buffer goes last, after the interface got from it and the event its notifications signal.
    ~BufferParts()
    {
        if (notify)
            notify->Release();
        if (event) {
            event->Close();
            delete event;
        }
        if (buffer)
            buffer->Release();
    }
};

void CloseFileNoThrow(FileDescr_t* file)
{
    CloseWaveFile(file);
}

} // namespace

uint32_t StaticBufferFlags(const SoundDescr_t& descr)
{
    if (!descr.HasFlag(kFlagIs3D))
        return kStaticFlags;
    // Muting at the maximum distance means something just for a 3D buffer, so the flag is looked
    // at after the 2D case has returned.
    return kStatic3DFlags | (descr.HasFlag(kFlagMuteAfterMaxDistance) ? kMute3DAtMaxDistance : 0);
}

uint32_t StreamingBufferFlags(const SoundDescr_t& descr)
{
    // A 3D stream without muting gets kCtrl3D on top and ends at 0x101B8, the same value as
    // kStatic3DFlags.
    uint32_t flags = kStreamingFlags | kLocSoftware;
    if (descr.HasFlag(kFlagIs3D))
        flags |= kCtrl3D;
    if (descr.HasFlag(kFlagMuteAfterMaxDistance))
        flags |= kMute3DAtMaxDistance;
    return flags;
}

// Makes and lists the sound without calling Play; PlayHandle does that by its handle. A silent
// manager or a null description gives null.
Sound_t* SoundMgr_t::PlayStatic(const SoundDescr_t* descr, EndFunction endFunction, uint32_t endArgument)
{
    if (!mDevice || !descr)
        return nullptr;
    Sound_t* made = nullptr;
    CreateStaticSound(descr->GetGroup(), &made, descr->GetCachedWave(), descr->GetWaveKind(),
                      StaticBufferFlags(*descr), descr->HasFlag(kFlagIsLoop), descr->HasFlag(kFlagDelAfterPlay),
                      descr->IsDecoded());
    // The pointer owns the sound until it is listed: if a setter or AddSound raises, the sound is
    // deleted. The release comes after AddSound, when the manager owns it.
    std::unique_ptr<Sound_t> sound(made);
    if (!sound)
        return nullptr;
    sound->SetEndCallback(endFunction, endArgument);
    sound->SetVolume(descr->GetVolume(), false);
    sound->SetGroupVolume(descr->GetGroupVolume(), true);
    AddSound(sound.get());
    return sound.release();
}

Sound_t* SoundMgr_t::PlayStreamed(const SoundDescr_t* descr, FileDescr_t* file)
{
    if (!descr || !file) {
        CloseFileNoThrow(file);
        return nullptr;
    }
    Sound_t* made = nullptr;
    CreateStreamingSound(descr->GetGroup(), &made, file, descr->GetWaveKind(), StreamingBufferFlags(*descr),
                         kStreamSegments, kStreamSegmentBytes, descr->HasFlag(kFlagIsLoop),
                         descr->HasFlag(kFlagDelAfterPlay));
    std::unique_ptr<Sound_t> sound(made);
    if (!sound)
        return nullptr;
    // Done before AddSound, so a sound whose 3D setup raises is deleted without having been in the
    // list.
    if (descr->HasFlag(kFlagIs3D))
        Apply3D(sound.get(), &descr->Get3DParams());
    sound->SetVolume(descr->GetVolume(), false);
    sound->SetGroupVolume(descr->GetGroupVolume(), true);
    AddSound(sound.get());
    return sound.release();
}

void SoundMgr_t::CreateStaticSound(int32_t group, Sound_t** out, const SharedWave& wave, int32_t waveKind,
                                   uint32_t flags, bool loop, bool releaseWhenFinished, bool decoded)
{
    if (out)
        *out = nullptr;
    // Checked before the arguments: on a silent manager even a bad wave gives no error, just a
    // null result.
    if (!mDevice)
        return;
    if (!wave || wave->empty() || !out)
        throw errSnd_e(errSnd_e::kBadParams);

    const uint8_t* data = wave->data();
    const uint32_t size = static_cast<uint32_t>(wave->size());
    std::unique_ptr<WaveFile_t> source;
    // The decoded flag wins over waveKind: an Ogg description whose cached bytes are decoded goes
    // through the WAV source, with InitFormat in place of Open.
    if (waveKind == kWaveWav || decoded) {
        auto wav = std::make_unique<HeldWavFile_t>(wave);
        if (decoded)
            wav->InitFormat(data, size);
        else
            wav->Open(data, size);
        source = std::move(wav);
    } else if (waveKind == kWaveOgg) {
        auto ogg = std::make_unique<HeldOggFile_t>(wave);
        ogg->Open(data, size);
        source = std::move(ogg);
    } else {
        throw errSnd_e(errSnd_e::kBadParams);
    }

    const uint32_t dataSize = source->GetDataSize();
    if (dataSize == 0)
        throw errSnd_e(errSnd_e::kBadFileData);

    BufferParts parts;
    platform::DSBufferDesc desc;
    desc.size = 36;
    desc.flags = flags;
    desc.bufferBytes = dataSize;
    // Points into the source, which must therefore outlive the CreateSoundBuffer call.
    desc.format = &source->GetFormat();
    if (Failed(mDevice->CreateSoundBuffer(desc, &parts.buffer, nullptr)) || !parts.buffer)
        throw errSnd_e(errSnd_e::kCreateBuffer);

    // A looping buffer does not reach an end by itself, so it gets no stop event and the worker
    // does not watch it.
    if (!loop) {
        void* found = nullptr;
        if (Failed(parts.buffer->QueryInterface(platform::DSInterfaceId::Notify, &found)) || !found)
            throw errSnd_e(errSnd_e::kQueryInterface);
        parts.notify = static_cast<platform::DirectSoundNotify*>(found);
        parts.event = new NotifyEvent();
        platform::DSPositionNotify position;
        // This offset signals the event when the buffer stops, whether it played to its end or was
        // stopped by a call.
        position.offset = platform::DSBPN_OFFSETSTOP;
        position.event = parts.event->GetEvent();
        if (Failed(parts.notify->SetNotificationPositions(1, &position)))
            throw errSnd_e(errSnd_e::kSetNotifications);
        parts.notify->Release();
        parts.notify = nullptr;
    }

    NotifyEvent* event = parts.event;
    platform::DirectSoundBuffer* buffer = parts.buffer;
    // Nulled before the constructor runs: if it raises, the sound's side has already taken these
    // parts, and ~BufferParts must not release them again.
    parts.event = nullptr;
    parts.buffer = nullptr;
    // The sound takes over buffer, source and event, also when it raises.
    auto* sound = new Sound_t(group, this, buffer, dataSize, source.release(), event, loop, releaseWhenFinished);
    // Without an owner the worker would find no sound for this event and just clear it.
    if (event)
        event->SetOwner(sound);
    *out = sound;
}

void SoundMgr_t::CreateStreamingSound(int32_t group, Sound_t** out, FileDescr_t* file, int32_t waveKind,
                                      uint32_t flags, uint32_t segmentCount, uint32_t segmentSize, bool loop,
                                      bool releaseWhenFinished)
{
    if (out)
        *out = nullptr;
    if (!mDevice) {
        // The manager is silent, but the file was handed over, so it still has to be closed; the
        // caller gets a null sound and no error.
        CloseFileNoThrow(file);
        return;
    }
    if (!file || !out) {
        CloseFileNoThrow(file);
        throw errSnd_e(errSnd_e::kBadParams);
    }
    std::unique_ptr<WaveFile_t> source;
    if (waveKind == kWaveWav) {
        source = std::make_unique<WaveWavFile_t>();
    } else if (waveKind == kWaveOgg) {
        source = std::make_unique<WaveOggFile_t>();
    } else {
        CloseFileNoThrow(file);
        throw errSnd_e(errSnd_e::kBadParams);
    }
    source->OpenDescr(file); // the source owns the file from here, also when it fails

    const uint32_t bufferSize = segmentCount * segmentSize;
    BufferParts parts;
    platform::DSBufferDesc desc;
    desc.size = 36;
    // The refill depends on position events, so these two flags are set whatever the caller
    // passed.
    desc.flags = flags | kGetCurrentPosition2 | kCtrlPositionNotify;
    desc.bufferBytes = bufferSize;
    desc.format = &source->GetFormat();
    if (Failed(mDevice->CreateSoundBuffer(desc, &parts.buffer, nullptr)) || !parts.buffer)
        throw errSnd_e(errSnd_e::kCreateBuffer);

    void* found = nullptr;
    if (Failed(parts.buffer->QueryInterface(platform::DSInterfaceId::Notify, &found)) || !found)
        throw errSnd_e(errSnd_e::kQueryInterface);
    parts.notify = static_cast<platform::DirectSoundNotify*>(found);
    // Made for looping streams as well, unlike in CreateStaticSound, since the ring has to be
    // refilled either way.
    parts.event = new NotifyEvent();
    std::vector<platform::DSPositionNotify> positions(segmentCount);
    for (uint32_t i = 0; i < segmentCount; ++i) {
        // With segments of 88200 bytes the offsets are 88199, 176399, up to 705599 for the eighth.
        // They share one event, so a signal says that a segment was played, not which one.
        positions[i].offset = segmentSize * i + segmentSize - 1; // the last byte of segment i
        positions[i].event = parts.event->GetEvent();
    }
    if (Failed(parts.notify->SetNotificationPositions(segmentCount, positions.data())))
        throw errSnd_e(errSnd_e::kSetNotifications);
    parts.notify->Release();
    parts.notify = nullptr;

    NotifyEvent* event = parts.event;
    platform::DirectSoundBuffer* buffer = parts.buffer;
    parts.event = nullptr;
    parts.buffer = nullptr;
    auto* sound = new StreamingSound_t(group, this, buffer, bufferSize, source.release(), segmentSize, event, loop,
                                       releaseWhenFinished);
    event->SetOwner(sound);
    *out = sound;
}

// An unknown handle is ignored. AddSound asks for no rebuild, so the request made here is also
// what brings a new sound's event into the worker's table.
void SoundMgr_t::PlayHandle(uint32_t handle, uint32_t fadeInMs)
{
    Korvo::CritSectLock lock(mLock);
    if (Sound_t* sound = FindSound(handle)) {
        sound->Play(fadeInMs);
        RequestRebuild(); // watch its event again
    }
}

void SoundMgr_t::StopSound(uint32_t handle, uint32_t fadeOutMs, bool release)
{
    Korvo::CritSectLock lock(mLock);
    Sound_t* sound = FindSound(handle);
    if (!sound)
        return;
    // Set before the stop, so that the sound is already flagged when it finishes and the next
    // rebuild can delete it. With release false an earlier flag stays as it was.
    if (release)
        sound->SetReleaseWhenFinished(true);
    if (fadeOutMs > 0)
        sound->FadeOut(fadeOutMs);
    else
        sound->Stop();
}

void SoundMgr_t::StopGroup(int32_t group, uint32_t fadeOutMs)
{
    Korvo::CritSectLock lock(mLock);
    for (Sound_t* sound : mSounds)
        sound->SetReleaseWhenFinished(true);
    // A copy: a stop may run an end function that makes or drops sounds.
    std::vector<Sound_t*> targets;
    for (Sound_t* sound : mSounds) {
        // kGroupAllButWorld is not matched as a group of its own but takes every sound outside
        // kGroupWorld; other values must match exactly.
        bool matches = group == kGroupAllButWorld ? sound->GetGroup() != kGroupWorld : sound->GetGroup() == group;
        if (matches)
            targets.push_back(sound);
    }
    for (Sound_t* sound : targets) {
        // Looked up by address without being dereferenced: an earlier stop in this loop may have
        // dropped this sound, leaving a dead pointer in the copy.
        if (std::find(mSounds.begin(), mSounds.end(), sound) == mSounds.end())
            continue;
        if (fadeOutMs > 0)
            sound->FadeOut(fadeOutMs);
        else
            sound->Stop();
    }
}

// Reaches just the sounds listed now; one made later takes the group volume of its description.
void SoundMgr_t::SetGroupVolume(int32_t group, int32_t volume)
{
    Korvo::CritSectLock lock(mLock);
    for (Sound_t* sound : mSounds)
        if (sound->GetGroup() == group)
            sound->SetGroupVolume(volume, true);
}

bool SoundMgr_t::IsPlaying(uint32_t handle)
{
    Korvo::CritSectLock lock(mLock);
    Sound_t* sound = FindSound(handle);
    return sound && sound->IsPlaying();
}

void SoundMgr_t::SetEndCallback(uint32_t handle, EndFunction endFunction, uint32_t endArgument)
{
    Korvo::CritSectLock lock(mLock);
    if (Sound_t* sound = FindSound(handle))
        sound->SetEndCallback(endFunction, endArgument);
}

void SoundMgr_t::Set3DParams(uint32_t handle, const platform::DS3DBufferParams* params)
{
    if (!params || handle == 0)
        throw errSnd_e(errSnd_e::kBadParams);
    Korvo::CritSectLock lock(mLock);
    // An unknown handle raises kBadParams, as Apply3D refuses the null that FindSound gives; the
    // other operations by handle ignore it. Apply3D takes the lock again, which works because it
    // is recursive.
    Apply3D(FindSound(handle), params);
}

void SoundMgr_t::Apply3D(Sound_t* sound, const platform::DS3DBufferParams* params)
{
    if (!sound || !params)
        throw errSnd_e(errSnd_e::kBadParams);
    Korvo::CritSectLock lock(mLock);
    platform::DirectSound3DBuffer* buffer3D = nullptr;
    sound->GetBuffer3D(&buffer3D);
    // Gives back the reference on the early return as well as at the end.
    struct Releaser {
        platform::DirectSound3DBuffer* b;
        ~Releaser() { b->Release(); }
    } releaser{buffer3D};

    const uint32_t now = platform::DS3D_IMMEDIATE;
    // The single call is tried first; if it is refused, setting the values singly lets the
    // acceptable ones through.
    if (!Failed(buffer3D->SetAllParameters(*params, now)))
        return;
    // One by one, each failure ignored.
    buffer3D->SetMaxDistance(params->maxDistance, now);
    buffer3D->SetMinDistance(params->minDistance, now);
    buffer3D->SetMode(params->mode, now);
    buffer3D->SetPosition(params->position.x, params->position.y, params->position.z, now);
    buffer3D->SetConeAngles(params->insideConeAngle, params->outsideConeAngle, now);
    buffer3D->SetConeOrientation(params->coneOrientation.x, params->coneOrientation.y, params->coneOrientation.z,
                                 now);
    buffer3D->SetConeOutsideVolume(params->coneOutsideVolume, now);
    buffer3D->SetVelocity(params->velocity.x, params->velocity.y, params->velocity.z, now);
}

} // namespace Sound
