// The version stamp of programs and the version library built from it.
#include "platform/system/VersionInfo.h"

#include "platform/system/Modules.h"
#include "platform/system/ProgramImage.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform;
using testsupport::TempDir;

namespace {

// Stores the low byte first, so 0x1234 becomes 34 12. The vector must already reach past at + 1,
// since operator[] neither grows nor checks it.
void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}
// Two little-endian halves with the low one first, which gives the same bytes as one 64-bit
// little-endian store.
void Put64(std::vector<uint8_t>& b, std::size_t at, uint64_t v)
{
    Put32(b, at, uint32_t(v));
    Put32(b, at + 4, uint32_t(v >> 32));
}

// One note: owner, type, descriptor bytes, padded to align.
struct Note {
    // Held without its terminating zero; NoteBytes appends one and counts it in the stated size.
    std::string owner;
    uint32_t type;
    // Written exactly as given, so a descriptor that should end in a zero must contain it:
    // std::string("2.3.4", 6) takes in the literal's own terminator.
    std::string desc;
    // Overrides of the sizes written in the note's head (0: the real ones).
    uint32_t nameSize = 0;
    uint32_t descSize = 0;
};

// Lays the notes end to end, each as a 12-byte head (owner size, descriptor size, type), the owner
// with its zero, then the descriptor. Overridden sizes change only the head, never the bytes that
// follow, which is how a note can claim more than it holds.
std::vector<uint8_t> NoteBytes(const std::vector<Note>& notes, std::size_t align)
{
    std::vector<uint8_t> out;
    // Pads by the offset from the start of the buffer. MakeElf puts that buffer at file offset
    // 176, a multiple of 8, so the file offsets are aligned as well.
    auto pad = [&] {
        while (out.size() % align != 0)
            out.push_back(0);
    };
    for (const Note& n : notes) {
        std::size_t head = out.size();
        out.resize(head + 12);
        // The stated sizes leave out the padding: "GNU" is written as 4, and a 6-byte descriptor
        // as 6 although it takes up 8 bytes.
        Put32(out, head, n.nameSize ? n.nameSize : uint32_t(n.owner.size() + 1));
        Put32(out, head + 4, n.descSize ? n.descSize : uint32_t(n.desc.size()));
        Put32(out, head + 8, n.type);
        out.insert(out.end(), n.owner.begin(), n.owner.end());
        out.push_back(0);
        pad();
        out.insert(out.end(), n.desc.begin(), n.desc.end());
        pad();
    }
    return out;
}

// A 64-bit little-endian ELF file: header, one program header table with a
// PT_LOAD and one PT_NOTE entry, then the notes.
struct ElfSpec {
    std::vector<uint8_t> notes;
    // Only states the alignment in the program header; it has to match the one given to NoteBytes,
    // or a reader steps to the wrong place after a padded field.
    uint64_t align = 4;
    // In the ELF identification bytes, class 2 means 64-bit, and byte order 1 below means
    // little-endian.
    uint8_t elfClass = 2;
    uint8_t byteOrder = 1;
    // The entry size and count are only what the header claims. MakeElf always lays out two
    // entries of 56 bytes.
    uint16_t phEntrySize = 56;
    uint16_t phCount = 2;
    // Overrides of the note segment's place (0: the real ones).
    uint64_t noteOffset = 0;
    uint64_t noteSize = 0;
};

std::vector<uint8_t> MakeElf(const ElfSpec& spec)
{
    const std::size_t phAt = 64;
    // 64 bytes of header plus two entries of 56 put the notes at 176. The buffer is zeroed to that
    // size first, so the Put calls stay in range and unset fields read as zero.
    const std::size_t notesAt = phAt + 2 * 56;
    std::vector<uint8_t> b(notesAt, 0);
    std::memcpy(b.data(), "\x7F" "ELF", 4);
    b[4] = spec.elfClass;
    b[5] = spec.byteOrder;
    b[6] = 1;
    Put16(b, 0x10, 2);    // executable
    Put16(b, 0x12, 0x3E); // x86-64
    // File offset of the program header table; the three 16-bit fields after it are the header's
    // own size, the entry size and the entry count.
    Put64(b, 0x20, phAt);
    Put16(b, 0x34, 64);
    Put16(b, 0x36, spec.phEntrySize);
    Put16(b, 0x38, spec.phCount);
    Put32(b, phAt, 1); // PT_LOAD first, to be passed over
    // The second entry is the PT_NOTE one; its file offset, file size and alignment follow at
    // 0x08, 0x20 and 0x30 within the entry.
    Put32(b, phAt + 56, 4);
    Put64(b, phAt + 56 + 0x08, spec.noteOffset ? spec.noteOffset : notesAt);
    Put64(b, phAt + 56 + 0x20, spec.noteSize ? spec.noteSize : spec.notes.size());
    Put64(b, phAt + 56 + 0x30, spec.align);
    b.insert(b.end(), spec.notes.begin(), spec.notes.end());
    return b;
}

std::string StampOf(const std::vector<uint8_t>& bytes)
{
    return ProductVersionStampOfBytes(bytes.data(), bytes.size());
}

// Reads the running test program's own file, so it checks the stamp that the build really put
// there rather than one made by MakeElf.
TEST(VersionStamp, EveryProgramOfTheBuildCarriesTheProjectsVersion)
{
    const std::string version = BuildProductVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_NE(version.find('.'), std::string::npos) << version;
    EXPECT_EQ(ReadProductVersionStamp(ProgramPath()), version);
}

TEST(VersionStamp, TheStampIsFoundAmongOtherNotesAndInEitherAlignment)
{
    const Note other{"GNU", 3, std::string(20, '\x5A')};
    // Eight descriptor bytes are written but the head states 6, so the stamp is "2.3.4" with one
    // zero, and the last two bytes serve as padding.
    const Note stamp{"Korvo", 1, std::string("2.3.4\0\0\0", 8), 0, 6};
    EXPECT_EQ(StampOf(MakeElf({NoteBytes({other, stamp}, 4)})), "2.3.4");
    // The alignment decides where the second note starts. The first ends at 36 bytes, so the
    // stamp's head is at 36 with alignment 4 but at 40 with alignment 8.
    ElfSpec wide{NoteBytes({other, stamp}, 8)};
    wide.align = 8;
    EXPECT_EQ(StampOf(MakeElf(wide)), "2.3.4");
    // The first good stamp counts; a bad one before it is passed over.
    const Note blank{"Korvo", 1, std::string("1 0\0", 4)};
    EXPECT_EQ(StampOf(MakeElf({NoteBytes({blank, stamp}, 4)})), "2.3.4");
}

TEST(VersionStamp, FilesWithoutAGoodStampHaveNoVersion)
{
    // The control: the cases below each depart from this note or its file in one respect, so an
    // empty result comes from that change alone.
    const std::vector<uint8_t> good = NoteBytes({{"Korvo", 1, std::string("2.3.4", 6)}}, 4);
    ASSERT_EQ(StampOf(MakeElf({good})), "2.3.4");

    struct Case {
        const char* what;
        ElfSpec spec;
    };
    auto with = [&](auto change) {
        ElfSpec spec{good};
        change(spec);
        return spec;
    };
    // The last cases probe the range checks. The good file is 204 bytes with 28 bytes of notes, so
    // 0xFFFF entries or 4096 bytes of notes overrun it. The offset near the top is 9 below 2^64;
    // adding 28 wraps round to 19, which a plain check of offset plus size against the file size
    // would accept.
    const std::vector<Case> cases = {
        {"another owner", {NoteBytes({{"Korvx", 1, std::string("2.3.4", 6)}}, 4)}},
        {"another type", {NoteBytes({{"Korvo", 2, std::string("2.3.4", 6)}}, 4)}},
        {"no terminating zero", {NoteBytes({{"Korvo", 1, "2.3.4"}}, 4)}},
        {"empty", {NoteBytes({{"Korvo", 1, std::string(1, '\0')}}, 4)}},
        {"a blank inside", {NoteBytes({{"Korvo", 1, std::string("2.3 4", 6)}}, 4)}},
        {"a control character", {NoteBytes({{"Korvo", 1, std::string("2.3\n4", 6)}}, 4)}},
        {"a byte above ASCII", {NoteBytes({{"Korvo", 1, std::string("2.3\xE9", 5)}}, 4)}},
        {"too long", {NoteBytes({{"Korvo", 1, std::string(65, '7') + '\0'}}, 4)}},
        {"owner size past the segment", {NoteBytes({{"Korvo", 1, std::string("2.3.4", 6), 0xFFFFFFF0u}}, 4)}},
        {"descriptor size past the segment", {NoteBytes({{"Korvo", 1, std::string("2.3.4", 6), 0, 0x7FFFFFFFu}}, 4)}},
        {"32-bit", with([](ElfSpec& s) { s.elfClass = 1; })},
        {"big-endian", with([](ElfSpec& s) { s.byteOrder = 2; })},
        {"short program headers", with([](ElfSpec& s) { s.phEntrySize = 32; })},
        {"too many program headers", with([](ElfSpec& s) { s.phCount = 0xFFFF; })},
        {"notes past the end of the file", with([](ElfSpec& s) { s.noteOffset = 1u << 20; })},
        {"notes longer than the file", with([](ElfSpec& s) { s.noteSize = 4096; })},
        {"huge notes", with([](ElfSpec& s) { s.noteSize = uint64_t(1) << 40; })},
        {"offset near the top of the range", with([](ElfSpec& s) { s.noteOffset = ~uint64_t(0) - 8; })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StampOf(MakeElf(c.spec)), "") << c.what;

    // Every cut of a good file reads without a fault.
    const std::vector<uint8_t> whole = MakeElf({good});
    // Even a cut at 202, which keeps the stamp and its zero and loses only two padding bytes, must
    // give nothing, because the segment still states 28 bytes.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(ProductVersionStampOfBytes(whole.data(), cut), "") << cut;
    EXPECT_EQ(ProductVersionStampOfBytes(nullptr, 0), "");
}

TEST(VersionStamp, OnlyRegularFilesAreRead)
{
    TempDir dir;
    const std::vector<uint8_t> stamped = MakeElf({NoteBytes({{"Korvo", 1, std::string("9.8", 4)}}, 4)});
    testsupport::WriteFile(dir / "Tool.bin", stamped);
    EXPECT_EQ(ReadProductVersionStamp(dir / "Tool.bin"), "9.8");
    // Names are resolved as the game writes them.
    EXPECT_EQ(ReadProductVersionStamp(dir.Path() + "\\tool.BIN"), "9.8");

    testsupport::WriteFile(dir / "notes.txt", "just text\r\n");
    testsupport::WriteFile(dir / "empty", "");
    // Opening a pipe for reading normally waits for a writer, and this one has none, so a reader
    // that did not check the file type first would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* name : {"notes.txt", "empty", "missing", "pipe", ""})
        EXPECT_EQ(ReadProductVersionStamp(dir / name), "") << name; // a pipe never blocks
    EXPECT_EQ(ReadProductVersionStamp(""), "");
}

// The version library as its callers reach it: by name, entry by entry.
struct VersionLibrary {
    VersionLibrary() : module(LoadModule("version.dll"))
    {
        size = reinterpret_cast<GetFileVersionInfoSizeFn>(GetModuleProc(module, "GetFileVersionInfoSizeA"));
        info = reinterpret_cast<GetFileVersionInfoFn>(GetModuleProc(module, "GetFileVersionInfoA"));
        query = reinterpret_cast<VerQueryValueFn>(GetModuleProc(module, "VerQueryValueA"));
    }
    // Releases the module even when an ASSERT leaves the test early; the three function pointers
    // must not be used after that.
    ~VersionLibrary() { FreeModule(module); }
    Module* module;
    GetFileVersionInfoSizeFn size;
    GetFileVersionInfoFn info;
    VerQueryValueFn query;
};

TEST(VersionLibrary, AnswersTheStampUnderTheUnicodeStringTable)
{
    VersionLibrary lib;
    ASSERT_NE(lib.module, nullptr);
    ASSERT_TRUE(lib.size && lib.info && lib.query);
    const std::string self = ProgramPath();
    // Starts at a nonzero value so that the check below proves the call wrote the zero.
    uint32_t handle = 77;
    const uint32_t size = lib.size(self.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);

    std::vector<uint8_t> block(size);
    // One byte less than the size asked for must be refused; the full size succeeds on the next
    // line.
    EXPECT_EQ(lib.info(self.c_str(), handle, size - 1, block.data()), 0); // too small
    ASSERT_NE(lib.info(self.c_str(), handle, size, block.data()), 0);
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_NE(lib.query(block.data(), "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length), 0);
    EXPECT_STREQ(static_cast<const char*>(value), BuildProductVersion());
    // The length counts the terminating zero as well as the characters.
    EXPECT_EQ(length, std::strlen(BuildProductVersion()) + 1);
    // Keys match without regard to case, but the table's code page must be the right one: 04B0 is
    // Unicode and is found, 04E4 on the next line is not.
    EXPECT_NE(lib.query(block.data(), "\\stringfileinfo\\040904b0\\productversion", &value, &length), 0);
    EXPECT_EQ(lib.query(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion", &value, &length), 0);

    TempDir dir;
    testsupport::WriteFile(dir / "plain.txt", "no version here");
    EXPECT_EQ(lib.size((dir / "plain.txt").c_str(), &handle), 0u);
    EXPECT_EQ(lib.info((dir / "plain.txt").c_str(), 0, size, block.data()), 0);
}

TEST(VersionLibrary, AQueryStaysInsideTheBlock)
{
    std::vector<uint8_t> block = MakeVersionBlock({{"A", "1"}, {"B", "two"}});
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_NE(VerQueryValue(block.data(), "B", &value, &length), 0);
    EXPECT_STREQ(static_cast<const char*>(value), "two");
    EXPECT_EQ(VerQueryValue(block.data(), "C", &value, &length), 0);

    // A block whose last string runs to its stated end is not read past it.
    std::vector<uint8_t> cut = block;
    // Drops the final zero of "two" and lowers the size kept in the block's first four bytes to
    // match. The 'x' then lies outside the block, so the string has no end within it and the query
    // must fail.
    cut.pop_back();
    Put32(cut, 0, uint32_t(cut.size()));
    cut.push_back('x'); // beyond the stated size
    EXPECT_EQ(VerQueryValue(cut.data(), "B", &value, &length), 0);
    std::vector<uint8_t> tiny(4, 0);
    // A stated size of 2 is smaller than the four-byte size field itself, so there is no room for
    // an entry.
    Put32(tiny, 0, 2);
    EXPECT_EQ(VerQueryValue(tiny.data(), "A", &value, &length), 0);
}

} // namespace
