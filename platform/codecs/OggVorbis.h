// Ogg Vorbis decoding over caller-supplied input callbacks: a thin stand-in
// for the vorbisfile layer, so that no folder above needs its headers. The
// callbacks and results follow vorbisfile's: a read answers whole elements
// (0 with errno set is a read error), a seek answers 0 or -1, a tell the
// position or -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct OggCallbacks {
    std::size_t (*read)(void* buffer, std::size_t elementSize, std::size_t count, void* source) = nullptr;
    // origin 0 start, 1 current, 2 end.
    int (*seek)(void* source, int64_t offset, int origin) = nullptr;
    int (*close)(void* source) = nullptr;
    long (*tell)(void* source) = nullptr;
};

struct OggStreamInfo {
    int channels = 0;
    long rate = 0;
};

// Negative results of the decoder, as vorbisfile numbers them.
constexpr int kOggHole = -3;
constexpr int kOggReadError = -128;
constexpr int kOggFault = -129;
constexpr int kOggNotVorbis = -132;
constexpr int kOggBadHeader = -133;

class OggVorbisStream {
public:
    OggVorbisStream();
    // Clears an open stream (which closes its source through the callback).
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    // 0 when the stream opened; otherwise a negative code, and the source was
    // not closed (the caller still owns it).
    int Open(void* source, const OggCallbacks& callbacks);
    bool IsOpen() const;
    // The channel count and rate of the current link; false when there is none.
    bool Info(OggStreamInfo* out);
    // Decodes up to `length` bytes of interleaved signed 16-bit little-endian
    // samples: bytes written, 0 at the end, or a negative code.
    long Read(char* buffer, int length, int* section);
    // Samples per channel (or seconds) of the whole stream; negative when
    // unknown (a stream that cannot seek).
    int64_t PcmTotal();
    double TimeTotal();
    // 0 on success, a negative code otherwise.
    int PcmSeek(int64_t sample);
    // Frees the decoder and closes the source through the callback.
    void Clear();

private:
    struct State;
    static std::size_t ReadThunk(void* buffer, std::size_t size, std::size_t count, void* state);
    static int SeekThunk(void* state, int64_t offset, int origin);
    static int CloseThunk(void* state);
    static long TellThunk(void* state);
    std::unique_ptr<State> mState;
};

} // namespace platform
