// Wave sources: PCM samples for a sound's buffer, read from a RIFF WAVE file,
// from a decoded wave block (the cached form of a decoded Ogg Vorbis wave:
// 18 bytes of format record, the 4-byte sample size, then the samples) or
// decoded from an Ogg Vorbis stream. Sources read an open storage file or a
// memory block the caller keeps alive.
#pragma once

#include "platform/sound/DirectSound.h"
#include "platform/codecs/OggVorbis.h"

#include <cstdint>

class FileDescr_t;

namespace Sound {

using WaveFormat = platform::WaveFormat;

// Size of the format record in files and wave blocks.
constexpr uint32_t kWaveFormatBytes = 18;
// Header of a decoded wave block: the format record and the sample size.
constexpr uint32_t kWaveBlockHeaderBytes = 22;

// Closes a file of a storage or a free-standing memory file, and forgets it.
// Never throws: a source going away cannot report anything.
void CloseWaveFile(FileDescr_t*& file);

// Reads a RIFF WAVE header: the first "fmt " chunk into the format record
// (at most its 18 bytes), the size and start of the first "data" chunk, in
// whichever order they come. False for anything that is not such a file;
// it never throws. The data size is cut to what the file really holds
// after the data start, and every skip stays inside the file, so a header
// cannot make a reader wait, loop or allocate beyond the file's size.
bool ReadRiffWave(FileDescr_t* file, WaveFormat* format, uint32_t* dataSize, uint32_t* dataStart);

class WaveFile_t {
public:
    WaveFile_t() = default;
    WaveFile_t(const WaveFile_t&) = delete;
    WaveFile_t& operator=(const WaveFile_t&) = delete;
    virtual ~WaveFile_t();

    // Opens the source over an open file, which the source then owns. When
    // it fails (errSnd_e 6) the file has been closed already.
    virtual void OpenDescr(FileDescr_t* file) = 0;
    // Opens the source over a memory block the caller keeps alive, through a
    // memory file that does not own it.
    virtual void Open(const uint8_t* data, uint32_t size);
    // Opens a decoded wave block (does nothing in an Ogg source).
    virtual void InitFormat(const uint8_t* data, uint32_t size) = 0;
    // Closes the file (does nothing in an Ogg source).
    virtual void Close() = 0;
    // Reads the next samples; *outBytes gets the bytes read. The result is
    // bytes for a WAV source and sample frames for an Ogg source.
    virtual uint32_t Read(uint8_t* dst, uint32_t bytes, uint32_t* outBytes) = 0;
    virtual uint32_t GetDataSize() = 0;
    virtual uint32_t GetDurationMs() = 0;
    // Back to the first sample.
    virtual void Rewind() = 0;

    const WaveFormat& GetFormat() const { return mFormat; }

protected:
    WaveFormat mFormat;
};

class WaveWavFile_t : public WaveFile_t {
public:
    WaveWavFile_t() = default;
    ~WaveWavFile_t() override;

    void OpenDescr(FileDescr_t* file) override;
    void InitFormat(const uint8_t* data, uint32_t size) override;
    void Close() override;
    uint32_t Read(uint8_t* dst, uint32_t bytes, uint32_t* outBytes) override;
    uint32_t GetDataSize() override { return mDataSize; }
    uint32_t GetDurationMs() override;
    void Rewind() override;

private:
    uint32_t mDataSize = 0;
    uint32_t mReadPosition = 0; // absolute offset in the file
    uint32_t mDataStart = 0;    // absolute offset of the first sample
    FileDescr_t* mFile = nullptr;
};

class WaveOggFile_t : public WaveFile_t {
public:
    // Consecutive failed decoder reads (or failed reads of the file) a read
    // accepts before it gives up with errSnd_e 15: a hole in a stream costs
    // one, a damaged or unreadable stream would fail for ever.
    static constexpr int kMaxFailedReads = 16;

    WaveOggFile_t() = default;
    ~WaveOggFile_t() override;

    void OpenDescr(FileDescr_t* file) override;
    void InitFormat(const uint8_t*, uint32_t) override {}
    void Close() override {}
    uint32_t Read(uint8_t* dst, uint32_t bytes, uint32_t* outBytes) override;
    // Samples of the whole stream in bytes; 0 when the stream cannot tell.
    uint32_t GetDataSize() override;
    // Whole seconds of the stream, in milliseconds.
    uint32_t GetDurationMs() override;
    void Rewind() override;

    // Decodes up to `frames` sample frames into dst; the frames decoded.
    uint32_t ReadFrames(uint32_t frames, uint8_t* dst);

    // The callbacks the decoder reads the file through (source: this object).
    static std::size_t OggReadCallback(void* buffer, std::size_t elementSize, std::size_t count, void* source);
    // -1 for an origin other than 0, 1 or 2, for a target outside the file,
    // and when the file does not end up where it was asked to go.
    static int OggSeekCallback(void* source, int64_t offset, int origin);
    static int OggCloseCallback(void* source);
    static long OggTellCallback(void* source);

private:
    FileDescr_t* mFile = nullptr;
    platform::OggVorbisStream mStream;
    int32_t mChannels = 0;
    int32_t mRate = 0;
    // The last read of the file failed: the decoder takes that for the end
    // of the stream, so the source remembers it.
    bool mReadFailed = false;
};

} // namespace Sound
