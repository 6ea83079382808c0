// Writes pack files in the layer's format for the tests: header, directory
// records, end byte, then the data, every byte scrambled.
#pragma once

#include "core/PakInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace paktest {

struct File {
    File(std::string n, std::string d, uint64_t time = 0, std::optional<uint32_t> declared = {})
        : name(std::move(n)), data(std::move(d)), fileTime(time), declaredSize(declared)
    {
    }

    std::string name;                       // as stored, '\' between components
    std::string data;
    uint64_t fileTime = 0;
    std::optional<uint32_t> declaredSize;   // the size the directory claims, when not data.size()
};

inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The plain (unscrambled) bytes of a pack.
inline std::string PlainPack(const std::vector<File>& files, uint32_t magic = kPakMagic,
                             uint32_t version = kPakVersion, uint8_t endByte = 0x80)
{
    std::string out;
    PutU32(out, magic);
    PutU32(out, version);
    for (const File& f : files) {
        out += static_cast<char>(0x00);
        out += static_cast<char>(f.name.size());
        out += f.name;
        PutU32(out, f.declaredSize.value_or(static_cast<uint32_t>(f.data.size())));
        PutU32(out, static_cast<uint32_t>(f.fileTime));
        PutU32(out, static_cast<uint32_t>(f.fileTime >> 32));
    }
    out += static_cast<char>(endByte);
    for (const File& f : files)
        out += f.data;
    return out;
}

inline std::string Scramble(std::string bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ kPakScrambleKey);
    return bytes;
}

inline std::string Pack(const std::vector<File>& files)
{
    return Scramble(PlainPack(files));
}

} // namespace paktest
