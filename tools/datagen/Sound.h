// The game's default sounds, synthesised: short interface waves and a gentle
// menu tune.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr uint32_t kSampleRate = 22050;

struct SoundSpec {
    std::string path;       // below the program folder, with the extension
    uint16_t channels = 1;
    std::vector<int16_t> samples; // interleaved
    bool ogg = false;       // Ogg Vorbis, else 16-bit PCM WAV
};

// Every sound the game plays by a fixed name.
std::vector<SoundSpec> AllSounds();

// A whole 16-bit PCM RIFF WAVE file.
std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);

} // namespace datagen
