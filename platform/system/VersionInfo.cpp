/*
 * Stamps the project's version into the linked program as an ELF note and reads such stamps back
 * from files or memory. Both readers wrap their bytes in a ByteSource and go through FindStamp,
 * which walks the program headers and hands each note segment to FindStampInNotes. The three
 * version-library calls sit on top: the size and fill calls each read the file afresh and build a
 * block with MakeVersionBlock, and VerQueryValue searches such a block. A caller asks for the
 * size, supplies a buffer at least that long, then queries it; the values it gets point into that
 * buffer.
 */
#include "platform/system/VersionInfo.h"

#include "platform/files/AsciiCase.h"
#include "platform/files/Files.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KORVO_PRODUCT_VERSION
#error "the build passes the project's version as KORVO_PRODUCT_VERSION"
#endif

namespace platform {

namespace {

constexpr uint32_t kNoteType = 1;
// The terminator counts as part of the owner name: sizeof gives 6, both in the stamp and in the
// reader's comparison.
constexpr char kNoteOwner[] = "Korvo";
constexpr std::size_t kMaxVersionLength = 64;

// Rounds up to a multiple of 4, as the note's fields need: 6 becomes 8, and 8 stays 8.
constexpr uint32_t Align4(std::size_t n)
{
    return static_cast<uint32_t>((n + 3) & ~std::size_t(3));
}

// The stamp itself, laid out as an ELF note. The linker gathers sections
// named ".note.*" into the program's note segment near the start of the file,
// where a reader finds it without scanning.
struct VersionNote {
    // Both sizes are stored unpadded, while the arrays below are padded. With version "1.0.0" they
    // are 6 and 6, the arrays take 8 bytes each, and the note is 12 + 8 + 8 = 28 bytes.
    uint32_t nameSize;
    uint32_t descSize;
    uint32_t type;
    char name[Align4(sizeof kNoteOwner)];
    char desc[Align4(sizeof KORVO_PRODUCT_VERSION)];
};
// The same limit IsVersionText applies, so a build cannot carry a stamp that its own reader would
// reject for length. The 1 taken off is the terminator.
static_assert(sizeof(KORVO_PRODUCT_VERSION) - 1 <= kMaxVersionLength, "the project's version is too long");

// The used attribute makes the compiler emit the note even where nothing refers to it. The
// alignment of 4 matches the padding FindStampInNotes assumes for segments not aligned to 8.
[[gnu::used, gnu::section(".note.korvo.version")]] alignas(4) const VersionNote kVersionNote = {
    sizeof kNoteOwner, sizeof KORVO_PRODUCT_VERSION, kNoteType, "Korvo", KORVO_PRODUCT_VERSION};

// Where the reader takes a file's bytes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Exactly n bytes at offset; false when they are not all there.
    virtual bool Read(uint64_t offset, void* dst, std::size_t n) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    uint64_t Size() const override { return mSize; }
    bool Read(uint64_t offset, void* dst, std::size_t n) override
    {
        // Compares with the bytes left instead of adding offset and n, since that sum could wrap
        // around for an offset taken from a damaged header. With 12 bytes, offset 10 and n 4, 4
        // exceeds the 2 left and the read fails.
        if (offset > mSize || n > mSize - offset)
            return false;
        if (n > 0)
            std::memcpy(dst, mData + offset, n);
        return true;
    }

private:
    const uint8_t* mData;
    std::size_t mSize;
};

// Borrows the descriptor: whoever opened it closes it, after the last Read.
class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : mFd(fd), mSize(size) {}
    uint64_t Size() const override { return mSize; }
    bool Read(uint64_t offset, void* dst, std::size_t n) override
    {
        if (offset > mSize || n > mSize - offset)
            return false;
        auto* out = static_cast<char*>(dst);
        // pread may give fewer bytes than asked, so the loop goes on from where it stopped. A
        // result of 0 means the file now ends before the size taken at the start; that and an
        // error both fail the read.
        while (n > 0) {
            ssize_t got = pread(mFd, out, n, static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            out += got;
            offset += uint64_t(got);
            n -= std::size_t(got);
        }
        return true;
    }

private:
    int mFd;
    uint64_t mSize;
};

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // run into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Le64(const uint8_t* p)
{
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

// Accepts 1 to 64 bytes, each from 0x21 to 0x7E: a space, a control character or a non-ASCII byte
// rejects the whole text.
bool IsVersionText(const char* text, std::size_t length)
{
    if (length == 0 || length > kMaxVersionLength)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) <= 0x20 || static_cast<unsigned char>(text[i]) >= 0x7F)
            return false;
    return true;
}

// The stamp among the notes of one note segment; "" when none is there.
std::string FindStampInNotes(const std::vector<uint8_t>& notes, uint64_t align)
{
    // Segments aligned to 8 pad their fields to 8; any other value, 0 included, counts as 4.
    const uint64_t pad = align == 8 ? 8 : 4;
    auto padded = [pad](uint64_t n) { return (n + pad - 1) / pad * pad; };
    uint64_t at = 0;
    // The subtraction cannot wrap, because at never passes the end of the notes. Fewer than 12
    // bytes left cannot hold another note's three header words.
    while (notes.size() - at >= 12) {
        const uint8_t* head = notes.data() + at;
        uint64_t nameSize = Le32(head);
        uint64_t descSize = Le32(head + 4);
        uint32_t type = Le32(head + 8);
        // Name and descriptor each start on the alignment, counted from the
        // segment's start (which notes begin on).
        uint64_t nameAt = at + 12;
        // For the stamp of "1.0.0" at 0 with padding 4, the name is at 12, the descriptor at
        // padded(18) = 20 and the next note at padded(26) = 28. The sizes are 32-bit values held
        // in 64 bits, so these sums do not overflow.
        uint64_t descAt = padded(nameAt + nameSize);
        if (descAt > notes.size() || descSize > notes.size() - descAt)
            return {};
        const char* name = reinterpret_cast<const char*>(notes.data() + nameAt);
        const char* desc = reinterpret_cast<const char*>(notes.data() + descAt);
        if (type == kNoteType && nameSize == sizeof kNoteOwner && std::memcmp(name, kNoteOwner, sizeof kNoteOwner) == 0) {
            // The search for the terminator stays within the descriptor. A note with the right
            // owner but no terminator or an unfit text is passed over, and the walk goes on to the
            // next one.
            const void* end = std::memchr(desc, 0, descSize);
            if (end != nullptr) {
                std::size_t length = std::size_t(static_cast<const char*>(end) - desc);
                if (IsVersionText(desc, length))
                    return std::string(desc, length);
            }
        }
        uint64_t next = padded(descAt + descSize);
        // Keeps the walk moving forward and inside the buffer, which the loop condition relies on.
        // A match has already returned by now, so a last stamp without its trailing padding is
        // still found.
        if (next <= at || next > notes.size())
            return {};
        at = next;
    }
    return {};
}

// 64-bit little-endian ELF: the first valid stamp in the note segments.
std::string FindStamp(ByteSource& source)
{
    constexpr std::size_t kHeaderSize = 64;
    constexpr std::size_t kProgramHeaderSize = 56;
    constexpr uint32_t kNoteSegment = 4;
    constexpr uint64_t kMaxSegments = 256;
    constexpr uint64_t kMaxNotesSize = 64 * 1024;

    uint8_t header[kHeaderSize];
    if (!source.Read(0, header, sizeof header))
        return {};
    // The literal is split because "\x7FELF" would read the E as a further hex digit of the
    // escape.
    if (std::memcmp(header, "\x7F" "ELF", 4) != 0 || header[4] != 2 /* 64-bit */ || header[5] != 1 /* LE */)
        return {};
    const uint64_t tableAt = Le64(header + 0x20);
    const uint64_t entrySize = Le16(header + 0x36);
    const uint64_t count = Le16(header + 0x38);
    // Entries may be longer than the 56 bytes used here, as the loop steps by the file's own entry
    // size; shorter ones would make fields overlap the next entry.
    if (tableAt == 0 || entrySize < kProgramHeaderSize || count > kMaxSegments)
        return {};
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t entry[kProgramHeaderSize];
        // An unreadable table entry ends the search, whereas a note segment that is empty, too
        // large or unreadable is only skipped, so a later one can still answer.
        if (!source.Read(tableAt + i * entrySize, entry, sizeof entry))
            return {};
        if (Le32(entry) != kNoteSegment)
            continue;
        const uint64_t offset = Le64(entry + 0x08);
        const uint64_t size = Le64(entry + 0x20);
        const uint64_t align = Le64(entry + 0x30);
        // Checked before the buffer is allocated, so a size from a damaged file cannot ask for a
        // huge amount of memory.
        if (size == 0 || size > kMaxNotesSize)
            continue;
        std::vector<uint8_t> notes(size);
        if (!source.Read(offset, notes.data(), notes.size()))
            continue;
        std::string stamp = FindStampInNotes(notes, align);
        if (!stamp.empty())
            return stamp;
    }
    return {};
}

} // namespace

// Points into the constant note itself, so the result stays valid for the whole run and must not
// be freed.
const char* BuildProductVersion()
{
    return kVersionNote.desc;
}

std::string ProductVersionStampOfBytes(const uint8_t* data, std::size_t size)
{
    if (data == nullptr)
        return {};
    MemorySource source(data, size);
    return FindStamp(source);
}

std::string ReadProductVersionStamp(const std::string& path)
{
    if (path.empty())
        return {};
    const std::string diskPath = DiskPath(path);
    // Non-blocking, so that a pipe or a device named here cannot hold us up.
    int fd = open(diskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    std::string stamp;
    struct stat info;
    // The type is checked on the open descriptor, not on the path, so it is the very file that
    // gets read.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        FileSource source(fd, uint64_t(info.st_size));
        stamp = FindStamp(source);
    }
    close(fd);
    return stamp;
}

std::vector<uint8_t> MakeVersionBlock(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Four bytes are held for the total length, which is known only after the strings are in and
    // is filled in at the end. The length counts these four bytes too.
    std::vector<uint8_t> block(4, 0);
    // Keys and values must not hold zero bytes, which would end them early and shift the pairing
    // of all that follows.
    for (const auto& [key, value] : entries) {
        block.insert(block.end(), key.begin(), key.end());
        block.push_back(0);
        block.insert(block.end(), value.begin(), value.end());
        block.push_back(0);
    }
    const uint32_t size = static_cast<uint32_t>(block.size());
    for (int i = 0; i < 4; ++i)
        block[std::size_t(i)] = uint8_t(size >> (8 * i));
    return block;
}

uint32_t GetFileVersionInfoSize(const char* path, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (path == nullptr)
        return 0;
    std::string stamp = ReadProductVersionStamp(path);
    if (stamp.empty())
        return 0;
    // Builds the real block just to measure it, so the size always agrees with what
    // GetFileVersionInfo writes. For "1.0.0" it is 4 + 39 + 1 + 5 + 1 = 50 bytes.
    return static_cast<uint32_t>(MakeVersionBlock({{kProductVersionKey, stamp}}).size());
}

int GetFileVersionInfo(const char* path, uint32_t /*handle*/, uint32_t length, void* data)
{
    if (path == nullptr || data == nullptr)
        return 0;
    std::string stamp = ReadProductVersionStamp(path);
    if (stamp.empty())
        return 0;
    std::vector<uint8_t> block = MakeVersionBlock({{kProductVersionKey, stamp}});
    // A short buffer is left untouched; nothing is copied in part.
    if (block.size() > length)
        return 0;
    std::memcpy(data, block.data(), block.size());
    return 1;
}

int VerQueryValue(const void* block, const char* key, const void** value, uint32_t* length)
{
    if (block == nullptr || key == nullptr || value == nullptr || length == nullptr)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(block);
    // No buffer length is passed in, so the block's own length word bounds the search: the
    // caller's memory must hold at least that many bytes.
    const uint32_t size = Le32(bytes);
    if (size < 4)
        return 0;
    const char* text = reinterpret_cast<const char*>(bytes);
    const std::string_view wanted(key);
    std::size_t at = 4;
    // Each string must end inside the block.
    auto next = [&](std::size_t from, std::size_t& end) {
        const void* zero = std::memchr(text + from, 0, size - from);
        if (zero == nullptr)
            return false;
        end = std::size_t(static_cast<const char*>(zero) - text);
        return true;
    };
    while (at < size) {
        std::size_t keyEnd = 0;
        // A key that ends on the block's last byte has no value after it, so the block is
        // malformed.
        if (!next(at, keyEnd) || keyEnd + 1 >= size)
            return 0;
        std::size_t valueEnd = 0;
        if (!next(keyEnd + 1, valueEnd))
            return 0;
        // In the 50-byte block above, the key runs from 4 to its terminator at 43, the value
        // starts at 44 and ends at 49, and the length given is 49 - 43 = 6, terminator included.
        if (EqualIgnoringAsciiCase(std::string_view(text + at, keyEnd - at), wanted)) {
            *value = text + keyEnd + 1;
            *length = static_cast<uint32_t>(valueEnd - keyEnd);
            return 1;
        }
        at = valueEnd + 1;
    }
    return 0;
}

std::vector<ModuleExport> VersionLibraryExports()
{
    // The casts tie each function to the pointer type callers cast back to: a changed signature
    // stops compiling here.
    return {
        MakeModuleExport("GetFileVersionInfoSizeA", static_cast<GetFileVersionInfoSizeFn>(&GetFileVersionInfoSize)),
        MakeModuleExport("GetFileVersionInfoA", static_cast<GetFileVersionInfoFn>(&GetFileVersionInfo)),
        MakeModuleExport("VerQueryValueA", static_cast<VerQueryValueFn>(&VerQueryValue)),
    };
}

} // namespace platform
