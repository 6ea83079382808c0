// The Ogg Vorbis source on arbitrary bytes: a stream either opens or is
// refused with the bad-format error; an opened one decodes, rewinds and
// decodes again without crashing or hanging, and any failure on the way is
// one of the source's own errors. The amount decoded per input is capped:
// a few bytes of a valid stream may stand for a long silence.
#include "audio/SndError.h"
#include "audio/WaveFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kDecodeCap = 8u << 20;

void Decode(Sound::WaveOggFile_t& ogg, std::vector<uint8_t>& buffer, uint32_t cap)
{
    uint32_t total = 0;
    const uint32_t frameBytes = ogg.GetFormat().blockAlign;
    while (total < cap) {
        uint32_t got = 0;
        uint32_t frames = ogg.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &got);
        if (got > buffer.size() || got != frames * frameBytes || got % frameBytes)
            std::abort();
        if (got == 0)
            break;
        total += got;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;
    Sound::WaveOggFile_t ogg;
    try {
        ogg.Open(data, static_cast<uint32_t>(size));
    } catch (const errSnd_e& e) {
        if (e.GetCode() != errSnd_e::kBadFileFormat)
            std::abort();
        return 0;
    }
    const Sound::WaveFormat& format = ogg.GetFormat();
    if (format.channels == 0 || format.blockAlign != format.channels * 2 || format.bitsPerSample != 16)
        std::abort();
    (void)ogg.GetDataSize();
    (void)ogg.GetDurationMs();
    std::vector<uint8_t> buffer(9000);
    try {
        ogg.Rewind();
        Decode(ogg, buffer, kDecodeCap);
        ogg.Rewind();
        Decode(ogg, buffer, 65536);
    } catch (const errSnd_e& e) {
        if (e.GetCode() != errSnd_e::kReadFile)
            std::abort();
    }
    return 0;
}
