// Small JPEG-2000 streams made by hand, for the tests of hostile headers: a
// main header of any declared size, tiling and component count, followed by
// one empty tile. OpenJPEG reads such a stream as a picture of mid-grey
// samples, so only the declared numbers decide whether it is accepted.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

inline void PutBig(std::string& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

struct J2KHeaderSpec {
    uint32_t width = 8;
    uint32_t height = 8;
    uint32_t tileWidth = 8;
    uint32_t tileHeight = 8;
    int components = 1;
};

// SOC, SIZ (8-bit unsigned samples), COD (no transform levels, one layer),
// QCD, one tile-part of tile 0 holding an empty packet, EOC.
inline std::string J2KCodeStream(const J2KHeaderSpec& s)
{
    std::string out("\xFF\x4F\xFF\x51", 4);
    PutBig(out, 38 + 3 * s.components, 2);
    PutBig(out, 0, 2);
    for (uint64_t v : {uint64_t(s.width), uint64_t(s.height), uint64_t(0), uint64_t(0), uint64_t(s.tileWidth),
                       uint64_t(s.tileHeight), uint64_t(0), uint64_t(0)})
        PutBig(out, v, 4);
    PutBig(out, static_cast<uint64_t>(s.components), 2);
    for (int c = 0; c < s.components; ++c)
        out += std::string("\x07\x01\x01", 3);
    out += std::string("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 14);
    out += std::string("\xFF\x5C\x00\x04\x40\x40", 6);
    out += std::string("\xFF\x90\x00\x0A\x00\x00\x00\x00\x00\x0F\x00\x01\xFF\x93\x00", 15);
    out += std::string("\xFF\xD9", 2);
    return out;
}

// The code stream in a JP2 file: signature, file type, header (image header
// and an enumerated colour space) and the code stream box.
inline std::string J2KInJP2(const J2KHeaderSpec& s)
{
    std::string out("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
    PutBig(out, 20, 4);
    out += "ftypjp2 " + std::string(4, '\0') + "jp2 ";
    PutBig(out, 8 + 22 + 15, 4);
    out += "jp2h";
    PutBig(out, 22, 4);
    out += "ihdr";
    PutBig(out, s.height, 4);
    PutBig(out, s.width, 4);
    PutBig(out, static_cast<uint64_t>(s.components), 2);
    out += std::string("\x07\x07\x00\x00", 4);
    PutBig(out, 15, 4);
    out += "colr" + std::string("\x01\x00\x00", 3);
    PutBig(out, s.components >= 3 ? 16 : 17, 4);
    const std::string stream = J2KCodeStream(s);
    PutBig(out, 8 + stream.size(), 4);
    return out + "jp2c" + stream;
}

} // namespace testsupport
