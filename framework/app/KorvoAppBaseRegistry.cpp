// The standing settings in the settings store, through operations that a
// demo recording stores and a playback replays without touching the store.

#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "platform/files/Registry.h"

#include <cstring>

namespace Korvo {

namespace {

// The key of the application's values and, for a value name holding "\",
// its sub-key; value is the name of the value itself.
void SplitValueName(const std::string& regKey, const std::string& valueName, std::string& key,
                    std::string& value)
{
    // With regKey "Studio\Game\" and valueName "Sound\Volume" the results are key
    // "SOFTWARE\Studio\Game\Sound" and value "Volume". One trailing separator is dropped so that
    // the sub-key's own backslash isn't doubled.
    key = "SOFTWARE\\" + regKey;
    if (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    // The split is at the last backslash, so nested sub-keys stay together: "A\B\C" gives sub-key
    // "A\B" and value "C".
    std::size_t slash = valueName.rfind('\\');
    if (slash != std::string::npos) {
        key += '\\';
        key.append(valueName, 0, slash);
        value = valueName.substr(slash + 1);
    } else {
        value = valueName;
    }
}

} // namespace

// Counterpart of RecordSuccess, which prepares the event before writing its single bit; the header
// therefore has to be consumed before the bit is read.
bool KorvoAppBase::ReadRecordedSuccess()
{
    ReadDemoHeader();
    mDemoNeedsCommand = true;
    return mDemoBuffer.ReadNumBits(1, false) != 0;
}

// Callers check mRecordingDemoBuffer first. A successful registry read appends its type, length
// and bytes after this bit, so the bit has to come first.
void KorvoAppBase::RecordSuccess(int code, bool success)
{
    PrepareDemoEvent(code);
    mDemoBuffer.WriteNumBits(success ? 1 : 0, 1);
}

// The typed writers all end here. With an empty mRegKey the call fails before the demo buffer is
// touched, so it neither records nor consumes an event.
bool KorvoAppBase::RegistryWrite(const std::string& valueName, uint32_t type, const uint8_t* value,
                                 uint32_t length)
{
    if (mRegKey.empty())
        return false;

    // After the window was closed a playback has no more recorded answers.
    if (mPlayingDemoBuffer)
        return mManualShutdown || ReadRecordedSuccess();

    std::string keyName;
    std::string name;
    SplitValueName(mRegKey, valueName, keyName, name);

    platform::RegistryKey* key = platform::OpenRegistryKey(keyName, true);
    if (key == nullptr)
        key = platform::CreateRegistryKey(keyName);
    if (key == nullptr) {
        // The failure is recorded too: playback takes one answer per call, and a missing one would
        // shift all later answers.
        if (mRecordingDemoBuffer)
            RecordSuccess(DEMO_REGISTRY_WRITE, false);
        return false;
    }

    // A write that did not reach the store is reported (and recorded) as the
    // failure it is.
    bool written = platform::SetRegistryValue(key, name, type, value, length);
    platform::CloseRegistryKey(key);
    if (mRecordingDemoBuffer)
        RecordSuccess(DEMO_REGISTRY_WRITE, written);
    return written;
}

// The length is the string's size, without a terminating zero. RegistryReadString cuts at the
// first zero, so text after an embedded one is not read back.
bool KorvoAppBase::RegistryWriteString(const std::string& valueName, const std::string& value)
{
    return RegistryWrite(valueName, platform::reg::kString, reinterpret_cast<const uint8_t*>(value.data()),
                         uint32_t(value.size()));
}

bool KorvoAppBase::RegistryWriteInteger(const std::string& valueName, int value)
{
    // The lowest byte goes first whatever the machine's byte order: 258 becomes 02 01 00 00. The
    // cast to unsigned makes -1 four bytes of FF. RegistryReadInteger reassembles them in the same
    // order.
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    return RegistryWrite(valueName, platform::reg::kDword, bytes, 4);
}

// Stored as the integer 1 or 0, so RegistryReadInteger can read it as well.
bool KorvoAppBase::RegistryWriteBoolean(const std::string& valueName, bool value)
{
    return RegistryWriteInteger(valueName, value ? 1 : 0);
}

bool KorvoAppBase::RegistryWriteData(const std::string& valueName, const uint8_t* value, uint32_t length)
{
    return RegistryWrite(valueName, platform::reg::kBinary, value, length);
}

bool KorvoAppBase::RegistryRead(const std::string& valueName, uint32_t* type, uint8_t* value, uint32_t* length)
{
    return ReadFromRegistryHelper(valueName, type, value, length);
}

// In playback *length is the buffer's capacity on entry and the number of bytes stored on return.
// The outputs are left alone when the recorded answer is a failure.
bool KorvoAppBase::ReadFromRegistryHelper(const std::string& valueName, uint32_t* type, uint8_t* value,
                                          uint32_t* length)
{
    if (mRegKey.empty())
        return false;

    if (mPlayingDemoBuffer) {
        // Once the window was closed reads fail, whereas writes report success. A recorded failure
        // has no data behind it, so returning here leaves the buffer at the next event.
        if (mManualShutdown || !ReadRecordedSuccess())
            return false;
        // Type, length and bytes are read in the order in which the recording branch below writes
        // them.
        uint32_t recordedType = uint32_t(mDemoBuffer.ReadLong());
        uint32_t recordedLength = uint32_t(mDemoBuffer.ReadLong());
        // A damaged recording may claim more bytes than it holds: only the
        // bytes left are taken, not up to four billion zeros.
        if (recordedLength > uint32_t(mDemoBuffer.BytesLeft()))
            recordedLength = uint32_t(mDemoBuffer.BytesLeft());
        if (type != nullptr)
            *type = recordedType;
        // Never more than the caller's buffer holds; the rest is skipped.
        uint32_t room = length != nullptr ? *length : 0;
        // The loop consumes all the recorded bytes even when few fit, or the next event would be
        // read from the middle of this one. With 10 bytes recorded and room for 4, it reads 10,
        // stores 4 and sets *length to 4.
        for (uint32_t i = 0; i < recordedLength; ++i) {
            uint8_t byte = mDemoBuffer.ReadByte();
            if (i < room && value != nullptr)
                value[i] = byte;
        }
        if (length != nullptr)
            *length = recordedLength < room ? recordedLength : room;
        return true;
    }

    std::string keyName;
    std::string name;
    SplitValueName(mRegKey, valueName, keyName, name);

    platform::RegistryKey* key = platform::OpenRegistryKey(keyName, false);
    // A key that did not open skips the query and counts as a failed read, which is still recorded
    // below.
    bool read = key != nullptr && platform::QueryRegistryValue(key, name, type, value, length);
    if (key != nullptr)
        platform::CloseRegistryKey(key);
    if (mRecordingDemoBuffer) {
        RecordSuccess(DEMO_REGISTRY_READ, read);
        if (read) {
            mDemoBuffer.WriteLong(int(type != nullptr ? *type : 0));
            mDemoBuffer.WriteLong(int(*length));
            mDemoBuffer.WriteBytes(value, int(*length));
        }
    }
    return read;
}

// *value changes only on success; a value of another type counts as a failure. In playback a
// string beyond 1024 bytes is cut to that size.
bool KorvoAppBase::RegistryReadString(const std::string& valueName, std::string* value)
{
    uint8_t bytes[1024];
    uint32_t length = sizeof bytes;
    uint32_t type = 0;
    if (!RegistryRead(valueName, &type, bytes, &length) || type != platform::reg::kString)
        return false;
    value->assign(reinterpret_cast<const char*>(bytes), length);
    // A string stored with its terminating zero reads back without it.
    std::size_t zero = value->find('\0');
    if (zero != std::string::npos)
        value->resize(zero);
    return true;
}

// *value is untouched on failure, so a caller can pass a variable that already holds its default.
// The zeroed buffer makes bytes missing from a short value count as 0.
bool KorvoAppBase::RegistryReadInteger(const std::string& valueName, int* value)
{
    uint8_t bytes[4] = {};
    uint32_t length = sizeof bytes;
    uint32_t type = 0;
    if (!RegistryRead(valueName, &type, bytes, &length) || type != platform::reg::kDword)
        return false;
    *value = int(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

// Any number other than 0 reads as true, and *value keeps its content on failure.
bool KorvoAppBase::RegistryReadBoolean(const std::string& valueName, bool* value)
{
    int number = 0;
    if (!RegistryReadInteger(valueName, &number))
        return false;
    *value = number != 0;
    return true;
}

// A false result can still leave value and *length changed, because the type is checked only after
// the read.
bool KorvoAppBase::RegistryReadData(const std::string& valueName, uint8_t* value, uint32_t* length)
{
    uint32_t type = 0;
    return RegistryRead(valueName, &type, value, length) && type == platform::reg::kBinary;
}

// keyName is appended whole beneath the application's key, since it names a key and has no value
// part to split off.
bool KorvoAppBase::RegistryEraseKey(const std::u16string& keyName)
{
    if (mRegKey.empty())
        return false;
    // After the window was closed a playback has no more recorded answers.
    if (mPlayingDemoBuffer)
        return mManualShutdown || ReadRecordedSuccess();
    std::string key = "SOFTWARE\\" + mRegKey;
    if (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    key += '\\';
    key += WStringToString(keyName);
    bool erased = platform::DeleteRegistryKey(key);
    if (mRecordingDemoBuffer)
        RecordSuccess(DEMO_REGISTRY_ERASE, erased);
    return erased;
}

void KorvoAppBase::RegistryEraseValue(const std::u16string& valueName)
{
    if (mRegKey.empty())
        return;
    std::string keyName;
    std::string name;
    SplitValueName(mRegKey, WStringToString(valueName), keyName, name);
    // Unlike RegistryWrite, a key that does not open is not created, since there would be nothing
    // in it to erase.
    platform::RegistryKey* key = platform::OpenRegistryKey(keyName, true);
    if (key == nullptr)
        return;
    platform::DeleteRegistryValue(key, name);
    platform::CloseRegistryKey(key);
}

void KorvoAppBase::ReadFromRegistry()
{
    mReadFromRegistry = true;
    // This must precede the reads below, which build their key from mRegKey. The current key is
    // passed as the fallback.
    mRegKey = NarrowString(GetString("RegistryKey", WidenString(mRegKey)));
    if (mRegKey.empty())
        return;

    // Shared by the reads below; each use is guarded by the read's success, so a missing setting
    // keeps its member's present value instead of taking the previous number.
    int value = 0;
    if (RegistryReadInteger("MusicVolume", &value))
        mMusicVolume = value * 0.01;
    if (RegistryReadInteger("SfxVolume", &value))
        mSfxVolume = value * 0.01;
    if (RegistryReadInteger("Muted", &value))
        mMuteCount = value;
    if (RegistryReadInteger("ScreenMode", &value))
        mIsWindowed = value == 0;
    // The results can be ignored because a failed read leaves the member as it was.
    RegistryReadInteger("PreferredX", &mPreferredX);
    RegistryReadInteger("PreferredY", &mPreferredY);
    if (RegistryReadInteger("CustomCursors", &value))
        SetAlwaysCustomCursor(value != 0);
    if (RegistryReadInteger("WaitForVSync", &value))
        mWaitForVSync = value != 0;
    // The mark must be read before it is set to 1 below, or every start would look like one after
    // an ungraceful exit.
    if (RegistryReadInteger("InProgress", &value))
        mLastShutdownWasGraceful = value == 0;

    // WriteToRegistry puts this back to 0. If the program ends before that, the next start finds 1
    // and clears mLastShutdownWasGraceful.
    if (!mIsScreenSaver)
        RegistryWriteInteger("InProgress", 1);
}

namespace {

// A volume as the whole percentage stored for it, truncated. The product is
// nudged up first: a percentage read back (29 as 0.29) gives 28.999999999999996
// and would otherwise be stored one lower at every exit.
int VolumePercent(double volume)
{
    // The nudge is too small to round real fractions up: 0.505 gives 50.500001 and is stored as
    // 50.
    return int(volume * 100 + 1e-6);
}

} // namespace

void KorvoAppBase::WriteToRegistry()
{
    RegistryWriteInteger("MusicVolume", VolumePercent(mMusicVolume));
    RegistryWriteInteger("SfxVolume", VolumePercent(mSfxVolume));
    // Automatic mutes are left out: a count of 2 with 2 automatic ones stores 0, and 3 with 2
    // stores 1.
    RegistryWriteInteger("Muted", (mMuteCount - mAutoMuteCount) > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mIsWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    RegistryWriteInteger("InProgress", 0);
    // This stores the same integer form as the other settings, which is why ReadFromRegistry can
    // fetch it with RegistryReadInteger.
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
}

} // namespace Korvo
