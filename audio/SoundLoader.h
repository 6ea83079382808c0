// The sound-file readers and the sound-cache writer of the framework's sound
// manager, apart from any sound device: a reader parses the file and hands
// the samples to a target that makes room for them (the manager's target is
// a locked sound buffer; a test's or a fuzzer's may be plain memory).
//
// Readers open through the pack-aware file layer, so a sound may lie in the
// mounted pack or on disk. Whatever a file claims, a reader never asks for
// more room than the bytes the file still holds (doubled for µ-law), and
// every loop over its chunks moves forward through the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvo {

// The PCM layout of a sound's samples.
struct PcmFormat {
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint16_t bitsPerSample = 16;

    // In unsigned arithmetic: a damaged header's fields may be anything.
    uint16_t BlockAlign() const { return uint16_t(uint32_t(channels) * bitsPerSample / 8); }
    uint32_t BytesPerSec() const { return uint32_t(BlockAlign()) * samplesPerSec; }
};

// Where a reader puts the samples.
class SoundTarget {
public:
    virtual ~SoundTarget() = default;
    // The sample size the sound will have, told before anything is made.
    virtual void SetSampleSize(uint32_t bytes) = 0;
    // Makes room for `bytes` bytes of samples in this format and answers
    // where to write them, or null when that fails.
    virtual uint8_t* Begin(const PcmFormat& format, uint32_t bytes) = 0;
    // The samples are written; false when they cannot be kept.
    virtual bool End() = 0;
};

// A FILETIME: 100 ns units since 1601-01-01 UTC, in two halves.
struct FileTime {
    uint32_t low = 0;
    uint32_t high = 0;
    bool operator==(const FileTime&) const = default;
};

// The last-write time of a file on disk (never in the pack). A name that does
// not open for reading (missing, or a folder) gives 0 and false; relative
// names are relative to the current folder.
bool GetFileLastWriteTime(const std::string& path, FileTime& time);

// The byte every sample of a cache file is combined with by exclusive or.
constexpr uint8_t kSoundCacheKey = 0x5A;

// A RIFF "WAVE" file, plain or a sound-cache file: chunks in any order up to
// "data"; "fmt " must be PCM; a "dep " chunk whose source file has another
// last-write time makes the file stale (refused); an "xor " chunk gives the
// key the samples are stored with. True when every sample was read.
bool ReadWavSound(const std::string& path, SoundTarget& target);

// A Sun AU file (".snd"): 8-bit µ-law, expanded to 16 bits, or 8-bit linear.
// True when every sample was read.
bool ReadAuSound(const std::string& path, SoundTarget& target);

// One µ-law byte as a signed 16-bit sample.
int16_t MuLawToLinear(uint8_t byte);

// Writes a sound-cache file for samples taken from `sourceName` (the file
// that was decoded). The samples are scrambled with the key in place while
// they are written and put back afterwards. False when the path is empty or
// the file cannot be written completely.
bool WriteSoundCacheFile(const std::string& path, const PcmFormat& format, const std::string& sourceName,
                         uint8_t* samples, uint32_t size);

// Writes a plain PCM WAV file ("RIFF", "fmt ", "data"). False when it cannot
// be written completely.
bool WritePlainWavFile(const std::string& path, const PcmFormat& format, const uint8_t* samples, uint32_t size);

} // namespace Korvo
