// The software DirectSound stand-in: a device, a primary buffer whose format
// is recorded, secondary buffers of PCM samples (8 or 16 bit, mono or stereo,
// any rate) with their cursors, volume, pan and frequency, duplicates that
// share samples, position notifications, and 3D buffers and a listener.
//
// One process-wide mixer plays every playing buffer. The host pulls mixed
// frames from it (SDL's audio callback in the game; a test or the headless
// host on the virtual clock), and only that pull moves the play cursors and
// sets the notification events. Failures the callers handle can be produced
// on purpose through the injection calls at the end.
//
// DirectSoundCreate stands for ordinal 1 and for the "DirectSoundCreate"
// entry of the "dsound.dll" module; the table of built-in modules names it.
#pragma once

#include "platform/display/DXResults.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class Event; // platform/system/Sync.h

using DSWindow = const void*;

// The wave format record (WAVEFORMATEX): 18 bytes in files and wave blocks.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
constexpr uint16_t kWaveFormatPcm = 1;

namespace dsbcaps {
constexpr uint32_t kPrimaryBuffer = 0x1;
constexpr uint32_t kStatic = 0x2;
constexpr uint32_t kLocHardware = 0x4;
constexpr uint32_t kLocSoftware = 0x8;
constexpr uint32_t kCtrl3D = 0x10;
constexpr uint32_t kCtrlFrequency = 0x20;
constexpr uint32_t kCtrlPan = 0x40;
constexpr uint32_t kCtrlVolume = 0x80;
constexpr uint32_t kCtrlPositionNotify = 0x100;
constexpr uint32_t kStickyFocus = 0x4000;
constexpr uint32_t kGlobalFocus = 0x8000;
constexpr uint32_t kGetCurrentPosition2 = 0x10000;
constexpr uint32_t kMute3DAtMaxDistance = 0x20000;
} // namespace dsbcaps

// Cooperative levels.
namespace dsscl {
constexpr uint32_t kNormal = 1;
constexpr uint32_t kPriority = 2;
constexpr uint32_t kExclusive = 3;
constexpr uint32_t kWritePrimary = 4;
} // namespace dsscl

constexpr uint32_t DSBPLAY_LOOPING = 0x1;

namespace dsbstatus {
constexpr uint32_t kPlaying = 0x1;
constexpr uint32_t kBufferLost = 0x2;
constexpr uint32_t kLooping = 0x4;
} // namespace dsbstatus

namespace dsblock {
constexpr uint32_t kFromWriteCursor = 0x1;
constexpr uint32_t kEntireBuffer = 0x2;
} // namespace dsblock

// A notification offset that fires whenever the buffer stops.
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;

// 3D processing modes and when 3D changes apply (ours always apply at once).
namespace ds3dmode {
constexpr uint32_t kNormal = 0;       // position relative to the listener's
constexpr uint32_t kHeadRelative = 1; // position already relative to the listener
constexpr uint32_t kDisable = 2;      // no 3D processing
} // namespace ds3dmode
constexpr uint32_t DS3D_IMMEDIATE = 0;
constexpr uint32_t DS3D_DEFERRED = 1;

// A buffer description. `size` is 20 for the form without the 3D algorithm
// and 36 with it; both are accepted. `format` is null for a primary buffer.
struct DSBufferDesc {
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

struct DSVector {
    float x = 0;
    float y = 0;
    float z = 0;
};

// The 3D parameters of one buffer (a record of size 64).
struct DS3DBufferParams {
    uint32_t size = 64;
    DSVector position;
    DSVector velocity;
    uint32_t insideConeAngle = 360;
    uint32_t outsideConeAngle = 360;
    DSVector coneOrientation{0, 0, 1};
    int32_t coneOutsideVolume = 0;
    float minDistance = 1;
    float maxDistance = 1000000000.0f;
    uint32_t mode = ds3dmode::kNormal;
};

// The listener's parameters (a record of size 64).
struct DS3DListenerParams {
    uint32_t size = 64;
    DSVector position;
    DSVector velocity;
    DSVector orientFront{0, 0, 1};
    DSVector orientTop{0, 1, 0};
    float distanceFactor = 1;
    float rolloffFactor = 1;
    float dopplerFactor = 1;
};

struct DSPositionNotify {
    uint32_t offset = 0; // a byte offset in the buffer, or DSBPN_OFFSETSTOP
    Event* event = nullptr;
};

enum class DSInterfaceId {
    Notify,     // DirectSoundNotify, of a buffer made with kCtrlPositionNotify
    Buffer3D,   // DirectSound3DBuffer, of a secondary buffer made with kCtrl3D
    Listener3D, // DirectSound3DListener, of a primary buffer made with kCtrl3D
};

class DirectSoundBuffer;

// Each interface asked of a buffer holds a reference on it until released.
class DirectSoundNotify {
public:
    uint32_t AddRef();
    uint32_t Release();
    // Replaces the buffer's notification positions; only while it is stopped.
    int32_t SetNotificationPositions(uint32_t count, const DSPositionNotify* positions);

private:
    friend class DirectSoundBuffer;
    friend struct SoundAccess;
    struct State;
    State* mState = nullptr;
};

class DirectSound3DBuffer {
public:
    uint32_t AddRef();
    uint32_t Release();
    int32_t GetAllParameters(DS3DBufferParams* out);
    int32_t SetAllParameters(const DS3DBufferParams& params, uint32_t apply);
    int32_t SetPosition(float x, float y, float z, uint32_t apply);
    int32_t SetVelocity(float x, float y, float z, uint32_t apply);
    int32_t SetMinDistance(float distance, uint32_t apply);
    int32_t SetMaxDistance(float distance, uint32_t apply);
    int32_t SetMode(uint32_t mode, uint32_t apply);
    int32_t SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply);
    int32_t SetConeOrientation(float x, float y, float z, uint32_t apply);
    int32_t SetConeOutsideVolume(int32_t volume, uint32_t apply);

private:
    friend class DirectSoundBuffer;
    friend struct SoundAccess;
    struct State;
    State* mState = nullptr;
};

class DirectSound3DListener {
public:
    uint32_t AddRef();
    uint32_t Release();
    int32_t GetAllParameters(DS3DListenerParams* out);
    int32_t SetAllParameters(const DS3DListenerParams& params, uint32_t apply);
    int32_t SetPosition(float x, float y, float z, uint32_t apply);
    int32_t SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                           uint32_t apply);

private:
    friend class DirectSoundBuffer;
    friend struct SoundAccess;
    struct State;
    State* mState = nullptr;
};

class DirectSoundBuffer {
public:
    uint32_t AddRef();
    // The last release of a playing buffer stops it first.
    uint32_t Release();
    int32_t QueryInterface(DSInterfaceId id, void** out);

    // Two regions when [offset, offset + bytes) crosses the end, as the
    // device gives them; dsblock flags pick the write cursor or the whole
    // buffer instead.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                 uint32_t* bytes2, uint32_t flags);
    int32_t Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);

    // Plays from the current position; DSBPLAY_LOOPING wraps at the end.
    int32_t Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    // Keeps the position and fires the DSBPN_OFFSETSTOP notifications.
    int32_t Stop();
    int32_t SetCurrentPosition(uint32_t bytes);
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t GetStatus(uint32_t* status);
    // DSERR_BUFFERLOST while an injected loss lasts, then DS_OK; the samples
    // of a restored buffer must be written again.
    int32_t Restore();

    // Hundredths of a decibel of attenuation, -10000 (silent) to 0.
    int32_t SetVolume(int32_t volume);
    int32_t GetVolume(int32_t* volume);
    // -10000 (left) to 10000 (right).
    int32_t SetPan(int32_t pan);
    int32_t GetPan(int32_t* pan);
    // 100 to 100000 Hz; 0 puts back the format's own rate.
    int32_t SetFrequency(uint32_t hz);
    int32_t GetFrequency(uint32_t* hz);

    // Of the primary buffer: the format the mixer mixes in.
    int32_t SetFormat(const WaveFormat& format);
    int32_t GetFormat(WaveFormat* format);

private:
    friend class DirectSound;
    friend struct SoundAccess;
    struct State;
    State* mState = nullptr;
};

class DirectSound {
public:
    uint32_t AddRef();
    uint32_t Release();
    int32_t SetCooperativeLevel(DSWindow window, uint32_t level);
    // A primary buffer (dsbcaps::kPrimaryBuffer, no size, no format) or a
    // secondary one; a format other than PCM with 1 or 2 channels of 8 or
    // 16 bits gives DSERR_BADFORMAT.
    int32_t CreateSoundBuffer(const DSBufferDesc& desc, DirectSoundBuffer** out, void* outer);
    // A buffer of its own (cursor, volume, pan, frequency) over the source's
    // samples.
    int32_t DuplicateSoundBuffer(DirectSoundBuffer* source, DirectSoundBuffer** out);

private:
    friend struct SoundAccess;
    struct State;
    State* mState = nullptr;
};

// Opens the default device (device must be null). Fails with
// DSERR_NODRIVER when the host has no audio output.
int32_t DirectSoundCreate(const void* device, DirectSound** out, void* outer);

// --- The mixer ------------------------------------------------------------------------------

// The rate the mixer produces: interleaved stereo 16-bit frames.
constexpr int kMixerOutputRate = 44100;

// Mixes `frames` stereo frames into `out`, moving every playing buffer's play
// cursor and setting the events of the notification positions passed. Takes
// only the mixer's own short lock. The host's audio callback calls it; so may
// a test (with no host audio open).
void MixSoundFrames(int16_t* out, size_t frames);

// True while some buffer plays; a puller with nothing to play may skip the
// mixing (the frames would be silence and no cursor moves).
bool SoundMixerBusy();

// --- Test injection -----------------------------------------------------------------------------

// The operations whose failure a caller handles.
enum class DSOperation {
    Create,                   // DirectSoundCreate
    SetCooperativeLevel,
    CreateSoundBuffer,        // primary or secondary
    SetFormat,
    QueryNotify,
    QueryBuffer3D,
    QueryListener3D,
    SetNotificationPositions,
    DuplicateSoundBuffer,
    Lock,
    Play,
    Stop,
    SetCurrentPosition,
    GetCurrentPosition,
    GetStatus,
};

// The next `count` calls of `operation` fail with `result`.
void InjectSoundFailure(DSOperation operation, int32_t result, int count = 1);
// The buffer reports itself lost (GetStatus has dsbstatus::kBufferLost,
// Lock and Play fail with DSERR_BUFFERLOST) until Restore has been called
// `restoresNeeded` times; the last of them succeeds.
void InjectBufferLost(DirectSoundBuffer* buffer, int restoresNeeded);
// Drops every injected failure.
void ClearSoundFailures();

} // namespace platform
