/*
 * Reads and writes a file holding one deflate stream behind an 8-byte header: unpacked size, then
 * packed size, both little-endian. In read mode the constructor inflates the whole content, and
 * Read and Seek then work on that memory. In write mode Write compresses into a growing buffer,
 * and nothing reaches the disk until Close finishes the stream and knows both sizes. The first
 * failure sets mFailed for good, and later calls report it. The object owns the file handle; Close
 * gives up handle and buffer, so reads and writes must come before it.
 */
#include "core/storage/PackFile.h"

#include "platform/files/FileHandle.h"
#include "platform/codecs/Zlib.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint32_t kHeaderSize = 8;
// Deflate never shrinks data by more than about 1032 to 1; a header claiming
// more than this for its stream is damaged, and is not allowed to make us
// allocate its claim.
constexpr uint64_t kMaxRatio = 1100;
constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();

uint32_t GetU32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would
    // not fit a signed int. The bytes 8, 1, 0, 0 give 8 + 256 = 264.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A short read counts as failure, so a truncated file is noticed here.
bool ReadAll(platform::FileHandle* file, void* dst, uint32_t length)
{
    uint32_t got = 0;
    return platform::FileRead(file, dst, length, &got) && got == length;
}

bool WriteAll(platform::FileHandle* file, const void* src, uint32_t length)
{
    uint32_t put = 0;
    return platform::FileWrite(file, src, length, &put) && put == length;
}

} // namespace

PackFile_t::PackFile_t(platform::FileHandle* file, bool writeMode)
    : mFile(file), mStream(new platform::DeflateStream()), mWriteMode(writeMode)
{
    if (!mFile) {
        mFailed = true;
        return;
    }
    if (mWriteMode)
        OpenForWrite();
    else
        OpenForRead();
}

void PackFile_t::OpenForRead()
{
    uint8_t header[kHeaderSize];
    if (!ReadAll(mFile, header, kHeaderSize)) {
        mFailed = true;
        return;
    }
    mUnpackedSize = GetU32(header);
    mPackedSize = GetU32(header + 4);

    uint32_t fileSize = platform::FileSize(mFile);
    // The order matters: fileSize must be known to be at least 8 before 8 is subtracted from it.
    // Bytes after the stream are tolerated, a stream longer than the file is not. The ratio is
    // computed in 64 bits, as 4000000 * 1100 exceeds 32; a packed size of 10 allows at most 11064
    // unpacked bytes.
    if (fileSize == platform::kFileSizeFailed || fileSize < kHeaderSize ||
        mPackedSize > fileSize - kHeaderSize ||
        mUnpackedSize > uint64_t(mPackedSize) * kMaxRatio + 64) {
        mFailed = true;
        return;
    }

    // One byte at least: inflate wants somewhere to write even for no content.
    mBuffer.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(mUnpackedSize, 1)]);
    // The packed bytes are needed only during this call. Allocation uses nothrow so that lack of
    // memory becomes mFailed instead of an exception leaving the constructor.
    std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[std::max<uint32_t>(mPackedSize, 1)]);
    if (!mBuffer || !input || !ReadAll(mFile, input.get(), mPackedSize)) {
        mFailed = true;
        return;
    }

    if (!platform::InflateExact(input.get(), mPackedSize, mBuffer.get(), mUnpackedSize))
        mFailed = true;
}

void PackFile_t::OpenForWrite()
{
    mBuffer.reset(new (std::nothrow) uint8_t[mCapacity]);
    if (!mBuffer) {
        mFailed = true;
        return;
    }
    if (!mStream->Start(1)) {
        mFailed = true;
        return;
    }
    mStream->SetOutput(mBuffer.get(), mCapacity);
}

// Expects the output space to be used up, so that used equals the old capacity and the new step
// starts right behind it. If 10 bytes were still free, later counts of used would be 10 too high.
// The old block must be copied before the move releases it.
bool PackFile_t::Grow()
{
    if (uint64_t(mCapacity) + kGrowStep > kMaxU32)
        return false; // the packed size could not be recorded
    uint32_t used = mCapacity - mStream->OutputLeft();
    std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[mCapacity + kGrowStep]);
    if (!bigger)
        return false;
    std::memcpy(bigger.get(), mBuffer.get(), used);
    mBuffer = std::move(bigger);
    mCapacity += kGrowStep;
    mStream->SetOutput(mBuffer.get() + used, kGrowStep);
    return true;
}

void PackFile_t::EndStream()
{
    mStream->End();
}

int PackFile_t::Read(uint8_t* dst, uint32_t length, uint32_t* outLength)
{
    if (mFailed)
        return -1;
    // In write mode this succeeds with a count of 0, as the buffer then holds packed bytes.
    uint32_t count = mWriteMode ? 0 : std::min(length, mUnpackedSize - mPosition);
    if (count)
        std::memcpy(dst, mBuffer.get() + mPosition, count);
    mPosition += count;
    if (outLength)
        *outLength = count;
    return 0;
}

int PackFile_t::Write(const uint8_t* src, uint32_t length, uint32_t* outLength)
{
    if (mFailed || !mWriteMode)
        return -1;
    platform::DeflateStream& zs = *mStream;
    if (zs.TotalIn() + length > kMaxU32) {
        mFailed = true; // the unpacked size could not be recorded
        return -1;
    }
    zs.SetInput(src, length);
    for (;;) {
        if (zs.Deflate(false) == platform::DeflateStream::Result::kError) {
            mFailed = true;
            return -1;
        }
        // Deflate leaves output space free only once it has taken in all the input, so a full
        // buffer means there may be more to come: grow and call again.
        if (zs.OutputLeft() != 0)
            break;
        if (!Grow()) {
            mFailed = true;
            return -1;
        }
    }
    if (outLength)
        *outLength = length;
    return 0;
}

int PackFile_t::Seek(int origin, int offset, int* outPosition)
{
    if (mFailed)
        return -1;
    if (mWriteMode) {
        if (outPosition)
            *outPosition = static_cast<int>(mWritePosition);
        return 0;
    }
    // Negative offsets work through unsigned wrap: with size 100, origin 2 and offset -30 give 70.
    // A target below zero wraps to a huge value and so ends at the size, not at 0.
    uint32_t target;
    switch (origin) {
    case 1: target = mPosition + static_cast<uint32_t>(offset); break;
    case 2: target = mUnpackedSize + static_cast<uint32_t>(offset); break;
    default: target = static_cast<uint32_t>(offset); break;
    }
    mPosition = std::min(target, mUnpackedSize);
    if (outPosition)
        *outPosition = static_cast<int>(mPosition);
    return 0;
}

uint32_t PackFile_t::UnpackedSize() const
{
    if (mWriteMode)
        return static_cast<uint32_t>(mStream->TotalIn());
    // A damaged file's header is not to be trusted: callers size buffers by it.
    return mFailed ? 0 : mUnpackedSize;
}

bool PackFile_t::Close()
{
    // The destructor calls this again after an explicit Close; the second call only repeats the
    // result.
    if (mClosed)
        return !mFailed;
    mClosed = true;
    if (mWriteMode && !mFailed) {
        using Result = platform::DeflateStream::Result;
        platform::DeflateStream& zs = *mStream;
        zs.SetInput(nullptr, 0);
        Result rc;
        // Finishing can take several rounds: kOk, or a buffer error with no output space left,
        // means the rest of the stream needs more room. Only kStreamEnd marks a complete stream.
        while ((rc = zs.Deflate(true)) == Result::kOk || (rc == Result::kBufferError && zs.OutputLeft() == 0)) {
            if (!Grow()) {
                mFailed = true;
                break;
            }
        }
        if (!mFailed && rc != Result::kStreamEnd)
            mFailed = true;
        if (!mFailed) {
            uint8_t header[kHeaderSize];
            uint32_t packed = static_cast<uint32_t>(zs.TotalOut());
            PutU32(header, static_cast<uint32_t>(zs.TotalIn()));
            PutU32(header + 4, packed);
            if (!WriteAll(mFile, header, kHeaderSize) || !WriteAll(mFile, mBuffer.get(), packed))
                mFailed = true;
        }
    }
    EndStream();
    mBuffer.reset();
    // The handle is closed even after a failure, and a failed close also counts, since written
    // data may not have reached the disk.
    if (mFile && !platform::FileClose(mFile))
        mFailed = true;
    mFile = nullptr;
    return !mFailed;
}

PackFile_t::~PackFile_t()
{
    // The result is lost here, so a writer that must know whether the file is complete has to call
    // Close itself.
    Close();
}
