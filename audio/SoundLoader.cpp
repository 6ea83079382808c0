/*
 * Loads WAV and au files into a SoundTarget as PCM samples, and writes PCM samples back out as WAV
 * files. Both readers follow the same path: they parse headers through PakFile, check the claimed
 * data size against the bytes left, then announce the size, begin the target, fill its buffer and
 * end it. The cache writer adds the source's name and write time and an XOR key ahead of the
 * samples, and ReadWavSound uses these to refuse a stale cache and to unscramble a current one.
 * GetFileLastWriteTime therefore serves both sides, and its zero result for a missing source is
 * stored and compared like a real time.
 */
#include "audio/SoundLoader.h"

#include "core/PakFile.h"
#include "platform/files/Files.h"
#include "platform/files/FindFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Korvo {

namespace {

// An open pack-aware file, closed when it goes.
class PakFile {
public:
    explicit PakFile(const std::string& path) : mHandle(PakFOpen(path.c_str(), "rb")) {}
    ~PakFile() { Close(); }
    // A copy would close the same handle a second time.
    PakFile(const PakFile&) = delete;
    PakFile& operator=(const PakFile&) = delete;

    bool IsOpen() const { return mHandle != nullptr; }
    PakFileHandle* Get() const { return mHandle; }
    // Clearing the handle makes a second call harmless, so a reader can close early and the
    // destructor then does nothing. The reading methods do not check the handle: call them only
    // while IsOpen is true.
    void Close()
    {
        if (mHandle != nullptr)
            PakFClose(mHandle);
        mHandle = nullptr;
    }

    bool Read(void* dest, std::size_t bytes) { return PakFRead(dest, 1, bytes, mHandle) == bytes; }
    bool ReadU16(uint16_t& v)
    {
        uint8_t b[2];
        if (!Read(b, 2))
            return false;
        v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    // Built byte by byte, so the result does not depend on the machine's byte order: 44 AC 00 00
    // gives 0xAC44, which is 44100. On a short read v keeps its old value.
    bool ReadU32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    // For the au header, which stores the high byte first: there 44100 is 00 00 AC 44.
    bool ReadU32BigEndian(uint32_t& v)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
        return true;
    }
    bool ReadTag(char (&tag)[4]) { return Read(tag, 4); }

    long Tell() const { return PakFTell(mHandle); }
    bool Seek(long offset) { return PakFSeek(mHandle, offset, SEEK_SET) == 0; }
    // The size of the file, the position kept.
    long Size()
    {
        const long here = Tell();
        PakFSeek(mHandle, 0, SEEK_END);
        const long size = Tell();
        PakFSeek(mHandle, here, SEEK_SET);
        return size;
    }
    bool AtEnd() const { return PakFEof(mHandle) != 0; }

private:
    PakFileHandle* mHandle;
};

// Tags carry no terminating zero, so exactly four bytes are compared and want must have at least
// four characters.
bool TagIs(const char (&tag)[4], const char* want)
{
    return std::memcmp(tag, want, 4) == 0;
}

// How many bytes lie between the position and the end of the file.
uint64_t BytesLeft(PakFile& file)
{
    const long size = file.Size();
    const long here = file.Tell();
    // A failed size or position query gives 0, so a caller then refuses any data size above zero.
    return size > here && here >= 0 ? uint64_t(size - here) : 0;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// "RIFF", the size, "WAVE" and a PCM "fmt " chunk.
void PutWavHead(std::vector<uint8_t>& out, const PcmFormat& format, uint32_t dataSize)
{
    PutTag(out, "RIFF");
    // 36 is "WAVE" (4), the whole "fmt " chunk (24) and the header of the data chunk (8): 1000
    // bytes of samples give 1036.
    PutU32(out, dataSize + 36);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, format.channels);
    PutU32(out, format.samplesPerSec);
    PutU32(out, format.BytesPerSec());
    PutU16(out, format.BlockAlign());
    PutU16(out, format.bitsPerSample);
}

// Running it twice with the same key restores the bytes, so one function both scrambles and
// unscrambles. Key 0 would change nothing and is skipped.
void XorBytes(uint8_t* bytes, uint32_t size, uint8_t key)
{
    if (key == 0)
        return;
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] ^= key;
}

bool WriteAll(FILE* f, const void* data, std::size_t size)
{
    // With no samples the pointer may be null, so an empty write succeeds without reaching fwrite.
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

} // namespace

bool GetFileLastWriteTime(const std::string& path, FileTime& time)
{
    // Zeroed before any check, so every failure leaves a zero time. The callers here ignore the
    // result and rely on that.
    time = FileTime{};
    // Only a regular file that opens for reading has a time: a folder does
    // not, and a pipe or device named by a file is never opened (it could
    // keep the reader waiting).
    const std::string diskPath = platform::DiskPath(path);
    std::error_code ec;
    if (diskPath.empty() || !std::filesystem::is_regular_file(diskPath, ec) || ec)
        return false;
    FILE* f = platform::OpenFile(path, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);

    const auto written = std::filesystem::last_write_time(diskPath, ec);
    if (ec)
        return false;
    const auto sinceUnix = std::chrono::file_clock::to_sys(written).time_since_epoch();
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnix).count();
    int64_t seconds = ns / 1000000000;
    int64_t nanos = ns % 1000000000;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder. For -1.5
    // seconds this turns -1 and -500000000 into -2 and +500000000, the same moment with a
    // nanosecond part in range.
    if (nanos < 0) {
        nanos += 1000000000;
        --seconds;
    }
    const uint64_t ft = platform::UnixTimeToFileTime(seconds, nanos);
    time.low = uint32_t(ft);
    time.high = uint32_t(ft >> 32);
    return true;
}

bool ReadWavSound(const std::string& path, SoundTarget& target)
{
    PakFile file(path);
    if (!file.IsOpen())
        return false;

    char tag[4];
    // Read only to move past it; the chunk walk below does not depend on its value.
    uint32_t riffSize = 0;
    if (!file.ReadTag(tag) || !TagIs(tag, "RIFF") || !file.ReadU32(riffSize) || !file.ReadTag(tag) ||
        !TagIs(tag, "WAVE"))
        return false;

    PcmFormat format; // what a file without "fmt " before "data" plays as
    // Stays 0, meaning unscrambled, unless an "xor " chunk comes before "data". Chunks after
    // "data" are not looked at.
    uint8_t key = 0;
    uint32_t dataSize = 0;
    for (;;) {
        if (file.AtEnd())
            return false;
        uint32_t chunkSize = 0;
        if (!file.ReadTag(tag) || !file.ReadU32(chunkSize))
            return false;
        // Chunk sizes count from here, after the tag and size. Seeking from this point skips
        // unknown chunks and the unread rest of known ones, such as a "fmt " longer than the 16
        // bytes used.
        const long chunkStart = file.Tell();
        if (chunkStart < 0)
            return false;

        if (TagIs(tag, "fmt ")) {
            uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
            uint32_t rate = 0, bytesPerSec = 0;
            if (!file.ReadU16(formatTag) || !file.ReadU16(channels) || !file.ReadU32(rate) ||
                !file.ReadU32(bytesPerSec) || !file.ReadU16(blockAlign) || !file.ReadU16(bits))
                return false;
            if (formatTag != 1)
                return false;
            format.channels = channels;
            format.samplesPerSec = rate;
            format.bitsPerSample = bits;
        } else if (TagIs(tag, "dep ")) {
            uint16_t length = 0;
            if (!file.ReadU16(length))
                return false;
            if (length > 255)
                length = 255;
            char name[256];
            FileTime stored;
            if (!file.Read(name, length) || !file.ReadU32(stored.low) || !file.ReadU32(stored.high))
                return false;
            FileTime current;
            // A missing source gives a zero time. That matches a cache written while the source
            // was also missing, but not one that recorded a real time.
            GetFileLastWriteTime(std::string(name, length), current);
            if (!(current == stored))
                return false; // the source changed since the cache was written
        } else if (TagIs(tag, "xor ")) {
            if (!file.Read(&key, 1))
                return false;
        } else if (TagIs(tag, "data")) {
            // Leaving the loop here skips the seek, so the file stands at the first sample for the
            // size check and the read below.
            dataSize = chunkSize;
            break;
        }
        // Chunks follow each other with no pad byte.
        if (!file.Seek(chunkStart + long(chunkSize)))
            return false;
    }

    // A file cannot hold more samples than it has bytes left.
    if (dataSize > BytesLeft(file))
        return false;

    // The target is told the size before Begin, which hands out the buffer to fill. If Begin gives
    // null, End is not called.
    target.SetSampleSize(dataSize);
    uint8_t* samples = target.Begin(format, dataSize);
    if (samples == nullptr)
        return false;
    const std::size_t read = dataSize == 0 ? 0 : PakFRead(samples, 1, dataSize, file.Get());
    file.Close();
    XorBytes(samples, dataSize, key);
    if (!target.End())
        return false;
    // A short read still ends the target but is reported as failure, so the caller must go by the
    // result.
    return read == dataSize;
}

// Expands one µ-law byte to 16 bits. The top bit picks the sign (set is positive), and the other
// seven pick one of eight ranges, whose step doubles from 2 to 256 as e falls. Byte 200 gives (221
// - 200) * 16 * 4 = 1344, and byte 72, the same without the top bit, gives -1344. The largest
// magnitude, at e = 128, is 7904 * 4 = 31616, which fits in int16_t.
int16_t MuLawToLinear(uint8_t byte)
{
    const int sign = byte >= 128 ? 1 : -1;
    const int e = byte | 128;
    int m;
    if (e >= 240)
        m = (255 - e) * 2;
    else if (e >= 224)
        m = (247 - e) * 4;
    else if (e >= 208)
        m = (235 - e) * 8;
    else if (e >= 192)
        m = (221 - e) * 16;
    else if (e >= 176)
        m = (206 - e) * 32;
    else if (e >= 160)
        m = 12192 - 64 * e;
    else if (e >= 144)
        m = 22368 - 128 * e;
    else
        m = 40672 - 256 * e;
    return int16_t(sign * m * 4);
}

bool ReadAuSound(const std::string& path, SoundTarget& target)
{
    PakFile file(path);
    if (!file.IsOpen())
        return false;

    char tag[4];
    if (!file.ReadTag(tag) || !TagIs(tag, ".snd"))
        return false;
    uint32_t dataOffset = 0, dataSize = 0, encoding = 0, rate = 0, channels = 0;
    if (!file.ReadU32BigEndian(dataOffset) || !file.ReadU32BigEndian(dataSize) ||
        !file.ReadU32BigEndian(encoding) || !file.ReadU32BigEndian(rate) || !file.ReadU32BigEndian(channels))
        return false;
    const long size = file.Size();
    // The samples start where the header says, which may lie beyond the six fields read so far.
    if (size < 0 || int64_t(dataOffset) > int64_t(size) || !file.Seek(long(dataOffset)))
        return false;

    uint16_t bits;
    if (encoding == 1)
        bits = 16; // µ-law, expanded
    else if (encoding == 2)
        bits = 8; // linear, copied
    else
        return false;

    // A file cannot hold more samples than it has bytes left.
    if (dataSize > BytesLeft(file))
        return false;
    // Computed in 64 bits, because µ-law doubles the size: 1000 bytes in the file become 2000
    // bytes of samples, while 8-bit data keeps its size.
    const uint64_t sampleSize = uint64_t(bits) * dataSize / 8;
    if (sampleSize > UINT32_MAX)
        return false;

    PcmFormat format;
    format.channels = uint16_t(channels);
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    target.SetSampleSize(uint32_t(sampleSize));
    uint8_t* samples = target.Begin(format, uint32_t(sampleSize));
    if (samples == nullptr)
        return false;

    // The file's bytes go into a block of their own, since µ-law data is half the size of what the
    // target receives.
    std::vector<uint8_t> block(dataSize);
    const std::size_t read = dataSize == 0 ? 0 : PakFRead(block.data(), 1, dataSize, file.Get());
    file.Close();
    if (bits == 8) {
        if (dataSize > 0)
            std::memcpy(samples, block.data(), dataSize);
    } else {
        for (uint32_t i = 0; i < dataSize; ++i) {
            const int16_t s = MuLawToLinear(block[i]);
            // Low byte first, as in WAV data: 31616 is 0x7B80 and is stored as 80 7B.
            samples[2 * i] = uint8_t(uint16_t(s));
            samples[2 * i + 1] = uint8_t(uint16_t(s) >> 8);
        }
    }
    if (!target.End())
        return false;
    return read == dataSize;
}

// Writes a WAV that ReadWavSound accepts only while the source keeps its present write time. The
// samples are changed during the call, so nothing else may read or play them until it returns.
bool WriteSoundCacheFile(const std::string& path, const PcmFormat& format, const std::string& sourceName,
                         uint8_t* samples, uint32_t size)
{
    if (path.empty())
        return false;

    FileTime sourceTime;
    GetFileLastWriteTime(sourceName, sourceTime);
    const std::size_t nameLength = sourceName.size() > 0xFFFF ? 0xFFFF : sourceName.size();

    std::vector<uint8_t> head;
    PutWavHead(head, format, size);
    PutTag(head, "dep ");
    // The chunk holds a two-byte length, the name and eight bytes of time, so a name of 12
    // characters gives 22.
    PutU32(head, uint32_t(nameLength) + 10);
    PutU16(head, uint32_t(nameLength));
    head.insert(head.end(), sourceName.begin(), sourceName.begin() + long(nameLength));
    PutU32(head, sourceTime.low);
    PutU32(head, sourceTime.high);
    // Must come before "data", because the reader stops walking chunks there and needs the key by
    // then.
    PutTag(head, "xor ");
    PutU32(head, 1);
    head.push_back(kSoundCacheKey);
    PutTag(head, "data");
    PutU32(head, size);

    // Scrambled in place, and put back once written: no copy of the samples.
    XorBytes(samples, size, kSoundCacheKey);
    const bool ok = platform::WriteFileAtomicStream(
        path, [&](FILE* f) { return WriteAll(f, head.data(), head.size()) && WriteAll(f, samples, size); });
    // Runs before the result is returned, so the caller gets its samples back even when the write
    // reports failure.
    XorBytes(samples, size, kSoundCacheKey);
    return ok;
}

// With neither a "dep " nor an "xor " chunk, the result reads back without a source check or
// unscrambling, and the samples can stay const.
bool WritePlainWavFile(const std::string& path, const PcmFormat& format, const uint8_t* samples, uint32_t size)
{
    std::vector<uint8_t> head;
    PutWavHead(head, format, size);
    PutTag(head, "data");
    PutU32(head, size);
    return platform::WriteFileAtomicStream(
        path, [&](FILE* f) { return WriteAll(f, head.data(), head.size()) && WriteAll(f, samples, size); });
}

} // namespace Korvo
