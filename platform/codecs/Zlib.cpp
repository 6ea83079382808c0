/*
 * Wraps zlib in two shapes: a one-call inflate that accepts an exact output size only, and a
 * deflate stream stepped by its caller. For the second, start the stream, then set input and
 * output, then call deflate until it reports the stream's end. The calls share one zlib state,
 * which also holds the counts.
 */
#include "platform/codecs/Zlib.h"

#include <zlib.h>

namespace platform {

bool InflateExact(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<uint8_t*>(in);
    zs.avail_in = inSize;
    zs.next_out = out;
    zs.avail_out = outSize;
    int rc = inflate(&zs, Z_FINISH);
    // A stream that ends after 90 bytes when outSize is 100 still gives Z_STREAM_END, so the total
    // is compared too.
    bool ok = rc == Z_STREAM_END && zs.total_out == outSize;
    inflateEnd(&zs);
    return ok;
}

struct DeflateStream::State {
    z_stream zs{};
    bool active = false;
};

DeflateStream::DeflateStream() : mState(new State) {}

DeflateStream::~DeflateStream()
{
    End();
}

bool DeflateStream::Start(int level)
{
    End();
    // Clears buffers and counts, so input and output must be set after this.
    mState->zs = z_stream{};
    mState->active = deflateInit(&mState->zs, level) == Z_OK;
    return mState->active;
}

void DeflateStream::End()
{
    if (mState->active) {
        // deflateEnd clears no counts: they stay readable.
        deflateEnd(&mState->zs);
        mState->active = false;
    }
}

void DeflateStream::SetInput(const uint8_t* data, uint32_t size)
{
    // zlib keeps the pointer, so the data must outlive the deflate calls that read it.
    mState->zs.next_in = const_cast<uint8_t*>(data);
    mState->zs.avail_in = size;
}

void DeflateStream::SetOutput(uint8_t* data, uint32_t size)
{
    mState->zs.next_out = data;
    mState->zs.avail_out = size;
}

uint32_t DeflateStream::OutputLeft() const
{
    return mState->zs.avail_out;
}

uint64_t DeflateStream::TotalIn() const
{
    return mState->zs.total_in;
}

uint64_t DeflateStream::TotalOut() const
{
    return mState->zs.total_out;
}

DeflateStream::Result DeflateStream::Deflate(bool finish)
{
    if (!mState->active)
        return Result::kError;
    switch (deflate(&mState->zs, finish ? Z_FINISH : Z_NO_FLUSH)) {
    case Z_OK: return Result::kOk;
    case Z_STREAM_END: return Result::kStreamEnd;
    case Z_BUF_ERROR: return Result::kBufferError;
    default: return Result::kError;
    }
}

} // namespace platform
