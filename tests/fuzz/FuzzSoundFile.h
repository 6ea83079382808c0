// Shared by the sound-file fuzz targets: the input is written to a scratch
// file and read back by one of the framework's sound readers into memory.
// Any input must give samples or a refusal, never a crash, a leak, a wait or
// more memory than the file's own size allows.
#pragma once

#include "audio/SoundLoader.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class FuzzSoundTarget : public Korvo::SoundTarget {
public:
    explicit FuzzSoundTarget(std::size_t inputSize) : mLimit(inputSize * 2 + 16) {}
    void SetSampleSize(uint32_t bytes) override { mSampleSize = bytes; }
    uint8_t* Begin(const Korvo::PcmFormat& format, uint32_t bytes) override
    {
        // A reader may never ask for more than the file can fill.
        if (bytes > mLimit || bytes != mSampleSize)
            std::abort();
        (void)format.BlockAlign();
        mSamples.assign(bytes, 0);
        return mSamples.data();
    }
    bool End() override
    {
        if (!mSamples.empty()) {
            volatile uint8_t last = mSamples.back();
            (void)last;
        }
        return true;
    }

private:
    std::size_t mLimit;
    uint32_t mSampleSize = 0;
    std::vector<uint8_t> mSamples;
};

template <typename Reader>
int ReadSoundInput(const uint8_t* data, std::size_t size, const char* name, Reader read)
{
    static fuzzscratch::Folder folder("sound");
    const std::string path = folder / name;
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    FuzzSoundTarget target(size);
    read(path, target);
    fuzzscratch::Remove(path);
    return 0;
}
