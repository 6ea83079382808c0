// Shared by the framework sound tests: sound files made byte by byte, and a
// machine with a pulled audio output on a virtual clock, a private current
// folder and a private application-data folder.
#pragma once

#include "core/StringUtil.h"
#include "platform/system/Clock.h"
#include "platform/sound/DirectSound.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>

namespace soundtest {

// Thrown by a captured process exit, so a test sees the code.
struct ExitCalled {
    int code;
};

inline std::string U16(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

inline std::string U32(uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

inline std::string U32BigEndian(uint32_t v)
{
    return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

inline std::string Chunk(const char* tag, const std::string& body)
{
    return std::string(tag, 4) + U32(uint32_t(body.size())) + body;
}

inline std::string FmtChunk(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t formatTag = 1)
{
    const uint16_t align = uint16_t(uint32_t(channels) * bits / 8);
    return Chunk("fmt ",
                 U16(formatTag) + U16(channels) + U32(rate) + U32(uint32_t(align) * rate) + U16(align) + U16(bits));
}

// "RIFF", a size, "WAVE", then the chunks as given.
inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + U32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

inline std::string PlainWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples)
{
    return Riff(FmtChunk(channels, rate, bits) + Chunk("data", samples));
}

// A Sun AU file with its samples right after the 24-byte header.
inline std::string Au(uint32_t encoding, uint32_t rate, uint32_t channels, const std::string& samples)
{
    return ".snd" + U32BigEndian(24) + U32BigEndian(uint32_t(samples.size())) + U32BigEndian(encoding) +
           U32BigEndian(rate) + U32BigEndian(channels) + samples;
}

// Samples whose bytes count up, so that misplaced or scrambled bytes show.
inline std::string Ramp(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char(i * 7 + 3);
    return s;
}

// A window handle for the device; the stand-in only records it.
inline const void* FakeWindow()
{
    static int window;
    return &window;
}

// The machine: current folder and application-data folder in a fresh
// temporary folder, a virtual clock, and a host that pulls the mixer.
class SoundMachine {
public:
    SoundMachine() : mChdir(mDir.Path()), mClock(5000), mCurrentHost(&mHost)
    {
        mOldAppData = Korvo::GetAppDataFolder();
        Korvo::SetAppDataFolder(mDir.Path() + "/appdata");
        platform::ClearSoundFailures();
    }
    ~SoundMachine()
    {
        platform::ClearSoundFailures();
        Korvo::SetAppDataFolder(mOldAppData);
    }
    SoundMachine(const SoundMachine&) = delete;
    SoundMachine& operator=(const SoundMachine&) = delete;

    std::string AppData() const { return mDir.Path() + "/appdata/"; }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        testsupport::WriteFile(mDir / relative, bytes);
    }

    testsupport::TempDir mDir;
    testsupport::ScopedChdir mChdir;
    platform::VirtualClock mClock;
    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mCurrentHost;

private:
    std::string mOldAppData;
};

} // namespace soundtest
