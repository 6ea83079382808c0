// Test waves made in code: RIFF WAVE files assembled chunk by chunk, and Ogg
// Vorbis streams encoded with the reference encoder (linked into the audio
// tests only, as an independent writer for our reader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

using Bytes = std::vector<uint8_t>;

void PutLe16(Bytes& out, uint32_t v);
void PutLe32(Bytes& out, uint32_t v);

// One chunk: id, size, body and the pad byte after an odd body.
Bytes Chunk(const std::string& id, const Bytes& body, bool pad = true);
// A PCM format body of `size` bytes (at least 14; bytes past 18 are junk).
Bytes FormatBody(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16);
// "RIFF", size, "WAVE", then the chunks as given.
Bytes Riff(const std::vector<Bytes>& chunks);
// A plain 16-bit PCM WAV over the samples.
Bytes Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);
// Little-endian bytes of 16-bit samples.
Bytes SampleBytes(const std::vector<int16_t>& samples);

// A sample pattern that names its own frame: frame i of channel c holds
// (i * 2 + c) modulo 32749, offset so that it is never 0 (silence).
std::vector<int16_t> CountingSamples(uint32_t frames, uint16_t channels);

// Encodes interleaved samples as an Ogg Vorbis stream.
Bytes EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples, float quality = 0.1f);
// A quiet tone of the given length.
Bytes OggTone(uint16_t channels, uint32_t rate, double seconds);

} // namespace audiotest
