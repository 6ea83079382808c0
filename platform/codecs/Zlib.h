// zlib streams through the system's zlib, for the storage library's packed
// files. Only what those files use: one whole stream inflated at once, and a
// stream deflated piece by piece into memory the caller grows.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Inflates `in`, which must hold exactly one zlib stream giving exactly
// `outSize` bytes, into `out`. False for anything else.
bool InflateExact(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize);

class DeflateStream {
public:
    enum class Result { kOk, kStreamEnd, kBufferError, kError };

    DeflateStream();
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Starts a stream at that level (0-9). False when zlib cannot.
    bool Start(int level);
    // Releases the stream (also done by the destructor). Counts stay readable.
    void End();

    void SetInput(const uint8_t* data, uint32_t size);
    void SetOutput(uint8_t* data, uint32_t size);
    uint32_t OutputLeft() const;
    uint64_t TotalIn() const;
    uint64_t TotalOut() const;

    // One step of deflate, without or with finishing the stream; as zlib's
    // Z_OK, Z_STREAM_END, Z_BUF_ERROR and any other answer.
    Result Deflate(bool finish);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace platform
