// Opens the input as a packed storage file (sizes, then a zlib stream) and
// reads what it holds through reads and seeks driven by the input's own
// bytes. A file that opens gives exactly its stated size; written again as a
// packed file, its content reads back the same.
#include "core/storage/PackFile.h"
#include "platform/files/FileHandle.h"
#include "tests/fuzz/FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The whole content, read in pieces of the given size.
std::vector<uint8_t> ReadWhole(PackFile_t& pack, uint32_t piece)
{
    std::vector<uint8_t> out;
    int position = -1;
    Check(pack.Seek(0, 0, &position) == 0 && position == 0);
    std::vector<uint8_t> buf(piece);
    for (;;) {
        uint32_t got = 0xFFFFFFFFu;
        Check(pack.Read(buf.data(), piece, &got) == 0 && got <= piece);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        if (got < piece)
            break;
    }
    Check(out.size() == pack.UnpackedSize() && pack.Position() == pack.UnpackedSize());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const fuzzscratch::Folder folder("packfile");
    const std::string path = folder / "file.cdf";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    std::vector<uint8_t> content;
    {
        PackFile_t pack(platform::FileOpenRead(path), false);
        fuzzscratch::Remove(path); // read whole by now
        if (pack.Failed()) {
            uint32_t got = 1;
            Check(pack.UnpackedSize() == 0 && pack.Read(nullptr, 0, &got) == -1);
            return 0;
        }
        const uint32_t total = pack.UnpackedSize();
        content = ReadWhole(pack, 1);
        Check(ReadWhole(pack, 4096) == content);

        // Seeks and short reads from the input's bytes, every origin.
        for (std::size_t i = 0; i + 5 <= size && i < 80; i += 5) {
            const int32_t offset = static_cast<int32_t>(uint32_t(data[i + 1]) | uint32_t(data[i + 2]) << 8 |
                                                        uint32_t(data[i + 3]) << 16 | uint32_t(data[i + 4]) << 24);
            int position = -1;
            Check(pack.Seek(data[i] % 4, offset, &position) == 0);
            Check(position >= 0 && static_cast<uint32_t>(position) <= total && pack.Position() == uint32_t(position));
            uint8_t buf[7];
            uint32_t got = 0;
            Check(pack.Read(buf, sizeof buf, &got) == 0);
            Check(got == std::min<uint32_t>(sizeof buf, total - uint32_t(position)));
            Check(std::equal(buf, buf + got, content.begin() + position));
        }
        Check(pack.Close());
    }

    // Written again and read back.
    {
        PackFile_t out(platform::FileOpenWrite(path), true);
        uint32_t put = 0;
        Check(out.Write(content.data(), static_cast<uint32_t>(content.size()), &put) == 0 && put == content.size());
        Check(out.Close());
    }
    PackFile_t back(platform::FileOpenRead(path), false);
    fuzzscratch::Remove(path);
    Check(!back.Failed() && ReadWhole(back, 512) == content);
    return 0;
}
