// Treats the input as a pack file: mounts it in a fresh pack interface, then
// opens every entry and reads it through every read operation. The input is
// the pack as it reads after unscrambling; it is scrambled on the way to disk,
// so that the fuzzer's comparison tracing sees the directory values the layer
// reads. (Scrambling is one fixed byte mapping, so every file is still
// reachable.)
#include "core/PakInterface.h"
#include "platform/system/Process.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where each input is written. The file is removed right after mounting (the
// mapping keeps its bytes), so nothing is left behind however the run ends.
const std::string& PackPath()
{
    static const std::string path =
        (fs::temp_directory_path() / ("korvo-fuzz-pak-" + std::to_string(platform::CurrentProcessId()) + ".pak"))
            .string();
    return path;
}

void ReadEverything(PakInterface& pak, PakFileHandle* h, const uint8_t* data, std::size_t size)
{
    if (!h)
        return;
    std::vector<char> buf(512);
    // Whole elements of several sizes, then byte by byte.
    for (std::size_t elem : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
        pak.FSeek(h, 0, 0);
        while (pak.FRead(buf.data(), elem, buf.size() / elem, h) > 0) {
        }
        pak.FEof(h);
    }
    pak.FSeek(h, 0, 0);
    int guard = 0;
    while (pak.FGetC(h) != EOF && ++guard < 100000) {
        if ((guard & 7) == 0) {
            pak.UnGetC('x', h);
            pak.FGetC(h);
        }
    }
    pak.FSeek(h, 0, 0);
    while (pak.FGetS(buf.data(), static_cast<int>(buf.size()), h)) {
    }
    pak.FGetS(buf.data(), 1, h);
    // Seeks driven by the input's own bytes, every origin.
    for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        long offset = static_cast<long>(static_cast<int32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16 |
                                                             static_cast<uint32_t>(data[i + 3]) << 24));
        pak.FSeek(h, offset, static_cast<int>(i / 4 % 4));
        pak.FTell(h);
        pak.FRead(buf.data(), 1, 7, h);
        pak.UnGetC(0, h);
        pak.FGetC(h);
        pak.FEof(h);
    }
    pak.FClose(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The first byte chooses whether a valid header comes first: packs with
    // a good header reach the directory reader at once, others test the
    // header checks themselves.
    std::vector<uint8_t> plain;
    if (size > 0 && (data[0] & 1)) {
        const uint8_t header[8] = {0xC0, 0x4A, 0xC0, 0xBA, 0, 0, 0, 0};
        plain.assign(header, header + 8);
    }
    if (size > 0)
        plain.insert(plain.end(), data + 1, data + size);
    {
        FILE* f = std::fopen(PackPath().c_str(), "wb");
        if (!f)
            return 0;
        std::vector<uint8_t> scrambled = plain;
        for (uint8_t& b : scrambled)
            b ^= kPakScrambleKey;
        if (!scrambled.empty())
            std::fwrite(scrambled.data(), 1, scrambled.size(), f);
        std::fclose(f);
    }

    PakInterface pak;
    pak.AddPakFile(PackPath());
    std::remove(PackPath().c_str());
    for (auto& [key, entry] : pak.mEntries) {
        // By name, as callers open files (only names the lookup finds: any
        // other name would open whatever the disk holds under it), and
        // directly, for names no lookup reaches.
        if (pak.mEntries.count(PakInterface::NormalizeName(key.c_str())))
            ReadEverything(pak, pak.FOpen(key.c_str(), "rb"), plain.data(), plain.size());
        ReadEverything(pak, new PakFileHandle{&entry, 0, nullptr}, plain.data(), plain.size());
    }

    platform::FindData found;
    PakFindRecord* search = pak.FindFirstFile("*", &found);
    for (int i = 0; search != kPakInvalidFindHandle && i < 1000 && pak.FindNextFile(search, &found); ++i) {
    }
    pak.FindClose(search);
    return 0;
}
