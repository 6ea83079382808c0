// The WAV header reader and source on arbitrary bytes: a file either opens or
// is refused with the bad-format error; an opened one never claims more
// samples than the bytes hold, and reading it gives exactly its data size,
// however its chunk sizes lie.
#include "audio/SndError.h"
#include "audio/WaveFile.h"
#include "core/storage/MemStg.h"
#include "core/storage/Stg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    const auto length = static_cast<uint32_t>(size);

    // The header reader alone, on a memory file.
    {
        FileDescr_t* file = NewMemFileDescr(data, length, false);
        Sound::WaveFormat format;
        uint32_t dataSize = 0;
        uint32_t dataStart = 0;
        if (Sound::ReadRiffWave(file, &format, &dataSize, &dataStart)) {
            if (dataStart > length || dataSize > length - dataStart)
                std::abort();
        }
        Sound::CloseWaveFile(file);
    }

    // The source: open, read everything in uneven pieces, rewind, read again.
    Sound::WaveWavFile_t wav;
    try {
        wav.Open(data, length);
    } catch (const errSnd_e& e) {
        if (e.GetCode() != errSnd_e::kBadFileFormat)
            std::abort();
        return 0;
    }
    (void)wav.GetDurationMs();
    const uint32_t expected = wav.GetDataSize();
    if (expected > length)
        std::abort();
    std::vector<uint8_t> buffer(4099);
    for (int pass = 0; pass < 2; ++pass) {
        wav.Rewind();
        uint32_t total = 0;
        for (;;) {
            uint32_t got = 0;
            uint32_t result = wav.Read(buffer.data(), static_cast<uint32_t>(buffer.size()) - uint32_t(pass), &got);
            if (result != got || got > buffer.size())
                std::abort();
            if (got == 0)
                break;
            total += got;
            if (total > expected)
                std::abort();
        }
        if (total != expected)
            std::abort();
    }
    return 0;
}
