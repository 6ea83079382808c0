#include "platform/sound/DirectSound.h"

#include "platform/host/Host.h"
#include "platform/system/Sync.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace platform {

namespace {

// What a device keeps for its buffers: they may outlive its last reference.
struct DeviceShared {
    uint32_t level = 0; // cooperative level, 0 before it is set
    bool released = false;
    DS3DListenerParams listener;
};

struct DeviceCore;

// One buffer: the object behind a DirectSoundBuffer and the interfaces asked
// of it, which all count on the same references.
struct BufferCore {
    std::atomic<uint32_t> refs{1};
    std::shared_ptr<DeviceShared> device;
    bool primary = false;
    uint32_t flags = 0;
    WaveFormat format;
    // Shared by duplicates.
    std::shared_ptr<std::vector<uint8_t>> samples;
    uint32_t bytes = 0;
    uint32_t block = 1;  // bytes per frame
    uint32_t frames = 0; // whole frames in the buffer

    // Playback; everything below changes under the mixer's lock only.
    bool inMixer = false; // in the mixer's list of playing buffers
    bool playing = false;
    bool looping = false;
    uint32_t frame = 0;   // the play cursor: frame + frac / 2^32
    uint32_t frac = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0; // 0: the format's own rate
    // The left and right gains of the levels as they were at the mixer's
    // levels count `gainsAt` (0: never worked out).
    uint64_t gainsAt = 0;
    float gainLeft = 0;
    float gainRight = 0;
    std::vector<DSPositionNotify> notify;
    DS3DBufferParams params3d;
    bool lost = false;
    int restoresLeft = 0;

    DirectSoundBuffer buffer;
    DirectSoundNotify notifyInterface;
    DirectSound3DBuffer buffer3D;
    DirectSound3DListener listener3D;
};

struct DeviceCore {
    std::atomic<uint32_t> refs{1};
    std::shared_ptr<DeviceShared> shared = std::make_shared<DeviceShared>();
    DirectSound device;
};

constexpr size_t kOperationCount = size_t(DSOperation::GetStatus) + 1;

struct Injection {
    int32_t result = DS_OK;
    int count = 0;
};

// The process-wide mixer. Its one lock guards every buffer's playback state
// and the list of playing buffers; it is held only for short steps, never
// while waiting, and nothing is called under it but Event::Set.
struct Mixer {
    std::mutex lock;
    std::vector<BufferCore*> playing;
    std::vector<BufferCore*> all; // every live buffer, for the device's release
    WaveFormat primaryFormat{kWaveFormatPcm, 2, 22050, 22050 * 2, 2, 8, 0};
    std::array<Injection, kOperationCount> injections{};
    // Counts the changes of any buffer's volume, pan or 3D settings and of
    // any listener: a buffer works its gains out again (powers and
    // logarithms) only after one, not for every block it mixes.
    uint64_t levels = 1;
    std::vector<float> accumulator;
    std::vector<Event*> firing;
};

Mixer& TheMixer()
{
    // Never destroyed: an audio thread may still pull while the process ends.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

// Under the mixer's lock: the result an injected failure gives, else DS_OK.
int32_t Injected(Mixer& m, DSOperation operation)
{
    Injection& injection = m.injections[size_t(operation)];
    if (injection.count <= 0)
        return DS_OK;
    --injection.count;
    return injection.result;
}

int32_t Injected(DSOperation operation)
{
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    return Injected(m, operation);
}

bool ValidPcm(const WaveFormat& f)
{
    return f.formatTag == kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= DSBFREQUENCY_MIN &&
           f.samplesPerSec <= DSBFREQUENCY_MAX && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

uint8_t SilenceByte(const WaveFormat& f)
{
    return f.bitsPerSample == 8 ? 0x80 : 0;
}

uint32_t Rate(const BufferCore& c)
{
    return c.frequency ? c.frequency : c.format.samplesPerSec;
}

// Under the mixer's lock.
void AddToMixer(Mixer& m, BufferCore* c)
{
    if (!c->inMixer) {
        m.playing.push_back(c);
        c->inMixer = true;
    }
}

void QueueStopNotifications(Mixer& m, const BufferCore& c)
{
    for (const DSPositionNotify& n : c.notify)
        if (n.offset == DSBPN_OFFSETSTOP && n.event)
            m.firing.push_back(n.event);
}

// Under the mixer's lock. The events are set while the lock is still held:
// a caller that released the buffer (under this lock) may free its events
// right after.
void FireQueued(Mixer& m)
{
    for (Event* e : m.firing)
        e->Set();
    m.firing.clear();
}

// Under the mixer's lock: a playing buffer stops where it stands.
void StopBuffer(Mixer& m, BufferCore& c, bool notifyStop)
{
    if (!c.playing)
        return;
    c.playing = false;
    c.looping = false;
    if (notifyStop)
        QueueStopNotifications(m, c);
}

float GainOf(double hundredthsDb)
{
    // A position that is not a number (a degenerate transform upstream)
    // gives silence, not noise.
    if (!(hundredthsDb > DSBVOLUME_MIN))
        return 0.0f;
    return float(std::pow(10.0, hundredthsDb / 2000.0));
}

// --- 3D -----------------------------------------------------------------------------------------

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec V(const DSVector& v)
{
    return {v.x, v.y, v.z};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec a)
{
    return std::sqrt(Dot(a, a));
}
Vec Normal(Vec a, Vec fallback)
{
    double l = Length(a);
    if (!(l > 1e-12))
        return fallback;
    return {a.x / l, a.y / l, a.z / l};
}

// The far ear of a sound straight to one side is this much quieter
// (hundredths of a dB); in front or behind both ears hear it alike.
constexpr double k3DSideAttenuation = 2000.0;

// What 3D processing adds to a buffer's left and right attenuation
// (hundredths of a dB); false when the buffer is muted at its distance.
bool Attenuation3D(const BufferCore& c, double& left, double& right)
{
    left = right = 0;
    if (!(c.flags & dsbcaps::kCtrl3D) || c.primary)
        return true;
    const DS3DBufferParams& p = c.params3d;
    if (p.mode == ds3dmode::kDisable)
        return true;
    const DS3DListenerParams& l = c.device->listener;

    // The sound in the listener's frame (x right, y up, z ahead) and the
    // direction from the sound to the listener in the cone's frame.
    Vec rel;
    Vec toListener;
    if (p.mode == ds3dmode::kHeadRelative) {
        rel = V(p.position);
        toListener = {-rel.x, -rel.y, -rel.z};
    } else {
        Vec front = Normal(V(l.orientFront), {0, 0, 1});
        Vec right = Normal(Cross(V(l.orientTop), front), {1, 0, 0});
        Vec up = Cross(front, right);
        Vec d = V(p.position) - V(l.position);
        rel = {Dot(d, right), Dot(d, up), Dot(d, front)};
        toListener = V(l.position) - V(p.position);
    }

    double distance = Length(rel);
    double minD = std::max(double(p.minDistance), 1e-6);
    double maxD = std::max(double(p.maxDistance), minD);
    if ((c.flags & dsbcaps::kMute3DAtMaxDistance) && distance > maxD)
        return false;
    double clamped = std::clamp(distance, minD, maxD);
    double rolloff = std::max(double(l.rolloffFactor), 0.0);
    double gain = minD / (minD + rolloff * (clamped - minD));
    double db = 2000.0 * std::log10(gain);

    // Cone: full volume inside, the outside volume beyond, linear between.
    if ((p.insideConeAngle < 360 || p.outsideConeAngle < 360) && Length(toListener) > 1e-12) {
        Vec axis = Normal(V(p.coneOrientation), {0, 0, 1});
        double cosine = std::clamp(Dot(axis, Normal(toListener, {0, 0, 1})), -1.0, 1.0);
        double angle = 2.0 * std::acos(cosine) * 180.0 / 3.14159265358979323846; // full cone angle
        double inside = std::min<double>(p.insideConeAngle, 360);
        double outside = std::max<double>(std::min<double>(p.outsideConeAngle, 360), inside);
        if (angle >= outside && angle > inside)
            db += p.coneOutsideVolume;
        else if (angle > inside)
            db += p.coneOutsideVolume * (angle - inside) / (outside - inside);
    }

    // Pan follows the direction in the listener's horizontal plane.
    double across = std::hypot(rel.x, rel.z);
    double side = across > 1e-12 ? rel.x / across : 0.0;
    left = db + (side > 0 ? -side * k3DSideAttenuation : 0.0);
    right = db + (side < 0 ? side * k3DSideAttenuation : 0.0);
    return true;
}

// --- Mixing -------------------------------------------------------------------------------------

// A sample as a 16-bit value (8-bit samples are unsigned, centred on 128).
template <class Sample>
inline int32_t ValueOf(Sample v)
{
    if constexpr (sizeof(Sample) == 1)
        return (int32_t(v) - 128) * 256;
    else
        return v;
}

template <class Sample>
inline int32_t SampleAt(const uint8_t* p)
{
    Sample v;
    std::memcpy(&v, p, sizeof v);
    return ValueOf(v);
}

// The cursor's fraction of a frame as a float. It is converted in two exact
// halves whose sum is rounded once, as its conversion in one piece is: both
// halves fit a signed integer, which converts four at a time.
inline float Fraction(uint32_t frac)
{
    return (float(int32_t(frac >> 16)) * 65536.0f + float(int32_t(frac & 0xFFFFu))) * (1.0f / 4294967296.0f);
}

// The source samples s0 and s1 weighted at t of the way from one to the other.
inline float Between(int32_t s0, int32_t s1, float t)
{
    const float a = float(s0);
    return a + (float(s1) - a) * t;
}

// One output frame of a buffer at the cursor (frame idx + frac / 2^32): the
// two source frames around it, weighted linearly.
template <class Sample, int Channels>
inline void MixFrame(const uint8_t* a, const uint8_t* b, uint32_t frac, float gl, float gr, float* acc)
{
    const float t = Fraction(frac);
    const float left = Between(SampleAt<Sample>(a), SampleAt<Sample>(b), t);
    float right = left;
    if constexpr (Channels == 2)
        right = Between(SampleAt<Sample>(a + sizeof(Sample)), SampleAt<Sample>(b + sizeof(Sample)), t);
    acc[0] += left * gl;
    acc[1] += right * gr;
}

// The frames of a run inside a buffer are gathered first: for each output
// frame the source frame before it and the one after (of one channel, the
// two samples side by side) and the cursor's fraction. The sums are then
// made a group of frames at a time, in float arithmetic the compiler does
// four or eight frames at once.
constexpr size_t kGather = 128;
constexpr size_t kGroup = 8;

template <class Sample, int Channels>
struct Gathered {
    Sample first[kGather][2];
    Sample second[Channels == 2 ? kGather : 1][2];
    uint32_t frac[kGather];
};

// Mixes `count` frames (at most kGather) from cursor `pos`, all of whose
// frames and next frames lie inside the buffer; returns the cursor after them.
template <class Sample, int Channels>
uint64_t MixRun(const uint8_t* data, uint64_t pos, uint64_t step, size_t count, float gl, float gr, float* acc)
{
    constexpr size_t block = sizeof(Sample) * Channels;
    Gathered<Sample, Channels> g;
    for (size_t j = 0; j < count; ++j) {
        const uint8_t* a = data + size_t(pos >> 32) * block;
        std::memcpy(g.first[j], a, 2 * sizeof(Sample));
        if constexpr (Channels == 2)
            std::memcpy(g.second[j], a + block, 2 * sizeof(Sample));
        g.frac[j] = uint32_t(pos);
        pos += step;
    }
    size_t j = 0;
    for (; j + kGroup <= count; j += kGroup) {
        float t[kGroup];
        for (size_t k = 0; k < kGroup; ++k)
            t[k] = Fraction(g.frac[j + k]);
        float* out = acc + 2 * j;
        if constexpr (Channels == 2) {
            for (size_t k = 0; k < kGroup; ++k) {
                out[2 * k] += Between(ValueOf(g.first[j + k][0]), ValueOf(g.second[j + k][0]), t[k]) * gl;
                out[2 * k + 1] += Between(ValueOf(g.first[j + k][1]), ValueOf(g.second[j + k][1]), t[k]) * gr;
            }
        } else {
            float v[kGroup];
            for (size_t k = 0; k < kGroup; ++k)
                v[k] = Between(ValueOf(g.first[j + k][0]), ValueOf(g.first[j + k][1]), t[k]);
            for (size_t k = 0; k < kGroup; ++k) {
                out[2 * k] += v[k] * gl;
                out[2 * k + 1] += v[k] * gr;
            }
        }
    }
    for (; j < count; ++j) {
        const float t = Fraction(g.frac[j]);
        float left, right;
        if constexpr (Channels == 2) {
            left = Between(ValueOf(g.first[j][0]), ValueOf(g.second[j][0]), t);
            right = Between(ValueOf(g.first[j][1]), ValueOf(g.second[j][1]), t);
        } else {
            left = right = Between(ValueOf(g.first[j][0]), ValueOf(g.first[j][1]), t);
        }
        acc[2 * j] += left * gl;
        acc[2 * j + 1] += right * gr;
    }
    return pos;
}

// Adds `count` output frames of one buffer into acc, moving its cursor.
// Returns the source frames passed; `ended` tells that a buffer without
// looping reached its end.
//
// The cursor is a 32.32 fixed-point frame. Most frames lie well inside the
// buffer: there the frame after the cursor exists and one step cannot reach
// the end, so they run in a loop free of the end's checks. The few frames
// at the end (the last source frame, a step that wraps or stops) take the
// careful path one at a time.
template <class Sample, int Channels>
uint64_t MixInto(BufferCore& c, float* acc, size_t count, uint64_t step, float gl, float gr, bool& ended)
{
    constexpr size_t block = sizeof(Sample) * Channels;
    const uint8_t* data = c.samples->data();
    const uint32_t n = c.frames;
    const bool looping = c.looping;
    const uint64_t end = uint64_t(n) << 32;
    // Cursors below this have their next frame inside the buffer and do not
    // reach the end with one step.
    const uint64_t inside = std::min(end - (uint64_t(1) << 32), end > step ? end - step : 0);
    uint64_t pos = (uint64_t(c.frame) << 32) | c.frac;
    uint64_t passed = 0;
    ended = false;
    size_t i = 0;
    while (i < count) {
        if (pos < inside) {
            const size_t run = size_t(std::min<uint64_t>(count - i, (inside - pos + step - 1) / step));
            const uint64_t from = pos;
            for (size_t j = 0; j < run; j += kGather)
                pos = MixRun<Sample, Channels>(data, pos, step, std::min(kGather, run - j), gl, gr, acc + 2 * (i + j));
            passed += (pos >> 32) - (from >> 32);
            i += run;
            if (i == count)
                break;
        }
        // One frame at the end of the buffer.
        uint32_t idx = uint32_t(pos >> 32);
        uint64_t frac = pos & 0xFFFFFFFFu;
        uint32_t next = idx + 1;
        if (next >= n)
            next = looping ? 0 : idx;
        MixFrame<Sample, Channels>(data + size_t(idx) * block, data + size_t(next) * block, uint32_t(frac), gl, gr,
                                 acc + 2 * i);
        ++i;
        frac += step & 0xFFFFFFFFu;
        uint64_t advance = (step >> 32) + (frac >> 32);
        frac &= 0xFFFFFFFFu;
        passed += advance;
        uint64_t at = uint64_t(idx) + advance;
        if (at >= n) {
            if (!looping) {
                passed -= at - n; // frames beyond the end were never there
                pos = 0;
                ended = true;
                break;
            }
            at %= n;
        }
        pos = (at << 32) | frac;
    }
    c.frame = uint32_t(pos >> 32);
    c.frac = uint32_t(pos);
    return passed;
}

// Moves a silent buffer's cursor as if it had been mixed.
uint64_t Advance(BufferCore& c, size_t count, uint64_t step, bool& ended)
{
    uint64_t total = uint64_t(c.frac) + step * count;
    uint64_t passed = total >> 32;
    uint64_t pos = uint64_t(c.frame) + passed;
    ended = false;
    if (pos >= c.frames) {
        if (!c.looping) {
            passed = c.frames - c.frame;
            c.frame = 0;
            c.frac = 0;
            ended = true;
            return passed;
        }
        pos %= c.frames;
    }
    c.frame = uint32_t(pos);
    c.frac = uint32_t(total & 0xFFFFFFFFu);
    return passed;
}

// Under the mixer's lock: mixes one playing buffer into acc and queues the
// events of the positions it passed.
void MixBuffer(Mixer& m, BufferCore& c, float* acc, size_t count)
{
    if (c.frames == 0) {
        StopBuffer(m, c, true);
        return;
    }
    const uint32_t start = c.frame;
    const uint64_t step = (uint64_t(Rate(c)) << 32) / uint64_t(kMixerOutputRate);

    if (c.gainsAt != m.levels) {
        double left = c.volume, right = c.volume;
        if (c.pan > 0)
            left -= c.pan;
        else
            right += c.pan;
        double left3D = 0, right3D = 0;
        bool audible = c.volume > DSBVOLUME_MIN && Attenuation3D(c, left3D, right3D);
        c.gainLeft = audible ? GainOf(left + left3D) : 0.0f;
        c.gainRight = audible ? GainOf(right + right3D) : 0.0f;
        c.gainsAt = m.levels;
    }
    const float gl = c.gainLeft;
    const float gr = c.gainRight;

    bool ended = false;
    uint64_t passed;
    if (gl == 0.0f && gr == 0.0f)
        passed = Advance(c, count, step, ended);
    else if (c.format.bitsPerSample == 8)
        passed = c.format.channels == 1 ? MixInto<uint8_t, 1>(c, acc, count, step, gl, gr, ended)
                                        : MixInto<uint8_t, 2>(c, acc, count, step, gl, gr, ended);
    else
        passed = c.format.channels == 1 ? MixInto<int16_t, 1>(c, acc, count, step, gl, gr, ended)
                                        : MixInto<int16_t, 2>(c, acc, count, step, gl, gr, ended);

    // A position fires when the cursor passes the frame that holds it, across
    // the wrap too.
    if (passed > 0) {
        for (const DSPositionNotify& n : c.notify) {
            if (n.offset == DSBPN_OFFSETSTOP || !n.event)
                continue;
            uint32_t f = n.offset / c.block;
            uint64_t ahead = f >= start ? f - start : uint64_t(f) + c.frames - start;
            if (ahead < passed)
                m.firing.push_back(n.event);
        }
    }
    if (ended)
        StopBuffer(m, c, true);
}

// The sums as 16-bit samples: clamped, then rounded to the nearest whole
// number, halves to the even one (as lrint does). Adding 1.5 * 2^23 to a
// float of at most 2^22 and taking it away again rounds it so, in float
// arithmetic the compiler does a group of samples at once; the sums are
// always finite.
constexpr float kRoundToWhole = 12582912.0f;

inline float Clamped(float v)
{
    return std::min(std::max(v, -32768.0f), 32767.0f);
}

void ToSamples(const float* acc, int16_t* out, size_t n)
{
    size_t i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        float v[kGroup];
        for (size_t j = 0; j < kGroup; ++j)
            v[j] = Clamped(acc[i + j]);
        for (size_t j = 0; j < kGroup; ++j)
            out[i + j] = int16_t(int32_t((v[j] + kRoundToWhole) - kRoundToWhole));
    }
    for (; i < n; ++i)
        out[i] = int16_t(int32_t((Clamped(acc[i]) + kRoundToWhole) - kRoundToWhole));
}

void ReleaseCore(BufferCore* c)
{
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        // The last release stops a playing buffer without notifying: its
        // owner may be freeing the events at the same time.
        StopBuffer(m, *c, false);
        m.playing.erase(std::remove(m.playing.begin(), m.playing.end(), c), m.playing.end());
        m.all.erase(std::remove(m.all.begin(), m.all.end(), c), m.all.end());
    }
    delete c;
}

} // namespace

// The one door to the interfaces' private state: each interface's state
// pointer stands for the object behind it.
struct SoundAccess {
    static BufferCore& Core(const DirectSoundBuffer* b) { return *reinterpret_cast<BufferCore*>(b->mState); }
    static BufferCore& Core(const DirectSoundNotify* b) { return *reinterpret_cast<BufferCore*>(b->mState); }
    static BufferCore& Core(const DirectSound3DBuffer* b) { return *reinterpret_cast<BufferCore*>(b->mState); }
    static BufferCore& Core(const DirectSound3DListener* b)
    {
        return *reinterpret_cast<BufferCore*>(b->mState);
    }
    static DeviceCore& Core(const DirectSound* d) { return *reinterpret_cast<DeviceCore*>(d->mState); }

    static BufferCore* NewBuffer()
    {
        auto* c = new BufferCore;
        c->buffer.mState = reinterpret_cast<DirectSoundBuffer::State*>(c);
        c->notifyInterface.mState = reinterpret_cast<DirectSoundNotify::State*>(c);
        c->buffer3D.mState = reinterpret_cast<DirectSound3DBuffer::State*>(c);
        c->listener3D.mState = reinterpret_cast<DirectSound3DListener::State*>(c);
        return c;
    }
    static DeviceCore* NewDevice()
    {
        auto* d = new DeviceCore;
        d->device.mState = reinterpret_cast<DirectSound::State*>(d);
        return d;
    }
};

namespace {

uint32_t AddRefCore(BufferCore& c)
{
    return c.refs.fetch_add(1) + 1;
}

uint32_t ReleaseCoreRef(BufferCore& c)
{
    uint32_t left = c.refs.fetch_sub(1) - 1;
    if (left == 0)
        ReleaseCore(&c);
    return left;
}

bool ValidVolume(int32_t v)
{
    return v >= DSBVOLUME_MIN && v <= DSBVOLUME_MAX;
}

} // namespace

// --- DirectSoundNotify --------------------------------------------------------------------------

uint32_t DirectSoundNotify::AddRef()
{
    return AddRefCore(SoundAccess::Core(this));
}

uint32_t DirectSoundNotify::Release()
{
    return ReleaseCoreRef(SoundAccess::Core(this));
}

int32_t DirectSoundNotify::SetNotificationPositions(uint32_t count, const DSPositionNotify* positions)
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::SetNotificationPositions))
        return r;
    if (count > 0 && !positions)
        return DSERR_INVALIDPARAM;
    for (uint32_t i = 0; i < count; ++i)
        if (!positions[i].event || (positions[i].offset != DSBPN_OFFSETSTOP && positions[i].offset >= c.bytes))
            return DSERR_INVALIDPARAM;
    if (c.playing)
        return DSERR_INVALIDCALL;
    c.notify.assign(positions, positions + count);
    return DS_OK;
}

// --- DirectSound3DBuffer ------------------------------------------------------------------------

uint32_t DirectSound3DBuffer::AddRef()
{
    return AddRefCore(SoundAccess::Core(this));
}

uint32_t DirectSound3DBuffer::Release()
{
    return ReleaseCoreRef(SoundAccess::Core(this));
}

namespace {

template <class Change>
int32_t Change3D(BufferCore& c, Change change)
{
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    ++m.levels;
    return change(c.params3d);
}

bool ValidDistance(float d)
{
    return std::isfinite(d) && d > 0;
}

} // namespace

int32_t DirectSound3DBuffer::GetAllParameters(DS3DBufferParams* out)
{
    if (!out || out->size != 64)
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [out](DS3DBufferParams& p) {
        *out = p;
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetAllParameters(const DS3DBufferParams& params, uint32_t /*apply*/)
{
    if (params.size != 64 || params.mode > ds3dmode::kDisable || !ValidDistance(params.minDistance) ||
        !ValidDistance(params.maxDistance) || params.insideConeAngle > 360 || params.outsideConeAngle > 360 ||
        !ValidVolume(params.coneOutsideVolume))
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [&params](DS3DBufferParams& p) {
        p = params;
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetPosition(float x, float y, float z, uint32_t)
{
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.position = {x, y, z};
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetVelocity(float x, float y, float z, uint32_t)
{
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.velocity = {x, y, z};
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetMinDistance(float distance, uint32_t)
{
    if (!ValidDistance(distance))
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.minDistance = distance;
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetMaxDistance(float distance, uint32_t)
{
    if (!ValidDistance(distance))
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.maxDistance = distance;
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetMode(uint32_t mode, uint32_t)
{
    if (mode > ds3dmode::kDisable)
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.mode = mode;
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetConeAngles(uint32_t inside, uint32_t outside, uint32_t)
{
    if (inside > 360 || outside > 360)
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.insideConeAngle = inside;
        p.outsideConeAngle = outside;
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetConeOrientation(float x, float y, float z, uint32_t)
{
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.coneOrientation = {x, y, z};
        return DS_OK;
    });
}

int32_t DirectSound3DBuffer::SetConeOutsideVolume(int32_t volume, uint32_t)
{
    if (!ValidVolume(volume))
        return DSERR_INVALIDPARAM;
    return Change3D(SoundAccess::Core(this), [=](DS3DBufferParams& p) {
        p.coneOutsideVolume = volume;
        return DS_OK;
    });
}

// --- DirectSound3DListener ----------------------------------------------------------------------

uint32_t DirectSound3DListener::AddRef()
{
    return AddRefCore(SoundAccess::Core(this));
}

uint32_t DirectSound3DListener::Release()
{
    return ReleaseCoreRef(SoundAccess::Core(this));
}

namespace {

template <class Change>
int32_t ChangeListener(BufferCore& c, Change change)
{
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    ++m.levels;
    return change(c.device->listener);
}

} // namespace

int32_t DirectSound3DListener::GetAllParameters(DS3DListenerParams* out)
{
    if (!out || out->size != 64)
        return DSERR_INVALIDPARAM;
    return ChangeListener(SoundAccess::Core(this), [out](DS3DListenerParams& p) {
        *out = p;
        return DS_OK;
    });
}

int32_t DirectSound3DListener::SetAllParameters(const DS3DListenerParams& params, uint32_t)
{
    if (params.size != 64 || !(params.rolloffFactor >= 0) || !(params.distanceFactor > 0))
        return DSERR_INVALIDPARAM;
    return ChangeListener(SoundAccess::Core(this), [&params](DS3DListenerParams& p) {
        p = params;
        return DS_OK;
    });
}

int32_t DirectSound3DListener::SetPosition(float x, float y, float z, uint32_t)
{
    return ChangeListener(SoundAccess::Core(this), [=](DS3DListenerParams& p) {
        p.position = {x, y, z};
        return DS_OK;
    });
}

int32_t DirectSound3DListener::SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                              float topZ, uint32_t)
{
    return ChangeListener(SoundAccess::Core(this), [=](DS3DListenerParams& p) {
        p.orientFront = {frontX, frontY, frontZ};
        p.orientTop = {topX, topY, topZ};
        return DS_OK;
    });
}

// --- DirectSoundBuffer --------------------------------------------------------------------------

uint32_t DirectSoundBuffer::AddRef()
{
    return AddRefCore(SoundAccess::Core(this));
}

uint32_t DirectSoundBuffer::Release()
{
    return ReleaseCoreRef(SoundAccess::Core(this));
}

int32_t DirectSoundBuffer::QueryInterface(DSInterfaceId id, void** out)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    BufferCore& c = SoundAccess::Core(this);
    void* found = nullptr;
    switch (id) {
    case DSInterfaceId::Notify:
        if (int32_t r = Injected(DSOperation::QueryNotify))
            return r;
        if (!c.primary && (c.flags & dsbcaps::kCtrlPositionNotify))
            found = &c.notifyInterface;
        break;
    case DSInterfaceId::Buffer3D:
        if (int32_t r = Injected(DSOperation::QueryBuffer3D))
            return r;
        if (!c.primary && (c.flags & dsbcaps::kCtrl3D))
            found = &c.buffer3D;
        break;
    case DSInterfaceId::Listener3D:
        if (int32_t r = Injected(DSOperation::QueryListener3D))
            return r;
        if (c.primary && (c.flags & dsbcaps::kCtrl3D))
            found = &c.listener3D;
        break;
    }
    if (!found)
        return E_NOINTERFACE;
    AddRefCore(c);
    *out = found;
    return DS_OK;
}

int32_t DirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                                uint32_t* bytes2, uint32_t flags)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!region1 || !bytes1)
        return DSERR_INVALIDPARAM;
    *region1 = nullptr;
    *bytes1 = 0;
    if (region2)
        *region2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    if (c.primary)
        return DSERR_PRIOLEVELNEEDED;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::Lock))
        return r;
    if (c.lost)
        return DSERR_BUFFERLOST;
    if (flags & dsblock::kFromWriteCursor) {
        uint32_t lead = 0;
        if (c.playing) {
            lead = uint32_t(uint64_t(Rate(c)) / 100 + 1) * c.block; // 10 ms
            lead = std::min(lead, c.bytes - c.bytes % c.block);
        }
        offset = uint32_t((uint64_t(c.frame) * c.block + lead) % c.bytes);
    }
    if (flags & dsblock::kEntireBuffer)
        bytes = c.bytes;
    if (offset >= c.bytes || bytes == 0 || bytes > c.bytes)
        return DSERR_INVALIDPARAM;
    uint32_t first = std::min(bytes, c.bytes - offset);
    if (first < bytes && (!region2 || !bytes2))
        return DSERR_INVALIDPARAM;
    uint8_t* data = c.samples->data();
    *region1 = data + offset;
    *bytes1 = first;
    if (first < bytes) {
        *region2 = data;
        *bytes2 = bytes - first;
    }
    return DS_OK;
}

int32_t DirectSoundBuffer::Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2)
{
    BufferCore& c = SoundAccess::Core(this);
    if (c.primary)
        return DSERR_INVALIDCALL;
    // The regions must lie inside the samples; anything else was not ours.
    auto inside = [&c](void* p, uint32_t n) {
        if (!p)
            return n == 0;
        const uintptr_t begin = reinterpret_cast<uintptr_t>(c.samples->data());
        const uintptr_t q = reinterpret_cast<uintptr_t>(p);
        return q >= begin && q - begin <= c.bytes && n <= c.bytes - (q - begin);
    };
    if (!region1 || !inside(region1, bytes1) || !inside(region2, bytes2))
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

int32_t DirectSoundBuffer::Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags)
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::Play))
        return r;
    if (c.primary)
        return DS_OK; // the primary plays whenever the device mixes
    if (c.lost)
        return DSERR_BUFFERLOST;
    if (c.device->released)
        return DSERR_UNINITIALIZED;
    c.looping = (flags & DSBPLAY_LOOPING) != 0;
    c.playing = true;
    AddToMixer(m, &c);
    return DS_OK;
}

int32_t DirectSoundBuffer::Stop()
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::Stop))
        return r;
    StopBuffer(m, c, true);
    FireQueued(m);
    return DS_OK;
}

int32_t DirectSoundBuffer::SetCurrentPosition(uint32_t bytes)
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::SetCurrentPosition))
        return r;
    if (c.primary)
        return DSERR_INVALIDCALL;
    if (bytes >= c.bytes)
        return DSERR_INVALIDPARAM;
    c.frame = std::min(bytes / c.block, c.frames ? c.frames - 1 : 0);
    c.frac = 0;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::GetCurrentPosition))
        return r;
    uint32_t p = 0;
    uint32_t w = 0;
    if (!c.primary && c.bytes > 0) {
        p = c.frame * c.block;
        w = p;
        if (c.playing) {
            // The write cursor keeps 10 ms ahead of what is being mixed.
            uint32_t lead = uint32_t(uint64_t(Rate(c)) / 100 + 1) * c.block;
            lead = std::min(lead, c.bytes - c.bytes % c.block);
            w = uint32_t((uint64_t(p) + lead) % c.bytes);
        }
    }
    if (play)
        *play = p;
    if (write)
        *write = w;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetStatus(uint32_t* status)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!status)
        return DSERR_INVALIDPARAM;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::GetStatus))
        return r;
    uint32_t s = 0;
    if (c.primary) {
        if (!m.playing.empty())
            s |= dsbstatus::kPlaying | dsbstatus::kLooping;
    } else {
        if (c.playing)
            s |= dsbstatus::kPlaying;
        if (c.playing && c.looping)
            s |= dsbstatus::kLooping;
    }
    if (c.lost)
        s |= dsbstatus::kBufferLost;
    *status = s;
    return DS_OK;
}

int32_t DirectSoundBuffer::Restore()
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!c.lost)
        return DS_OK;
    if (--c.restoresLeft > 0)
        return DSERR_BUFFERLOST;
    c.lost = false;
    // The memory of a restored buffer holds nothing of what was written.
    if (c.samples)
        std::fill(c.samples->begin(), c.samples->end(), SilenceByte(c.format));
    return DS_OK;
}

int32_t DirectSoundBuffer::SetVolume(int32_t volume)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!ValidVolume(volume))
        return DSERR_INVALIDPARAM;
    if (!c.primary && !(c.flags & dsbcaps::kCtrlVolume))
        return DSERR_CONTROLUNAVAIL;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    c.volume = volume;
    ++m.levels;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetVolume(int32_t* volume)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (!c.primary && !(c.flags & dsbcaps::kCtrlVolume))
        return DSERR_CONTROLUNAVAIL;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    *volume = c.volume;
    return DS_OK;
}

int32_t DirectSoundBuffer::SetPan(int32_t pan)
{
    BufferCore& c = SoundAccess::Core(this);
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    if (!c.primary && !(c.flags & dsbcaps::kCtrlPan))
        return DSERR_CONTROLUNAVAIL;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    c.pan = pan;
    ++m.levels;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetPan(int32_t* pan)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!pan)
        return DSERR_INVALIDPARAM;
    if (!c.primary && !(c.flags & dsbcaps::kCtrlPan))
        return DSERR_CONTROLUNAVAIL;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    *pan = c.pan;
    return DS_OK;
}

int32_t DirectSoundBuffer::SetFrequency(uint32_t hz)
{
    BufferCore& c = SoundAccess::Core(this);
    if (c.primary || !(c.flags & dsbcaps::kCtrlFrequency))
        return DSERR_CONTROLUNAVAIL;
    if (hz != 0 && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    c.frequency = hz;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetFrequency(uint32_t* hz)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!hz)
        return DSERR_INVALIDPARAM;
    if (c.primary || !(c.flags & dsbcaps::kCtrlFrequency))
        return DSERR_CONTROLUNAVAIL;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    *hz = Rate(c);
    return DS_OK;
}

int32_t DirectSoundBuffer::SetFormat(const WaveFormat& format)
{
    BufferCore& c = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::SetFormat))
        return r;
    if (!c.primary)
        return DSERR_INVALIDCALL;
    if (c.device->level < dsscl::kPriority)
        return DSERR_PRIOLEVELNEEDED;
    if (!ValidPcm(format) || format.avgBytesPerSec != format.samplesPerSec * format.blockAlign)
        return DSERR_BADFORMAT;
    m.primaryFormat = format;
    m.primaryFormat.extraSize = 0;
    return DS_OK;
}

int32_t DirectSoundBuffer::GetFormat(WaveFormat* format)
{
    BufferCore& c = SoundAccess::Core(this);
    if (!format)
        return DSERR_INVALIDPARAM;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    *format = c.primary ? m.primaryFormat : c.format;
    return DS_OK;
}

// --- DirectSound --------------------------------------------------------------------------------

uint32_t DirectSound::AddRef()
{
    return SoundAccess::Core(this).refs.fetch_add(1) + 1;
}

uint32_t DirectSound::Release()
{
    DeviceCore& d = SoundAccess::Core(this);
    uint32_t left = d.refs.fetch_sub(1) - 1;
    if (left == 0) {
        // Buffers still held stay valid but fall silent for good. As with
        // their own last release, their events are left alone: the device
        // goes away with the program's sound, events and all.
        Mixer& m = TheMixer();
        {
            std::lock_guard<std::mutex> guard(m.lock);
            d.shared->released = true;
            for (BufferCore* c : m.all)
                if (c->device == d.shared)
                    StopBuffer(m, *c, false);
        }
        delete &d;
    }
    return left;
}

int32_t DirectSound::SetCooperativeLevel(DSWindow /*window*/, uint32_t level)
{
    DeviceCore& d = SoundAccess::Core(this);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (int32_t r = Injected(m, DSOperation::SetCooperativeLevel))
        return r;
    if (level < dsscl::kNormal || level > dsscl::kWritePrimary)
        return DSERR_INVALIDPARAM;
    d.shared->level = level;
    return DS_OK;
}

int32_t DirectSound::CreateSoundBuffer(const DSBufferDesc& desc, DirectSoundBuffer** out, void* outer)
{
    DeviceCore& d = SoundAccess::Core(this);
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (int32_t r = Injected(DSOperation::CreateSoundBuffer))
        return r;
    if (desc.size != 20 && desc.size != 36)
        return DSERR_INVALIDPARAM;

    BufferCore* c = nullptr;
    if (desc.flags & dsbcaps::kPrimaryBuffer) {
        if (desc.bufferBytes != 0 || desc.format)
            return DSERR_INVALIDPARAM;
        c = SoundAccess::NewBuffer();
        c->primary = true;
    } else {
        if (!desc.format)
            return DSERR_INVALIDPARAM;
        if (!ValidPcm(*desc.format))
            return DSERR_BADFORMAT;
        constexpr uint32_t kMaxBytes = 0x0FFFFFFF;
        if (desc.bufferBytes < desc.format->blockAlign || desc.bufferBytes > kMaxBytes)
            return DSERR_INVALIDPARAM;
        c = SoundAccess::NewBuffer();
        c->format = *desc.format;
        c->format.extraSize = 0;
        c->bytes = desc.bufferBytes;
        c->block = c->format.blockAlign;
        c->frames = c->bytes / c->block;
        c->samples = std::make_shared<std::vector<uint8_t>>(c->bytes, SilenceByte(c->format));
    }
    c->flags = desc.flags;
    c->device = d.shared;
    {
        Mixer& m = TheMixer();
        std::lock_guard<std::mutex> guard(m.lock);
        m.all.push_back(c);
    }
    *out = &c->buffer;
    return DS_OK;
}

int32_t DirectSound::DuplicateSoundBuffer(DirectSoundBuffer* source, DirectSoundBuffer** out)
{
    DeviceCore& d = SoundAccess::Core(this);
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (int32_t r = Injected(DSOperation::DuplicateSoundBuffer))
        return r;
    if (!source)
        return DSERR_INVALIDPARAM;
    BufferCore& s = SoundAccess::Core(source);
    if (s.primary)
        return DSERR_INVALIDCALL;
    BufferCore* c = SoundAccess::NewBuffer();
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    c->device = d.shared;
    c->flags = s.flags;
    c->format = s.format;
    c->samples = s.samples;
    c->bytes = s.bytes;
    c->block = s.block;
    c->frames = s.frames;
    c->volume = s.volume;
    c->pan = s.pan;
    c->frequency = s.frequency;
    c->params3d = s.params3d;
    m.all.push_back(c);
    *out = &c->buffer;
    return DS_OK;
}

int32_t DirectSoundCreate(const void* device, DirectSound** out, void* outer)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (int32_t r = Injected(DSOperation::Create))
        return r;
    if (device)
        return DSERR_NODRIVER; // only the default device exists
    Host* host = CurrentHost();
    if (!host || !host->HasAudioOutput())
        return DSERR_NODRIVER;
    *out = &SoundAccess::NewDevice()->device;
    return DS_OK;
}

// --- The mixer ----------------------------------------------------------------------------------

void MixSoundFrames(int16_t* out, size_t frames)
{
    if (!out)
        return;
    constexpr size_t kChunk = 2048;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.accumulator.size() < kChunk * 2)
        m.accumulator.resize(kChunk * 2);
    const bool mono = m.primaryFormat.channels == 1;
    while (frames > 0) {
        size_t count = std::min(frames, kChunk);
        float* acc = m.accumulator.data();
        std::fill(acc, acc + count * 2, 0.0f);
        for (BufferCore* c : m.playing)
            if (c->playing)
                MixBuffer(m, *c, acc, count);
        m.playing.erase(std::remove_if(m.playing.begin(), m.playing.end(),
                                       [](BufferCore* c) {
                                           if (c->playing)
                                               return false;
                                           c->inMixer = false;
                                           return true;
                                       }),
                        m.playing.end());
        if (mono)
            for (size_t i = 0; i < count; ++i)
                acc[2 * i] = acc[2 * i + 1] = (acc[2 * i] + acc[2 * i + 1]) * 0.5f;
        ToSamples(acc, out, count * 2);
        out += count * 2;
        frames -= count;
        // Cursors first, then the events of what was passed.
        FireQueued(m);
    }
}

bool SoundMixerBusy()
{
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    return !m.playing.empty();
}

// --- Test injection -----------------------------------------------------------------------------

void InjectSoundFailure(DSOperation operation, int32_t result, int count)
{
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.injections[size_t(operation)] = {result, count};
}

void InjectBufferLost(DirectSoundBuffer* buffer, int restoresNeeded)
{
    if (!buffer)
        return;
    BufferCore& c = SoundAccess::Core(buffer);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    c.lost = true;
    c.restoresLeft = std::max(restoresNeeded, 1);
    // A lost buffer stops, as when the device took its memory away.
    StopBuffer(m, c, true);
    FireQueued(m);
}

void ClearSoundFailures()
{
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.injections.fill({});
}

} // namespace platform
