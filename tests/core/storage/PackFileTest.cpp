/*
 * Checks packed files from both sides: written through a storage and then inspected as raw bytes,
 * or forged byte by byte and then read through a storage. On disk a packed file is an eight-byte
 * header, the unpacked size and then the packed size, both little-endian, followed by one zlib
 * stream. A file gets packed because of its .cdf name or because its storage was opened with the
 * packed flag. Written content stays in memory until the close, so a full device is noticed there,
 * while damage in an existing file is noticed at the first read.
 */
#include "core/storage/FileStg.h"
#include "core/storage/PackFile.h"
#include "platform/files/FileHandle.h"

#include "StgTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace stgtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Puts four bytes together, lowest first: 03 00 00 00 gives 3. The string must hold at least at +
// 4 bytes; nothing here checks that.
uint32_t U32At(const std::string& s, std::size_t at)
{
    // Without the step through unsigned char a byte such as 0xF0 could widen to 0xFFFFFFF0 and
    // flood the higher bytes in the OR.
    auto b = [&](std::size_t i) { return uint32_t(static_cast<unsigned char>(s[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// The inverse of U32At: the unpacked size goes to bytes 0 to 3, the packed size to bytes 4 to 7.
// The sizes are taken as given, so a test can make them lie.
std::string Header(uint32_t unpacked, uint32_t packed)
{
    std::string h(8, '\0');
    for (int i = 0; i < 4; ++i) {
        h[i] = static_cast<char>(unpacked >> (8 * i));
        h[4 + i] = static_cast<char>(packed >> (8 * i));
    }
    return h;
}

std::string Compress(const std::string& content)
{
    // compressBound gives the worst case; compress2 then overwrites size with the real length, to
    // which the string is cut.
    uLongf size = compressBound(content.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
              content.size(), 1);
    out.resize(size);
    return out;
}

// The given size must be no less than the unpacked length, or zlib refuses for want of room. Any
// failure comes back as a marker text that cannot equal the expected content.
std::string Inflate(const std::string& stream, std::size_t size)
{
    std::string out(size, '\0');
    uLongf outSize = size;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   reinterpret_cast<const Bytef*>(stream.data()), stream.size()) != Z_OK)
        return "<bad stream>";
    out.resize(outSize);
    return out;
}

// Hard to compress: a plain linear congruential byte sequence.
std::string Noise(std::size_t n)
{
    std::string s(n, '\0');
    // A fixed seed gives the same bytes on each run.
    uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

class PackFileTest : public ::testing::Test {
protected:
    PackFileTest() : mCd(mDir.Path()) {}
    void SetUp() override { mStg = OpenStorage("packs", false); }
    void TearDown() override { mStg->Release(); }
    std::string Disk(const std::string& rel) const { return mDir / ("packs/" + rel); }

    // Must stay declared before mCd, whose initializer reads its path. TearDown releases the
    // storage before either of them is destroyed.
    testsupport::TempDir mDir;
    testsupport::ScopedChdir mCd;
    Stg_t* mStg = nullptr;
};

} // namespace

TEST_F(PackFileTest, CdfFileRoundTripAndFormat)
{
    FileDescr_t* f = mStg->OpenFile("data.cdf", 1);
    EXPECT_EQ(f->mKind, FileDescr_t::kPacked);
    ASSERT_NE(f->mPack, nullptr);
    uint32_t done = 0;
    mStg->WriteFile(f, U8("abc"), 3, &done);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(mStg->FileSize(f), 3u);               // the bytes written so far
    EXPECT_EQ(mStg->SeekFile(f, 2, 0, nullptr), 0); // writing never moves
    mStg->CloseFile(f);

    std::string raw = ReadFile(Disk("data.cdf"));
    ASSERT_GE(raw.size(), 10u);
    EXPECT_EQ(U32At(raw, 0), 3u);
    // The packed size counts the stream alone, without the eight header bytes.
    EXPECT_EQ(U32At(raw, 4), raw.size() - 8);
    // 0x78 is the usual first byte of a zlib stream: deflate with a 32K window.
    EXPECT_EQ(static_cast<unsigned char>(raw[8]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(raw[9]) >> 6, 0); // zlib's level field: fastest
    EXPECT_EQ(Inflate(raw.substr(8), 3), "abc");

    // The name is found whatever its case; the file on disk is data.cdf.
    FileDescr_t* r = mStg->OpenFile("DATA.CDF", 0);
    EXPECT_EQ(r->mKind, FileDescr_t::kPacked);
    EXPECT_EQ(mStg->FileSize(r), 3u);
    uint8_t buf[8];
    uint32_t got = 0;
    mStg->ReadFile(r, buf, 8, &got); // more than remains
    EXPECT_EQ(Bytes(buf, got), "abc");
    mStg->ReadFile(r, buf, 8, &got);
    EXPECT_EQ(got, 0u);
    int pos = -1;
    // The second argument is the origin, the third the offset: origin 2 with offset 0 is the end,
    // 3. A target past the end, such as 100, is held at 3 too.
    mStg->SeekFile(r, 2, 0, &pos);
    EXPECT_EQ(pos, 3);
    mStg->SeekFile(r, 0, 100, &pos);
    EXPECT_EQ(pos, 3);
    mStg->SeekFile(r, 0, 1, &pos);
    mStg->ReadFile(r, buf, 8, &got);
    EXPECT_EQ(Bytes(buf, got), "bc");
    // The read before left the position at 3, so one step back from the current position gives 2.
    EXPECT_EQ(mStg->SeekFile(r, 1, -1, nullptr), 2);
    EXPECT_EQ(mStg->SeekFile(r, 5, 1, nullptr), 1); // an unknown origin counts from the start
    mStg->CloseFile(r);
}

TEST_F(PackFileTest, PackedStorageFlagPacksEveryFile)
{
    Stg_t* packed = OpenStorage("packed", true);
    Put(packed, "plain.wav", "sound");
    Put(packed, "sub/deep.wav", "deeper");
    EXPECT_EQ(U32At(ReadFile(mDir / "packed/plain.wav"), 0), 5u);
    EXPECT_EQ(U32At(ReadFile(mDir / "packed/sub/deep.wav"), 0), 6u); // inherited by the sub-storage
    EXPECT_EQ(Get(packed, "plain.wav"), "sound");
    packed->Release();

    // The counterpart: neither the name nor the storage asks for packing, so the disk holds the
    // bare text.
    Put(mStg, "plain.txt", "text");
    EXPECT_EQ(ReadFile(Disk("plain.txt")), "text");
}

TEST_F(PackFileTest, DamagedFilesFailAtFirstUse)
{
    // Each file breaks one thing: short.cdf claims 100 bytes where the stream holds 99, trunc.cdf
    // has 5 bytes of its stream, tiny.cdf is smaller than a header, huge.cdf claims almost 4 GiB.
    // good.cdf pairs the same stream with a true header, which shows that the damage causes the
    // failures.
    std::string content(99, 'q');
    std::string stream = Compress(content);
    WriteFile(Disk("short.cdf"), Header(100, static_cast<uint32_t>(stream.size())) + stream);
    WriteFile(Disk("trunc.cdf"), Header(99, static_cast<uint32_t>(stream.size())) + stream.substr(0, 5));
    WriteFile(Disk("tiny.cdf"), "abc");
    WriteFile(Disk("huge.cdf"), Header(0xFFFFFFF0u, 4) + "xxxx"); // not allowed to allocate its claim
    WriteFile(Disk("good.cdf"), Header(99, static_cast<uint32_t>(stream.size())) + stream);

    for (const char* name : {"short.cdf", "trunc.cdf", "tiny.cdf", "huge.cdf"}) {
        FileDescr_t* f = mStg->OpenFile(name, 0); // the open itself succeeds
        EXPECT_EQ(mStg->FileSize(f), 0u) << name; // not the header's claim
        uint8_t buf[4];
        EXPECT_TRUE(ThrowsStg([&] { mStg->ReadFile(f, buf, 4, nullptr); },
                              {errStg_e::kRead, errStg_e::kModeNone, "packs", name}))
            << name;
        // The failure lasts: a seek after the failed read throws as well, under its own code.
        EXPECT_TRUE(ThrowsStg([&] { mStg->SeekFile(f, 0, 0, nullptr); },
                              {errStg_e::kSeek, errStg_e::kModeNone, "packs", name}))
            << name;
        mStg->CloseFile(f); // a failed read-only file closes quietly
    }
    EXPECT_EQ(Get(mStg, "good.cdf"), content);

    // A copy of a damaged file fails on the read, without sizing a buffer by
    // the damaged header.
    Stg_t* mem = OpenStorage(nullptr, false);
    EXPECT_TRUE(ThrowsStg([&] { mStg->CopyFileTo(mem, "copy", "huge.cdf"); },
                          {errStg_e::kRead, errStg_e::kModeNone, "packs", "huge.cdf"}));
    mem->Release();
}

TEST_F(PackFileTest, ClosedWithNothingWrittenReadsBackEmpty)
{
    FileDescr_t* f = mStg->OpenFile("empty.cdf", 1);
    mStg->CloseFile(f);
    std::string raw = ReadFile(Disk("empty.cdf"));
    ASSERT_GE(raw.size(), 8u);
    EXPECT_EQ(U32At(raw, 0), 0u);
    EXPECT_EQ(U32At(raw, 4), raw.size() - 8);

    FileDescr_t* r = mStg->OpenFile("empty.cdf", 0);
    EXPECT_EQ(mStg->FileSize(r), 0u);
    uint8_t b;
    // Starts at 9 so that the check proves ReadFile stored a zero.
    uint32_t got = 9;
    mStg->ReadFile(r, &b, 1, &got);
    EXPECT_EQ(got, 0u);
    mStg->CloseFile(r);
}

TEST_F(PackFileTest, LargeContentGrowsTheOutputBuffer)
{
    // Noise barely compresses, so the stream passes the first 5,000,000 bytes.
    std::string content = Noise(6'000'000);
    FileDescr_t* f = mStg->OpenFile("big.cdf", 1);
    const std::size_t chunk = 1 << 20;
    for (std::size_t at = 0; at < content.size(); at += chunk) {
        // Six writes: five of 1,048,576 bytes and a last one of 757,120.
        uint32_t n = static_cast<uint32_t>(std::min(chunk, content.size() - at));
        mStg->WriteFile(f, U8(content) + at, n, nullptr);
    }
    mStg->CloseFile(f);
    std::string raw = ReadFile(Disk("big.cdf"));
    EXPECT_EQ(U32At(raw, 0), 6'000'000u);
    EXPECT_GT(U32At(raw, 4), PackFile_t::kGrowStep);
    EXPECT_EQ(U32At(raw, 4), raw.size() - 8);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of noise.
    EXPECT_TRUE(Get(mStg, "big.cdf") == content);
}

TEST(PackFileClose, WriteFailureAtCloseIsReported)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail for lack of space. The name has no .cdf, so the packed flag is what
    // makes the file packed.
    Stg_t* dev = OpenStorage("/dev", true);
    ASSERT_NE(dev, nullptr);
    FileDescr_t* f = dev->OpenFile("full", 1);
    EXPECT_EQ(f->mKind, FileDescr_t::kPacked);
    dev->WriteFile(f, U8("abc"), 3, nullptr); // kept in memory until the close
    EXPECT_TRUE(ThrowsStg([&] { dev->CloseFile(f); },
                          {errStg_e::kWrite, errStg_e::kModeNone, "\\dev", "full"}));
    EXPECT_EQ(f, nullptr); // closed and freed all the same
    dev->Release();

    // The same through the packed file itself.
    PackFile_t pack(platform::FileOpenWrite("/dev/full"), true);
    // Success here means the bytes were buffered; the device refuses them in Close, and after that
    // Write fails at once.
    EXPECT_EQ(pack.Write(U8("xyz"), 3, nullptr), 0);
    EXPECT_FALSE(pack.Close());
    EXPECT_EQ(pack.Write(U8("xyz"), 3, nullptr), -1);
}

// A failed open may be handed straight to the constructor: the object can be built, and each later
// call reports the failure.
TEST(PackFileClose, NullHandleFails)
{
    PackFile_t reader(nullptr, false);
    uint8_t b;
    EXPECT_EQ(reader.Read(&b, 1, nullptr), -1);
    EXPECT_EQ(reader.Seek(0, 0, nullptr), -1);
    PackFile_t writer(nullptr, true);
    EXPECT_EQ(writer.Write(&b, 1, nullptr), -1);
    EXPECT_FALSE(writer.Close());
}
