// A disk file whose content is kept zlib-compressed. It is always read whole:
// inflated into memory when opened for reading; when written, the compressed
// stream is built in memory and goes to disk when the file is closed.
//
// Format, little-endian: u32 unpacked size, u32 packed size, then one zlib
// stream (level 1) of the content; nothing follows.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {
struct FileHandle;
class DeflateStream;
}

class PackFile_t {
public:
    // The compressed output grows in steps of this many bytes.
    static constexpr uint32_t kGrowStep = 5000000;

    // Takes ownership of the handle (null makes a failed file).
    PackFile_t(platform::FileHandle* file, bool writeMode);
    PackFile_t(const PackFile_t&) = delete;
    PackFile_t& operator=(const PackFile_t&) = delete;

    // Each returns -1 once the file has failed, else 0.
    virtual int Read(uint8_t* dst, uint32_t length, uint32_t* outLength);
    virtual int Write(const uint8_t* src, uint32_t length, uint32_t* outLength);
    // Reading: origin 0 from the start (also any unknown origin), 1 from the
    // position, 2 from the end; a target beyond the end stops at the end.
    // Writing: the position stays 0.
    virtual int Seek(int origin, int offset, int* outPosition);
    // Closes the file if Close was not called (any failure is then lost).
    virtual ~PackFile_t();

    // Finishes the file: when writing, the stream is completed (also for a file
    // with nothing written, which then reads back as empty) and written out.
    // Closes the handle. False when anything failed, at any time.
    bool Close();

    bool Failed() const { return mFailed; }
    bool IsWriteMode() const { return mWriteMode; }
    // Reading: the content's size (0 for a damaged file). Writing: the bytes
    // given to Write so far.
    uint32_t UnpackedSize() const;
    uint32_t Position() const { return mPosition; }

private:
    void OpenForRead();
    void OpenForWrite();
    bool Grow();
    void EndStream();

    uint32_t mCapacity = kGrowStep;
    platform::FileHandle* mFile;
    std::unique_ptr<platform::DeflateStream> mStream;
    bool mWriteMode;
    std::unique_ptr<uint8_t[]> mBuffer;
    uint32_t mPosition = 0;
    uint32_t mWritePosition = 0;
    uint32_t mUnpackedSize = 0;
    uint32_t mPackedSize = 0;
    bool mFailed = false;
    bool mClosed = false;
};
