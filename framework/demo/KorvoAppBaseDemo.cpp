// Loading a demo file for playback, and the numbered demo files.

#include "core/MTRandom.h"
#include "core/PakFile.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "platform/files/FileHandle.h"
#include "platform/files/Files.h"
#include "platform/files/FindFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <vector>

namespace Korvo {

namespace {

constexpr uint32_t kDemoMagic = 0x42BEEF78;

// Closes the file on every path out.
struct DemoFile {
    PakFileHandle* handle = nullptr;
    ~DemoFile()
    {
        if (handle != nullptr)
            PakFClose(handle);
    }
    bool Read(void* dest, std::size_t count) { return PakFRead(dest, 1, count, handle) == count; }
    bool ReadU32(uint32_t& value)
    {
        uint8_t bytes[4];
        if (!Read(bytes, 4))
            return false;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }
    bool ReadU16(uint32_t& value)
    {
        uint8_t bytes[2];
        if (!Read(bytes, 2))
            return false;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
        return true;
    }
};

// The number of a numbered demo file from the rest of its name after the
// prefix: a decimal number (blanks and a sign before it allowed) and ".dmo".
// A number beyond an int does not count: the next file's number must not
// overflow.
bool ReadDemoFileNumber(const std::string& tail, int& number)
{
    std::size_t i = 0;
    while (i < tail.size() && (tail[i] == ' ' || (tail[i] >= '\t' && tail[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < tail.size() && (tail[i] == '+' || tail[i] == '-')) {
        negative = tail[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    long long value = 0;
    for (; i < tail.size() && tail[i] >= '0' && tail[i] <= '9'; ++i) {
        value = value * 10 + (tail[i] - '0');
        if (value >= INT_MAX)
            return false;
    }
    if (i == digits || StringToLower(tail.substr(i)) != ".dmo")
        return false;
    number = int(negative ? -value : value);
    return true;
}

} // namespace

bool KorvoAppBase::ReadDemoFile(std::string& error)
{
    DemoFile file;
    file.handle = PakFOpen(mDemoFileName.c_str(), "rb");
    if (file.handle == nullptr) {
        error = "Demo file not found: " + mDemoFileName;
        return false;
    }
    const std::string invalid = "Invalid demo file.";

    uint32_t magic = 0;
    if (!file.ReadU32(magic) || magic != kDemoMagic) {
        error = invalid;
        return false;
    }
    uint32_t version = 0;
    uint32_t seed = 0;
    uint32_t versionLength = 0;
    if (!file.ReadU32(version) || !file.ReadU32(seed) || !file.ReadU16(versionLength)) {
        error = invalid;
        return false;
    }
    mDemoVersion = int(version);
    mRandSeed = seed;
    SeedRandom(seed);
    if (versionLength > 255)
        versionLength = 255;
    std::string productVersion(versionLength, '\0');
    if (!file.Read(productVersion.data(), versionLength)) {
        error = invalid;
        return false;
    }
    if (productVersion != mProductVersion) {
        error = "This demo file appears to be for '" + productVersion + "'";
        return false;
    }

    long position = PakFTell(file.handle);
    PakFSeek(file.handle, 0, SEEK_END);
    long remaining = PakFTell(file.handle) - position;
    PakFSeek(file.handle, position, SEEK_SET);

    if (version >= 2) {
        uint32_t markerBytes = 0;
        if (!file.ReadU32(markerBytes)) {
            error = invalid;
            return false;
        }
        remaining -= 4;
        if (long(markerBytes) >= remaining) {
            error = invalid;
            return false;
        }
        std::vector<uint8_t> block(markerBytes);
        if (!file.Read(block.data(), markerBytes)) {
            error = invalid;
            return false;
        }
        Buffer markers;
        markers.SetData(block.data(), int(block.size()));
        int count = markers.ReadLong();
        int read = 0;
        while (read < count && !markers.AtEnd()) {
            DemoMarker marker;
            marker.mName = WidenString(markers.ReadString());
            marker.mUpdateCnt = markers.ReadLong();
            mDemoMarkerList.push_back(marker);
            ++read;
        }
        if (read < count) {
            error = invalid;
            return false;
        }
        remaining -= long(markerBytes);
    }

    uint32_t endUpdate = 0;
    if (!file.ReadU32(endUpdate)) {
        error = invalid;
        return false;
    }
    mDemoLength = int(endUpdate);
    remaining -= 4;
    if (remaining <= 0) {
        error = invalid;
        return false;
    }
    std::vector<uint8_t> events(static_cast<std::size_t>(remaining));
    if (!file.Read(events.data(), events.size())) {
        error = invalid;
        return false;
    }
    mDemoBuffer.Clear();
    mDemoBuffer.SetData(events.data(), int(events.size()));
    mDemoBuffer.SeekFront();
    return true;
}

bool KorvoAppBase::WriteDemoFile()
{
    if (!mRecordingDemoBuffer)
        return false;
    Buffer file;
    file.WriteLong(int32_t(kDemoMagic));
    file.WriteLong(kDemoFileVersion);
    file.WriteLong(int32_t(mRandSeed));
    std::string version = mProductVersion.substr(0, 0xFFFF);
    file.WriteNumBits(uint32_t(version.size()), 16);
    file.WriteBytes(reinterpret_cast<const uint8_t*>(version.data()), int(version.size()));

    Buffer markers;
    markers.WriteLong(int32_t(mDemoMarkerList.size()));
    for (const DemoMarker& marker : mDemoMarkerList) {
        markers.WriteString(WStringToString(marker.mName));
        markers.WriteLong(marker.mUpdateCnt);
    }
    file.WriteLong(markers.GetDataLen());
    file.WriteBytes(markers.GetDataPtr(), markers.GetDataLen());
    file.WriteLong(mUpdateCount);
    file.WriteBytes(mDemoBuffer.GetDataPtr(), mDemoBuffer.GetDataLen());
    // Written whole or not at all: a recording is never left half-written.
    return platform::WriteFileAtomic(mDemoFileName, file.GetDataPtr(), std::size_t(file.GetDataLen()));
}

void KorvoAppBase::SyncData(Buffer& buffer)
{
    if (mPlayingDemoBuffer) {
        if (mManualShutdown)
            return;
        ReadDemoHeader();
        mDemoNeedsCommand = true;
        // A damaged recording may claim more bytes than it holds (and a few
        // bits short of a byte are not at the end yet): only the bytes left
        // are taken.
        int length = mDemoBuffer.ReadLong();
        length = std::min(length, mDemoBuffer.BytesLeft());
        buffer.Clear();
        for (int i = 0; i < length; ++i)
            buffer.WriteByte(mDemoBuffer.ReadByte());
        return;
    }
    if (mRecordingDemoBuffer) {
        PrepareDemoEvent(DEMO_SYNC);
        mDemoBuffer.WriteLong(buffer.GetDataLen());
        mDemoBuffer.WriteBytes(buffer.GetDataPtr(), buffer.GetDataLen());
    }
}

void KorvoAppBase::SyncString(std::string& text)
{
    Buffer buffer;
    buffer.WriteString(text);
    SyncData(buffer);
    buffer.SeekFront();
    text = buffer.ReadString();
}

void KorvoAppBase::SyncByte(uint8_t& value)
{
    Buffer buffer;
    buffer.WriteBoolean(value != 0);
    SyncData(buffer);
    buffer.SeekFront();
    value = buffer.ReadBoolean() ? 1 : 0;
}

namespace {

// The fewest bits any event takes (a header of 4 + 1 + 5 bits); the padding
// of the last byte is never taken for one.
constexpr int32_t kShortestEventBits = 10;

bool StreamEnded(const Buffer& buffer)
{
    return buffer.mDataBitSize - buffer.mReadBitPos < kShortestEventBits;
}

} // namespace

void KorvoAppBase::ProcessDemo()
{
    while (mPlayingDemoBuffer && !mShutdown) {
        if (mUpdateCount != mLastDemoUpdateCnt)
            return;
        // A header already read (by the update that waited for its event)
        // is played even when its event ends the stream.
        if (mDemoNeedsCommand && StreamEnded(mDemoBuffer))
            return;
        if (!ReadDemoHeader())
            return;
        mDemoNeedsCommand = true;
        PlayDemoEvent();
    }
}

void KorvoAppBase::PlayDemoEvent()
{
    int x = 0;
    int y = 0;
    GetLastDemoMouse(x, y);
    // Recorded positions are the window's; the widgets get them mapped to
    // the logical screen as live input is.
    auto logical = [this](int& lx, int& ly) { mWidgetManager->RemapMouse(lx, ly); };

    if (mDemoIsShortCmd) {
        if (mDemoCmdNum == 0) {
            x += mDemoBuffer.ReadNumBits(6, true);
            y += mDemoBuffer.ReadNumBits(6, true);
            SetLastDemoMouse(x, y);
            logical(x, y);
            mWidgetManager->MousePosition(x, y);
        } else {
            const bool down = mDemoBuffer.ReadNumBits(1, false) != 0;
            const int clickCount = mDemoBuffer.ReadNumBits(3, true);
            logical(x, y);
            // Live, every mouse message, a button too, first moves the
            // widgets' mouse to where it happened.
            mWidgetManager->MousePosition(x, y);
            if (down)
                mWidgetManager->MouseDown(x, y, clickCount);
            else
                mWidgetManager->MouseUp(x, y, clickCount);
        }
        return;
    }

    switch (mDemoCmdNum) {
    case DEMO_MOUSE_POSITION:
        // Older recordings kept the low 12 bits; newer ones keep positions
        // left of or above the window too.
        if (mDemoVersion >= 3) {
            x = mDemoBuffer.ReadNumBits(16, true);
            y = mDemoBuffer.ReadNumBits(16, true);
        } else {
            x = mDemoBuffer.ReadNumBits(12, false);
            y = mDemoBuffer.ReadNumBits(12, false);
        }
        SetLastDemoMouse(x, y);
        logical(x, y);
        mWidgetManager->MousePosition(x, y);
        break;
    case DEMO_ACTIVATE_APP:
        mActive = mDemoBuffer.ReadNumBits(1, false) != 0;
        UpdateFocusState();
        if (mActive && !mIsWindowed)
            mWidgetManager->MarkAllDirty();
        if (mIsOpeningURL && !mActive)
            URLOpenSucceeded(mOpeningURL);
        break;
    case DEMO_SIZE: {
        const bool minimized = mDemoBuffer.ReadBoolean();
        if (!mShutdown && minimized != mMinimized) {
            mMinimized = minimized;
            if (minimized) {
                Mute(true);
            } else {
                Unmute(true);
                mWidgetManager->MarkAllDirty();
            }
        }
        UpdateFocusState();
        break;
    }
    case DEMO_KEY_DOWN:
        mWidgetManager->KeyDown(mDemoBuffer.ReadNumBits(8, false));
        break;
    case DEMO_KEY_UP:
        mWidgetManager->KeyUp(mDemoBuffer.ReadNumBits(8, false));
        break;
    case DEMO_KEY_CHAR: {
        const bool wide = mDemoBuffer.ReadNumBits(1, false) != 0;
        mWidgetManager->KeyChar(char16_t(mDemoBuffer.ReadNumBits(wide ? 16 : 8, false)));
        break;
    }
    case DEMO_CLOSE:
        Shutdown();
        break;
    case DEMO_MOUSE_ENTER:
        mMouseIn = true;
        EnforceCursor();
        break;
    case DEMO_MOUSE_EXIT:
        mWidgetManager->MouseExit();
        mMouseIn = false;
        EnforceCursor();
        break;
    case DEMO_LOADING_COMPLETE:
        mDemoLoadingComplete = true;
        break;
    case DEMO_MOUSE_WHEEL:
        mWidgetManager->MouseWheel(mDemoBuffer.ReadNumBits(8, true));
        break;
    case DEMO_VIDEO_DATA:
        mIsWindowed = mDemoBuffer.ReadBoolean();
        mSyncRefreshRate = mDemoBuffer.ReadByte();
        break;
    default:
        // The answers to the program's own questions (settings, files,
        // transfers, synced data) are taken by the operations that ask, and
        // the fillers carry nothing.
        break;
    }
}

int KorvoAppBase::RotateDemoFiles(const std::string& prefix, int keep, bool deleteOldest)
{
    // The prefix may lead with a folder; the listing gives bare names.
    const std::size_t separator = prefix.find_last_of("\\/");
    const std::string stem = separator == std::string::npos ? prefix : prefix.substr(separator + 1);
    std::set<int> numbers;
    platform::FindData data;
    platform::FindHandle* find = platform::FindFirst(prefix + "*.dmo", data);
    if (find == nullptr)
        return 0;
    do {
        int number = 0;
        // The name must be the prefix, a number and ".dmo", nothing else.
        if (data.name.size() > stem.size() &&
            StringToLower(data.name.substr(0, stem.size())) == StringToLower(stem) &&
            ReadDemoFileNumber(data.name.substr(stem.size()), number))
            numbers.insert(number);
    } while (platform::FindNext(find, data));
    platform::FindClose(find);

    if (numbers.empty())
        return 0;
    if (deleteOldest && keep - 1 < int(numbers.size()))
        platform::RemoveFile(prefix + std::to_string(*numbers.begin()) + ".dmo");
    return *numbers.rbegin();
}

} // namespace Korvo
