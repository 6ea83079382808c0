// The facts of a crash: the exception code each fault maps to, where an
// address lies in the loaded modules, the names of the program's own
// functions read from its symbol table, and the system line.

#include "platform/crash/CrashCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Outside any namespace and not static, so its name is plain in the table.
extern "C" __attribute__((noinline)) int KorvoCrashCaptureProbe(int value)
{
    // The arithmetic gives the symbol test something to check: a value of 1 comes back as 4. With
    // noinline the function keeps a body of its own, so its address can be taken and looked up by
    // the tests below.
    return value * 3 + 1;
}

namespace {

using namespace platform;

// Runs a table of faults through CrashExceptionCode and prints kind, detail and nearStack when a
// row fails, so the row can be found from the message.
TEST(CrashCapture, EachFaultMapsToItsExceptionCode)
{
    struct Case {
        CrashKind kind;
        CrashDetail detail;
        bool nearStack;
        uint32_t code;
    };
    // The first two rows differ only in nearStack, which turns a segment fault from 0xC0000005
    // into 0xC00000FD. The detail splits Bus, Fpe and Ill in the same way, while Abort and
    // UncaughtException share one code.
    const Case cases[] = {
        {CrashKind::Segv, CrashDetail::None, false, 0xC0000005},
        {CrashKind::Segv, CrashDetail::None, true, 0xC00000FD},
        {CrashKind::Bus, CrashDetail::BusMisaligned, false, 0x80000002},
        {CrashKind::Bus, CrashDetail::None, false, 0xC0000006},
        {CrashKind::Fpe, CrashDetail::IntDivide, false, 0xC0000094},
        {CrashKind::Fpe, CrashDetail::IntOverflow, false, 0xC0000095},
        {CrashKind::Fpe, CrashDetail::FloatDivide, false, 0xC000008E},
        {CrashKind::Fpe, CrashDetail::FloatOverflow, false, 0xC0000091},
        {CrashKind::Fpe, CrashDetail::FloatUnderflow, false, 0xC0000093},
        {CrashKind::Fpe, CrashDetail::FloatInexact, false, 0xC000008F},
        {CrashKind::Fpe, CrashDetail::FloatInvalid, false, 0xC0000090},
        {CrashKind::Ill, CrashDetail::None, false, 0xC000001D},
        {CrashKind::Ill, CrashDetail::PrivilegedOpcode, false, 0xC0000096},
        {CrashKind::Trap, CrashDetail::None, false, 0x80000003},
        {CrashKind::Abort, CrashDetail::None, false, 0xE06D7363},
        {CrashKind::UncaughtException, CrashDetail::None, false, 0xE06D7363},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashExceptionCode(c.kind, c.detail, c.nearStack), c.code)
            << int(c.kind) << " " << int(c.detail) << " " << c.nearStack;
}

TEST(CrashCapture, AnAddressInTheProgramLiesInALoadedSegmentOfIt)
{
    // Four bytes past the entry, so the lookup has to accept an address inside a segment and not
    // just the start of a function.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&KorvoCrashCaptureProbe)) + 4;
    CrashLocation where;
    ASSERT_TRUE(LocateCrashAddress(address, where));
    // This ties the test to the name of the binary: the module path must contain "platform_tests",
    // so renaming the test executable means changing this text too.
    EXPECT_NE(where.module.find("platform_tests"), std::string::npos) << where.module;
    EXPECT_GE(where.section, 1);

    // Nothing is loaded at the first page.
    CrashLocation nowhere;
    // A leftover name is planted so that the failed lookup has to clear the result, not merely
    // return false. A caller that reuses a CrashLocation then cannot report the module of an
    // earlier address.
    nowhere.module = "stale";
    EXPECT_FALSE(LocateCrashAddress(0x10, nowhere));
    EXPECT_TRUE(nowhere.module.empty());
    EXPECT_EQ(nowhere.section, 0);
    EXPECT_EQ(nowhere.offset, 0u);
}

TEST(CrashCapture, TheProgramsOwnFunctionsAreNamedFromItsSymbolTable)
{
    EXPECT_EQ(KorvoCrashCaptureProbe(1), 4);
    const uint64_t start = uint64_t(reinterpret_cast<uintptr_t>(&KorvoCrashCaptureProbe));
    // 99 is neither of the displacements expected below, so both 3 and then 0 must have been
    // written by the calls.
    uint64_t displacement = 99;
    EXPECT_EQ(CrashSymbolName(start + 3, displacement), "KorvoCrashCaptureProbe");
    EXPECT_EQ(displacement, 3u);

    // A C++ function comes back demangled.
    const uint64_t member = uint64_t(reinterpret_cast<uintptr_t>(&platform::OperatingSystemText));
    // rfind with position 0 asks whether the text starts with the name, and so leaves room for a
    // parameter list after it.
    EXPECT_EQ(CrashSymbolName(member, displacement).rfind("platform::OperatingSystemText", 0), 0u);
    EXPECT_EQ(displacement, 0u);
}

// A small ELF image with a symbol table of the given functions (and one
// object symbol, which is not a function).
std::vector<uint8_t> MakeElf(const std::vector<std::pair<std::string, uint64_t>>& functions)
{
    // The string table starts with a NUL, so name offset 0 is the empty name, and the first name
    // added lands at offset 1.
    std::string names(1, '\0');
    std::vector<uint8_t> symbols(24, 0); // the null symbol
    // Writes one 24-byte ELF64 symbol: name offset at 0, binding and type at 4, section index at
    // 6, value at 8 and size at 16.
    auto addSymbol = [&](const std::string& name, uint64_t value, uint8_t type) {
        uint8_t entry[24] = {};
        const uint32_t nameOffset = uint32_t(names.size());
        names += name;
        names += '\0';
        std::memcpy(entry, &nameOffset, 4);
        // Binding sits in the high four bits and type in the low four: a function (2) gives 0x12
        // and an object (1) gives 0x11.
        entry[4] = uint8_t(0x10 | type); // global
        // A section index other than 0 marks the symbol as defined; 0 would make it an undefined
        // import.
        const uint16_t section = 1;
        std::memcpy(entry + 6, &section, 2);
        std::memcpy(entry + 8, &value, 8);
        const uint64_t size = 16;
        std::memcpy(entry + 16, &size, 8);
        symbols.insert(symbols.end(), entry, entry + 24);
    };
    for (const auto& [name, value] : functions)
        addSymbol(name, value, 2);
    addSymbol("aVariable", 0x5000, 1);

    std::vector<uint8_t> image(64, 0);
    const uint64_t symbolsAt = image.size();
    image.insert(image.end(), symbols.begin(), symbols.end());
    const uint64_t namesAt = image.size();
    image.insert(image.end(), names.begin(), names.end());
    while (image.size() % 8 != 0)
        image.push_back(0);
    // The section headers end the image. Whatever length it is cut to, at least the last header is
    // incomplete, which the test with the damaged image depends on.
    const uint64_t tableAt = image.size();
    auto addSection = [&](uint32_t type, uint64_t offset, uint64_t length, uint32_t link, uint64_t entrySize) {
        uint8_t header[64] = {};
        std::memcpy(header + 4, &type, 4);
        std::memcpy(header + 0x18, &offset, 8);
        std::memcpy(header + 0x20, &length, 8);
        std::memcpy(header + 0x28, &link, 4);
        std::memcpy(header + 0x38, &entrySize, 8);
        image.insert(image.end(), header, header + 64);
    };
    addSection(0, 0, 0, 0, 0);
    // The link is an index in the order of these addSection calls, so the names must stay the
    // third section, index 2.
    addSection(2, symbolsAt, symbols.size(), 2, 24); // the symbol table, names in section 2
    addSection(3, namesAt, names.size(), 0, 0);

    // After the magic come class 2 for 64-bit, data 1 for little-endian and version 1.
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(image.data(), ident, sizeof(ident));
    // The file header holds the offset of the section table at 0x28, the size of one header at
    // 0x3A and their number at 0x3C.
    std::memcpy(image.data() + 0x28, &tableAt, 8);
    const uint16_t entry = 64, count = 3;
    std::memcpy(image.data() + 0x3A, &entry, 2);
    std::memcpy(image.data() + 0x3C, &count, 2);
    return image;
}

TEST(CrashCapture, AnElfSymbolTableGivesItsFunctionsInAddressOrder)
{
    // The functions go in with the higher address first, so the expected order shows sorting. The
    // mangled name must come back as stored, and the object symbol at 0x5000 must not be counted.
    const std::vector<uint8_t> image = MakeElf({{"second", 0x2000}, {"_Z5firstv", 0x1000}});
    const std::vector<ElfFunction> functions = ReadElfFunctions(image.data(), image.size());
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].name, "_Z5firstv");
    EXPECT_EQ(functions[0].address, 0x1000u);
    EXPECT_EQ(functions[0].size, 16u);
    EXPECT_EQ(functions[1].name, "second");
}

TEST(CrashCapture, ADamagedElfImageGivesNoMoreThanItHolds)
{
    const std::vector<uint8_t> image = MakeElf({{"one", 0x1000}, {"two", 0x2000}});
    // Cut anywhere, nothing is read past the end.
    for (std::size_t length = 0; length < image.size(); ++length) {
        std::vector<uint8_t> cut(image.begin(), image.begin() + long(length));
        EXPECT_TRUE(ReadElfFunctions(cut.data(), cut.size()).empty()) << length;
    }
    // Section offsets and name offsets pointing outside the image.
    std::vector<uint8_t> wild = image;
    // This is 9 below 2^64. Added to the symbol table's 96 bytes it wraps round to 87, which lies
    // inside the image, so a bounds check on the plain sum would let it through.
    const uint64_t far = ~uint64_t(0) - 8;
    uint64_t tableAt = 0;
    std::memcpy(&tableAt, wild.data() + 0x28, 8);
    // Section header 1 describes the symbols, and its file offset is the field at 0x18.
    std::memcpy(wild.data() + tableAt + 64 + 0x18, &far, 8);
    EXPECT_TRUE(ReadElfFunctions(wild.data(), wild.size()).empty());
    wild = image;
    const uint32_t farName = 0xFFFFFF00u;
    // The symbols start at 64 and the null symbol takes 24 bytes, so this is the name offset of
    // "one". A bad name costs just that function; "two" must survive.
    std::memcpy(wild.data() + 64 + 24, &farName, 4);
    const std::vector<ElfFunction> rest = ReadElfFunctions(wild.data(), wild.size());
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].name, "two");
    // Not ELF at all, or a 32-bit image.
    wild = image;
    wild[4] = 1;
    EXPECT_TRUE(ReadElfFunctions(wild.data(), wild.size()).empty());
    EXPECT_TRUE(ReadElfFunctions(nullptr, 0).empty());
}

TEST(CrashCapture, TheSystemLineComesFromUname)
{
    const std::string text = OperatingSystemText();
    EXPECT_EQ(text.rfind("Linux ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);

    const std::string media = MediaLibraryText();
    EXPECT_EQ(media.rfind("SDL Ver: 2.", 0), 0u) << media;
    EXPECT_NE(media.find("\r\nVideo Driver: "), std::string::npos) << media;
    EXPECT_NE(media.find("\r\nAudio Driver: "), std::string::npos) << media;
}

} // namespace
