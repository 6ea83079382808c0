/*
 * Turns RIFF WAVE files, decoded wave blocks and Ogg Vorbis streams into PCM bytes for one reading
 * interface. The WAV source parses its header once, then copies samples straight from the file
 * between mDataStart and the end of the data. The Ogg source hands the decoder four callbacks that
 * lead back to its own mFile, so the decoder drives the file while ReadFrames drives the decoder.
 * Both take over the descriptor they are opened with and release it through CloseWaveFile, which
 * nulls the pointer so that a later close does nothing. A source must be opened before it is read.
 */
#include "audio/WaveFile.h"

#include "audio/SndError.h"
#include "core/storage/MemStg.h"
#include "core/storage/Stg.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace Sound {

namespace {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: 44 AC
// gives 0xAC44, 44100.
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened before its shift; p[3] << 24 on a promoted int could run into the sign
    // bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Packs an id in the order Le32 reads it, so ids compare as plain integers: "RIFF" is 0x46464952.
// The array type admits only four characters and their terminator.
constexpr uint32_t FourCC(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

// The record as it lies in files: little-endian, fields in order; missing
// trailing bytes read as 0.
WaveFormat FormatFromBytes(const uint8_t* p, uint32_t size)
{
    uint8_t raw[kWaveFormatBytes] = {};
    std::memcpy(raw, p, std::min(size, kWaveFormatBytes));
    WaveFormat f;
    f.formatTag = Le16(raw);
    f.channels = Le16(raw + 2);
    f.samplesPerSec = Le32(raw + 4);
    f.avgBytesPerSec = Le32(raw + 8);
    f.blockAlign = Le16(raw + 12);
    f.bitsPerSample = Le16(raw + 14);
    f.extraSize = Le16(raw + 16);
    return f;
}

// A short read returns false and leaves *value alone. Storage exceptions pass through to the
// caller.
bool ReadU32(FileDescr_t* file, uint32_t* value)
{
    uint8_t bytes[4];
    uint32_t got = 0;
    file->Read(bytes, 4, &got);
    if (got < 4)
        return false;
    *value = Le32(bytes);
    return true;
}

// A seek by 0 from origin 1, the current position, moves nothing and only reports where the file
// stands.
uint32_t Position(FileDescr_t* file)
{
    int position = 0;
    file->Seek(1, 0, &position);
    return static_cast<uint32_t>(position);
}

// Moves to an absolute offset, which must lie inside the file.
bool SeekTo(FileDescr_t* file, uint64_t target, uint64_t fileSize)
{
    // Seek takes an int, so a target above INT_MAX is refused before the cast could change it.
    if (target > fileSize || target > uint64_t(INT_MAX))
        return false;
    // Starting from -1 makes a seek that reports nothing count as a failure.
    int position = -1;
    file->Seek(0, static_cast<int>(target), &position);
    return position >= 0 && uint64_t(position) == target;
}

// RIFF chunks start at even offsets: a 5-byte body takes 6 bytes. The sum is 64-bit because a size
// of 0xFFFFFFFF would otherwise wrap to 0.
uint64_t Padded(uint32_t size)
{
    return uint64_t(size) + (size & 1u);
}

} // namespace

void CloseWaveFile(FileDescr_t*& file)
{
    FileDescr_t* closing = file;
    file = nullptr;
    if (!closing)
        return;
    // Must be read before Close, after which a storage's descriptor may be gone. A free-standing
    // one is deleted below even if its Close throws.
    bool freeStanding = closing->mStorage == nullptr;
    try {
        closing->Close(); // a folder storage deletes the descriptor here
    } catch (...) {
    }
    if (freeStanding)
        delete closing;
}

// After a false result the outputs may be partly written, so callers should pass locals, as
// OpenDescr does. The file stays open either way and remains the caller's.
bool ReadRiffWave(FileDescr_t* file, WaveFormat* format, uint32_t* dataSize, uint32_t* dataStart)
{
    if (!file || !format || !dataSize || !dataStart)
        return false;
    *dataSize = 0;
    try {
        const uint64_t fileSize = file->GetSize();
        uint32_t id = 0;
        uint32_t size = 0;
        uint32_t form = 0;
        if (!ReadU32(file, &id) || !ReadU32(file, &size) || !ReadU32(file, &form))
            return false;
        if (id != FourCC("RIFF") || form != FourCC("WAVE"))
            return false;

        bool haveFormat = false;
        bool haveData = false;
        // Each round moves forward by at least a chunk header and never past
        // the file's end, so the walk ends.
        for (;;) {
            if (!ReadU32(file, &id) || !ReadU32(file, &size))
                return false;
            // The body begins after the 8-byte chunk header. In the usual layout "fmt " has its
            // body at 20 and, with 16 bytes of it, "data" has its samples at 44.
            const uint64_t bodyStart = Position(file);
            if (id == FourCC("fmt ") && !haveFormat) {
                // 14 bytes reach through blockAlign; a record that stops there yields
                // bitsPerSample 0.
                if (size < 14)
                    return false;
                uint8_t raw[kWaveFormatBytes] = {};
                uint32_t keep = std::min(size, kWaveFormatBytes);
                uint32_t got = 0;
                file->Read(raw, keep, &got);
                if (got < keep)
                    return false;
                *format = FormatFromBytes(raw, keep);
                if (format->formatTag == platform::kWaveFormatPcm)
                    format->extraSize = 18;
                haveFormat = true;
                if (haveData)
                    return true;
                // At most 18 bytes of the body were read, so the walk seeks to the chunk's end
                // instead of trusting the current position.
                if (!SeekTo(file, bodyStart + Padded(size), fileSize))
                    return false;
            } else if (id == FourCC("data") && !haveData) {
                *dataStart = static_cast<uint32_t>(bodyStart);
                *dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, fileSize - std::min(bodyStart, fileSize)));
                haveData = true;
                if (haveFormat)
                    return true;
                // This skip uses the declared size, not the clipped one: a data chunk that comes
                // first and claims more than the file holds makes the header fail.
                if (!SeekTo(file, bodyStart + Padded(size), fileSize))
                    return false;
            } else {
                // Later "fmt " and "data" chunks are skipped here like unknown ones.
                if (!SeekTo(file, bodyStart + Padded(size), fileSize))
                    return false;
            }
        }
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------

WaveFile_t::~WaveFile_t() = default;

void WaveFile_t::Open(const uint8_t* data, uint32_t size)
{
    // The virtual call lets each source parse the block its own way; it also takes over the new
    // descriptor, including on failure.
    OpenDescr(NewMemFileDescr(data, size, false));
}

// ---------------------------------------------------------------------------

WaveWavFile_t::~WaveWavFile_t()
{
    CloseWaveFile(mFile);
}

// The old file and sizes are dropped before parsing, so a failed open leaves no file and a data
// size of 0, and Read then throws kBadInit. A null file ends as kBadFileFormat.
void WaveWavFile_t::OpenDescr(FileDescr_t* file)
{
    CloseWaveFile(mFile);
    mDataSize = 0;
    mDataStart = 0;
    mReadPosition = 0;
    WaveFormat format;
    uint32_t dataSize = 0;
    uint32_t dataStart = 0;
    if (!ReadRiffWave(file, &format, &dataSize, &dataStart)) {
        CloseWaveFile(file);
        throw errSnd_e(errSnd_e::kBadFileFormat);
    }
    mFormat = format;
    mDataSize = dataSize;
    mDataStart = dataStart;
    mFile = file;
    // Reads start at the samples even when the data chunk came first.
    Rewind();
}

void WaveWavFile_t::InitFormat(const uint8_t* data, uint32_t size)
{
    // Checked before the current file is closed, so a refused block leaves the source as it was.
    // It also keeps the subtraction below from wrapping.
    if (!data || size < kWaveBlockHeaderBytes)
        throw errSnd_e(errSnd_e::kBadFileFormat);
    CloseWaveFile(mFile);
    mFile = NewMemFileDescr(data, size, false);
    mFormat = FormatFromBytes(data, kWaveFormatBytes);
    // A 1022-byte block that declares 4000 bytes of samples gets 1000.
    mDataSize = std::min(Le32(data + kWaveFormatBytes), size - kWaveBlockHeaderBytes);
    mDataStart = kWaveBlockHeaderBytes;
    mReadPosition = kWaveBlockHeaderBytes;
    Rewind();
}

// Sizes and format survive, so the duration can still be asked for; Read throws until the next
// open.
void WaveWavFile_t::Close()
{
    CloseWaveFile(mFile);
}

uint32_t WaveWavFile_t::Read(uint8_t* dst, uint32_t bytes, uint32_t* outBytes)
{
    if (!mFile)
        throw errSnd_e(errSnd_e::kBadInit);
    if (outBytes)
        *outBytes = 0;
    // With samples from 44 and 1000 bytes of them, a position of 1000 leaves 44, so a request for
    // 512 gets 44 and the next one 0.
    uint64_t end = uint64_t(mDataStart) + mDataSize;
    uint64_t left = end > mReadPosition ? end - mReadPosition : 0;
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(bytes, left));
    uint32_t got = 0;
    if (count)
        mFile->Read(dst, count, &got);
    got = std::min(got, count);
    mReadPosition += got;
    if (outBytes)
        *outBytes = got;
    return got;
}

uint32_t WaveWavFile_t::GetDurationMs()
{
    if (mFormat.avgBytesPerSec == 0)
        return 0;
    // In 64 bits: a wave of more than about 48 s at 88200 bytes a second
    // would overflow 32.
    uint64_t ms = uint64_t(mDataSize) * 1000u / mFormat.avgBytesPerSec;
    // A tiny byte rate can pass 32 bits even so: 5,000,000 bytes at 1 byte a second stop at
    // UINT32_MAX.
    return static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX));
}

void WaveWavFile_t::Rewind()
{
    // No header ends at offset 0, so 0 means that nothing was opened and there is nothing to
    // rewind.
    if (mDataStart == 0)
        return;
    if (!mFile)
        throw errSnd_e(errSnd_e::kBadInit);
    mFile->Seek(0, static_cast<int>(mDataStart), nullptr);
    mReadPosition = mDataStart;
}

// ---------------------------------------------------------------------------

WaveOggFile_t::~WaveOggFile_t()
{
    if (mStream.IsOpen())
        mStream.Clear(); // closes the file through the close callback
    CloseWaveFile(mFile);
}

void WaveOggFile_t::OpenDescr(FileDescr_t* file)
{
    if (mStream.IsOpen())
        mStream.Clear();
    CloseWaveFile(mFile);
    mChannels = 0;
    mRate = 0;
    if (!file)
        throw errSnd_e(errSnd_e::kBadFileFormat);
    // Set before the stream opens, because the callbacks already read through mFile during Open.
    mFile = file;
    platform::OggCallbacks callbacks;
    callbacks.read = OggReadCallback;
    callbacks.seek = OggSeekCallback;
    callbacks.close = OggCloseCallback;
    callbacks.tell = OggTellCallback;
    if (mStream.Open(this, callbacks) != 0) {
        CloseWaveFile(mFile);
        throw errSnd_e(errSnd_e::kBadFileFormat);
    }
    platform::OggStreamInfo info;
    // Later divisions by the frame size rely on channels being above 0. Clear closes the file
    // through the callback, which turns the CloseWaveFile after it into a no-op.
    if (!mStream.Info(&info) || info.channels <= 0 || info.rate <= 0 || info.rate > INT32_MAX) {
        mStream.Clear();
        CloseWaveFile(mFile);
        throw errSnd_e(errSnd_e::kBadFileFormat);
    }
    mChannels = info.channels;
    mRate = static_cast<int32_t>(info.rate);
    mFormat = WaveFormat{};
    mFormat.formatTag = platform::kWaveFormatPcm;
    mFormat.channels = static_cast<uint16_t>(mChannels);
    mFormat.samplesPerSec = static_cast<uint32_t>(mRate);
    // Samples are 16-bit: 44100 Hz stereo gives 176400 bytes a second and a blockAlign of 4.
    mFormat.avgBytesPerSec = static_cast<uint32_t>(mRate) * static_cast<uint32_t>(mChannels) * 2u;
    mFormat.blockAlign = static_cast<uint16_t>(mChannels * 2);
    mFormat.bitsPerSample = 16;
    mFormat.extraSize = 18;
}

uint32_t WaveOggFile_t::Read(uint8_t* dst, uint32_t bytes, uint32_t* outBytes)
{
    if (outBytes)
        *outBytes = 0;
    if (!mStream.IsOpen())
        throw errSnd_e(errSnd_e::kBadInit);
    // Only whole frames are asked for: 1026 bytes of stereo become 256 frames, and the last 2
    // bytes of dst stay untouched.
    uint32_t frameBytes = static_cast<uint32_t>(mChannels) * 2u;
    uint32_t frames = ReadFrames(bytes / frameBytes, dst);
    if (outBytes)
        *outBytes = frames * frameBytes;
    return frames;
}

uint32_t WaveOggFile_t::ReadFrames(uint32_t frames, uint8_t* dst)
{
    if (!mStream.IsOpen())
        throw errSnd_e(errSnd_e::kBadInit);
    const uint32_t frameBytes = static_cast<uint32_t>(mChannels) * 2u;
    // One request stays within the decoder's int length.
    const uint32_t maxFrames = uint32_t(INT_MAX) / frameBytes;
    uint32_t total = 0;
    int failures = 0;
    // The decoder may return less than was asked, so the loop goes on until the request is filled
    // or the stream ends.
    while (frames > 0) {
        uint32_t ask = std::min(frames, maxFrames);
        int section = 0;
        // Cleared before each call, so a 0 result can be told apart: with the flag set by
        // OggReadCallback it is a failure, without it the end.
        mReadFailed = false;
        long got = mStream.Read(reinterpret_cast<char*>(dst), static_cast<int>(ask * frameBytes), &section);
        if (got < 0 || (got == 0 && mReadFailed)) {
            // The 16th failure in a row throws, and the frames decoded earlier in this call are
            // then not reported. Any successful read restarts the count.
            if (++failures >= kMaxFailedReads)
                throw errSnd_e(errSnd_e::kReadFile);
            continue;
        }
        failures = 0;
        if (got == 0)
            break;
        uint32_t whole = std::min(static_cast<uint32_t>(got) / frameBytes, ask);
        dst += whole * frameBytes;
        frames -= whole;
        total += whole;
    }
    return total;
}

uint32_t WaveOggFile_t::GetDataSize()
{
    int64_t samples = mStream.PcmTotal();
    if (samples <= 0)
        return 0;
    uint64_t bytes = uint64_t(samples) * uint64_t(mChannels) * 2u;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

uint32_t WaveOggFile_t::GetDurationMs()
{
    double seconds = mStream.TimeTotal();
    // Written as a negation so that a NaN also gives 0.
    if (!(seconds > 0))
        return 0;
    // Saturates at 4294967000, the largest whole second that fits. Below that the fraction is
    // dropped: 12.7 s gives 12000.
    if (seconds >= double(UINT32_MAX / 1000u))
        return UINT32_MAX / 1000u * 1000u;
    return static_cast<uint32_t>(seconds) * 1000u;
}

void WaveOggFile_t::Rewind()
{
    if (!mStream.IsOpen())
        throw errSnd_e(errSnd_e::kBadInit);
    mStream.PcmSeek(0);
}

// ---------------------------------------------------------------------------
// Decoder callbacks. The decoder is C: nothing may be thrown through it, so
// every storage error becomes the callback's failure result here.

std::size_t WaveOggFile_t::OggReadCallback(void* buffer, std::size_t elementSize, std::size_t count, void* source)
{
    auto* self = static_cast<WaveOggFile_t*>(source);
    // The zero check guards the division at the end, since the result counts elements, not bytes.
    if (!self || !self->mFile || elementSize == 0)
        return 0;
    std::size_t wanted = std::min<std::size_t>(elementSize * count, UINT32_MAX);
    uint32_t got = 0;
    try {
        self->mFile->Read(static_cast<uint8_t*>(buffer), static_cast<uint32_t>(wanted), &got);
    } catch (...) {
        self->mReadFailed = true;
        errno = EIO; // how the decoder tells a failed read from the end
        return 0;
    }
    return std::min<std::size_t>(got, wanted) / elementSize;
}

int WaveOggFile_t::OggSeekCallback(void* source, int64_t offset, int origin)
{
    auto* self = static_cast<WaveOggFile_t*>(source);
    if (!self || !self->mFile || origin < 0 || origin > 2)
        return -1;
    try {
        // Each origin is turned into one absolute target, so a single range check covers them: in
        // a 1000-byte file, origin 2 with offset -100 gives 900. The end itself is a valid target.
        int64_t base = 0;
        if (origin == 1) {
            int current = 0;
            self->mFile->Seek(1, 0, &current);
            base = current;
        } else if (origin == 2) {
            base = self->mFile->GetSize();
        }
        int64_t target = base + offset;
        // A memory file would silently go back to 0 for a target past its
        // end; a seek outside the file fails here instead.
        if (target < 0 || target > int64_t(self->mFile->GetSize()) || target > INT_MAX)
            return -1;
        int position = -1;
        self->mFile->Seek(0, static_cast<int>(target), &position);
        return position == target ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int WaveOggFile_t::OggCloseCallback(void* source)
{
    auto* self = static_cast<WaveOggFile_t*>(source);
    // Nulls mFile, so the CloseWaveFile calls that follow Clear find nothing left to close.
    if (self)
        CloseWaveFile(self->mFile);
    return 0;
}

long WaveOggFile_t::OggTellCallback(void* source)
{
    auto* self = static_cast<WaveOggFile_t*>(source);
    if (!self || !self->mFile)
        return -1;
    try {
        int position = -1;
        self->mFile->Seek(1, 0, &position);
        return position;
    } catch (...) {
        return -1;
    }
}

} // namespace Sound
