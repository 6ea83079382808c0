// Whole-file reads and writes of the game's own data (player files, the score
// table), taking part in demo recording and playback.
#include "core/PakFile.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "platform/files/Files.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

namespace Korvo {

bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    PakFileHandle* f = PakFOpen(fileName.c_str(), "rb");
    if (f == nullptr)
        return false;
    bool ok = PakFSeek(f, 0, SEEK_END) == 0;
    const long size = ok ? PakFTell(f) : -1;
    ok = ok && size >= 0 && size <= INT_MAX && PakFSeek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        // A file that shrank meanwhile gives what it still holds.
        const std::size_t got = bytes.empty() ? 0 : PakFRead(bytes.data(), 1, bytes.size(), f);
        bytes.resize(got);
    }
    PakFClose(f);
    return ok;
}

bool KorvoAppBase::ReadBufferFromFile(const std::string& fileName, Buffer& buffer, bool doNotSync)
{
    if (mPlayingDemoBuffer && !doNotSync) {
        if (mManualShutdown || !ReadRecordedSuccess())
            return false;
        // A damaged recording may claim more bytes than it holds: only the
        // bytes left are taken.
        int length = mDemoBuffer.ReadLong();
        if (length > mDemoBuffer.BytesLeft())
            length = mDemoBuffer.BytesLeft();
        buffer.Clear();
        for (int i = 0; i < length; ++i)
            buffer.WriteByte(mDemoBuffer.ReadByte());
        buffer.SeekFront();
        return true;
    }

    std::vector<uint8_t> bytes;
    const bool read = ReadWholeFile(fileName, bytes);
    if (read) {
        buffer.Clear();
        buffer.SetData(std::move(bytes));
    }
    if (mRecordingDemoBuffer && !doNotSync) {
        RecordSuccess(DEMO_FILE_READ, read);
        if (read) {
            mDemoBuffer.WriteLong(buffer.GetDataLen());
            mDemoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
        }
    }
    return read;
}

bool KorvoAppBase::FileExists(const std::string& fileName)
{
    if (mPlayingDemoBuffer)
        return mManualShutdown || ReadRecordedSuccess();

    PakFileHandle* f = PakFOpen(fileName.c_str(), "rb");
    const bool exists = f != nullptr;
    if (f != nullptr)
        PakFClose(f);
    if (mRecordingDemoBuffer)
        RecordSuccess(DEMO_FILE_EXISTS, exists);
    return exists;
}

bool KorvoAppBase::WriteBytesToFile(const std::string& fileName, const uint8_t* data, int length)
{
    // During playback no file is written at all.
    if (mPlayingDemoBuffer)
        return mManualShutdown || ReadRecordedSuccess();

    const std::string dir = GetFileDir(fileName);
    if (!dir.empty())
        MakeDirectories(dir);
    const std::size_t size = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    // Replaced whole or not at all: a failed save never leaves a player's
    // file cut short.
    const bool written = platform::WriteFileAtomic(fileName, data, size);
    if (mRecordingDemoBuffer)
        RecordSuccess(DEMO_FILE_WRITE, written);
    return written;
}

bool KorvoAppBase::WriteBufferToFile(const std::string& fileName, const Buffer& buffer)
{
    return WriteBytesToFile(fileName, buffer.GetDataPtr(), buffer.GetDataLen());
}

} // namespace Korvo
