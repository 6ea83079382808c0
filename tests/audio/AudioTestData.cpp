/*
 * Builds audio input for the tests as byte vectors in memory, in two separate ways. WAV data grows
 * from the inside out: samples and format fields become little-endian bodies, each body is wrapped
 * with an id and a size, and the wrapped chunks are joined under a RIFF header. Ogg data goes
 * through libvorbis and libogg: the three header packets first, then blocks of samples, with
 * finished pages appended to the output. The functions share no state between calls.
 */
#include "tests/audio/AudioTestData.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace audiotest {

void PutLe16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutLe32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

Bytes Chunk(const std::string& id, const Bytes& body, bool pad)
{
    Bytes out(id.begin(), id.end());
    PutLe32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the size written above: a 3-byte body under a 4-letter id
    // gives size 3 but 12 bytes in all.
    if (pad && body.size() % 2)
        out.push_back(0);
    return out;
}

Bytes FormatBody(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size)
{
    Bytes out;
    // Bytes per frame: 2 channels of 16 bits give 4, so 44100 Hz has a byte rate of 176400.
    uint16_t align = uint16_t(channels * (bits / 8));
    PutLe16(out, 1);
    PutLe16(out, channels);
    PutLe32(out, rate);
    PutLe32(out, rate * align);
    PutLe16(out, align);
    PutLe16(out, bits);
    if (size >= 18)
        PutLe16(out, 0x5A5A); // an extra size the reader must replace
    // Each filler byte follows from its offset, so offset 18 holds 0xD2. The resize below matters
    // for small sizes: 14 cuts off the bits field.
    while (out.size() < size)
        out.push_back(uint8_t(0xC0 + out.size()));
    out.resize(size);
    return out;
}

Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out{'R', 'I', 'F', 'F'};
    // The size counts "WAVE" and the chunks, not the 8 bytes of "RIFF" and the size itself.
    PutLe32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes SampleBytes(const std::vector<int16_t>& samples)
{
    Bytes out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples)
        PutLe16(out, uint16_t(s));
    return out;
}

Bytes Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    return Riff({Chunk("fmt ", FormatBody(channels, rate, 16)), Chunk("data", SampleBytes(samples))});
}

std::vector<int16_t> CountingSamples(uint32_t frames, uint16_t channels)
{
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * channels);
    // Stereo frame 0 holds 1, 2 and frame 1 holds 3, 4. The largest value is 32749, which still
    // fits int16_t.
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            out.push_back(int16_t((i * 2 + c) % 32749 + 1));
    return out;
}

Bytes EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples, float quality)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, long(rate), quality) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234); // a fixed serial keeps the bytes repeatable

    Bytes out;
    auto flushPages = [&](bool force) {
        ogg_page page;
        // A page points into memory of the stream state, so it is copied before the next call.
        while (force ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Vorbis audio must begin on a fresh page, so the header pages are forced out here.
    flushPages(true);

    // Samples that do not fill a last frame are dropped: 5 stereo samples make 2 frames.
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    for (;;) {
        size_t n = std::min<size_t>(1024, frames - done);
        // Writing 0 frames marks the end of the stream. The encoder then gives up its last blocks,
        // so the loop breaks only after they are drained below.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (uint16_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                flushPages(false);
            }
        }
        if (n == 0)
            break;
    }
    flushPages(true);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Bytes OggTone(uint16_t channels, uint32_t rate, double seconds)
{
    // Adding 0.5 rounds to the nearest frame instead of cutting a product that falls just short.
    size_t frames = size_t(seconds * rate + 0.5);
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            samples[i * channels + c] = int16_t(8000 * std::sin(2 * 3.14159265 * 440.0 * double(i) / rate));
    return EncodeOgg(channels, rate, samples);
}

} // namespace audiotest
