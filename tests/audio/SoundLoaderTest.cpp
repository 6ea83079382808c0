// Filling a sound id from files: plain WAV files with their chunks in any
// order, AU files, sounds decoded by the optional library, and the cache of
// decoded sounds with its source check and scrambled samples.
#include "audio/DSoundManager.h"
#include "audio/SoundLoader.h"
#include "tests/audio/FakeMusicLibraries.h"
#include "tests/support/SoundTestSupport.h"
#include "tests/support/KillDuringWrites.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Korvo;
using namespace soundtest;

// Samples into memory, as the fuzz target reads them.
class MemoryTarget : public SoundTarget {
public:
    void SetSampleSize(uint32_t bytes) override { sampleSize = bytes; }
    // Fills the memory with 0xEE before handing it out, so a byte the reader forgets to write
    // shows up as a mismatch instead of passing as zero. The returned pointer goes into the vector
    // and holds until samples is resized or assigned again.
    uint8_t* Begin(const PcmFormat& f, uint32_t bytes) override
    {
        format = f;
        samples.assign(bytes, 0xEE);
        began = true;
        return samples.data();
    }
    bool End() override { return true; }

    uint32_t sampleSize = 0;
    PcmFormat format;
    std::vector<uint8_t> samples;
    // Tells a reader that failed before asking for memory from one that failed while filling it.
    bool began = false;
};

// Gives each test a fresh machine directory and a manager built with the decoder flag off. Member
// order matters: mMachine is built before the manager and destroyed after it.
class SoundLoaderTest : public ::testing::Test {
protected:
    SoundLoaderTest() : mManager(std::make_unique<DSoundManager>(FakeWindow(), false)) {}

    // The id's samples as the buffer holds them.
    std::string Samples(unsigned id)
    {
        // The lock starts at offset 0 and covers just the sample size, so it does not wrap and the
        // first part holds the whole sound. The second part is only passed back to Unlock. The two
        // marker strings make a missing buffer and a refused lock readable in a failed comparison.
        platform::DirectSoundBuffer* b = mManager->GetSoundBuffer(id);
        if (b == nullptr)
            return "<none>";
        void* p = nullptr;
        void* q = nullptr;
        uint32_t n = 0, m = 0;
        const uint32_t size = mManager->GetSampleSize(id);
        if (b->Lock(0, size, &p, &n, &q, &m, 0) < 0)
            return "<locked>";
        std::string s(static_cast<const char*>(p), n);
        b->Unlock(p, n, q, m);
        return s;
    }
    platform::WaveFormat Format(unsigned id)
    {
        platform::WaveFormat f;
        // Uses the buffer without a check, so call it only after a load into this id has
        // succeeded.
        mManager->GetSoundBuffer(id)->GetFormat(&f);
        return f;
    }
    // The sound's relative folder is kept under the cache folder and the source's extension is
    // dropped: "sounds/click" gives cached/sounds/click.wav. AppData must end in a separator,
    // because the parts are simply joined.
    std::string CacheFile(const std::string& name) { return mMachine.AppData() + "cached/" + name + ".wav"; }

    SoundMachine mMachine;
    std::unique_ptr<DSoundManager> mManager;
};

// The derived format fields are checked as well as the stored ones: 2 channels of 8 bits make a
// block of 2 bytes, and 11025 blocks a second make 22050 bytes. A plain WAV needs no decoding, so
// no cache file may appear for it.
TEST_F(SoundLoaderTest, PlainWavLoadsWholeAndIsNeverCached)
{
    const std::string samples = Ramp(1000);
    mMachine.Write("sounds/click.wav", PlainWav(2, 11025, 8, samples));
    ASSERT_TRUE(mManager->LoadSoundAt(2, "sounds/click"));
    EXPECT_EQ(Samples(2), samples);
    EXPECT_EQ(mManager->GetSampleSize(2), 1000u);
    const platform::WaveFormat f = Format(2);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 11025u);
    EXPECT_EQ(f.bitsPerSample, 8);
    EXPECT_EQ(f.blockAlign, 2);
    EXPECT_EQ(f.avgBytesPerSec, 22050u);
    EXPECT_EQ(mManager->GetFileName(2), "sounds/click");
    EXPECT_FALSE(testsupport::FileExists(CacheFile("sounds/click")));
}

TEST_F(SoundLoaderTest, ChunksComeInAnyOrderUpToTheDataChunk)
{
    const std::string data = Ramp(64);
    // Reading ends at the data chunk. That is why the row with data before fmt expects 1 channel,
    // 22050 Hz and 16 bits: its fmt chunk comes too late and the defaults stand. The odd-sized
    // chunk is followed at once by the next one, so a reader that rounds sizes up to even would
    // miss the fmt header. The long fmt row shows that surplus bytes of the chunk are stepped
    // over.
    const struct {
        const char* what;
        std::string file;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    } cases[] = {
        {"extra even chunk first", Riff(Chunk("LIST", "abcd") + FmtChunk(2, 8000, 16) + Chunk("data", data)), 2,
         8000, 16},
        {"odd chunk, no pad byte", Riff(Chunk("note", "abc") + FmtChunk(1, 44100, 8) + Chunk("data", data)), 1,
         44100, 8},
        {"data before fmt", Riff(Chunk("data", data) + FmtChunk(2, 8000, 8)), 1, 22050, 16},
        {"data after a long fmt", Riff(Chunk("fmt ", FmtChunk(1, 16000, 16).substr(8) + "xx") + Chunk("data", data)),
         1, 16000, 16},
    };
    for (const auto& c : cases) {
        mMachine.Write("order.wav", c.file);
        // The same id is loaded in each round, so the changing formats also show that a new load
        // replaces the buffer of the one before.
        ASSERT_TRUE(mManager->LoadSoundAt(0, "order")) << c.what;
        EXPECT_EQ(Samples(0), data) << c.what;
        const platform::WaveFormat f = Format(0);
        EXPECT_EQ(f.channels, c.channels) << c.what;
        EXPECT_EQ(f.samplesPerSec, c.rate) << c.what;
        EXPECT_EQ(f.bitsPerSample, c.bits) << c.what;
    }
}

TEST_F(SoundLoaderTest, DamagedWavFilesAreRefusedWithoutABuffer)
{
    const std::string data = Ramp(64);
    // Covers wrong tags, files cut at different depths and sizes that lie about the file. The data
    // size 0xFFFFFFF0 stands before just 64 bytes, so it has to be checked against what is left
    // before memory is asked for. The last row has a well-formed layout, but its block would need
    // 61537 * 63799 / 8, about 490 million bytes, far more than a 16-bit block size can hold.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"not RIFF", "RIFX" + Riff(FmtChunk(1, 8000, 8) + Chunk("data", data)).substr(4)},
        {"not WAVE", Riff(FmtChunk(1, 8000, 8) + Chunk("data", data)).replace(8, 4, "AVI ")},
        {"no data chunk", Riff(FmtChunk(1, 8000, 8) + Chunk("LIST", "abcd"))},
        {"cut inside a chunk header", Riff(FmtChunk(1, 8000, 8) + "da")},
        {"cut inside fmt", Riff(FmtChunk(1, 8000, 8).substr(0, 14))},
        {"data larger than the file", Riff(FmtChunk(1, 8000, 8) + "data" + U32(0xFFFFFFF0u) + data)},
        {"chunk reaching far past the end", Riff(Chunk("LIST", "") + U32(0) + "junk" + U32(0x7FFFFFF0u))},
        {"empty file", ""},
        {"channels and sample size beyond any device", Riff(FmtChunk(61537, 8000, 63799) + Chunk("data", data))},
    };
    for (const auto& c : cases) {
        mMachine.Write("bad.wav", c.file);
        EXPECT_FALSE(mManager->LoadSoundAt(9, "bad")) << c.what;
        // Id 9 has not been loaded in this test, so a buffer found here could only be left over
        // from a refused file.
        EXPECT_EQ(mManager->GetSoundBuffer(9), nullptr) << c.what;
    }
}

TEST_F(SoundLoaderTest, NonPcmWavFallsThroughToTheAuFile)
{
    // The fourth argument is the format tag, and 85 is not PCM, so the WAV is passed over and the
    // search goes on to the AU file. The WAV claims 16 bits and the AU file yields 8, so the
    // format check below proves which one was loaded.
    mMachine.Write("voice.wav", Riff(FmtChunk(1, 8000, 16, 85) + Chunk("data", Ramp(32))));
    mMachine.Write("voice.au", Au(2, 8000, 1, Ramp(50)));
    ASSERT_TRUE(mManager->LoadSoundAt(1, "voice"));
    EXPECT_EQ(Samples(1), Ramp(50));
    EXPECT_EQ(Format(1).bitsPerSample, 8);
    EXPECT_TRUE(testsupport::FileExists(CacheFile("voice")));
}

// The expected values follow one rule: invert the byte, take the top bit as the sign, the next
// three bits as segment s and the low four as step m, and get 128 * (2^s - 1) + m * 8 * 2^s. Thus
// 200 inverts to 0x37, segment 3 and step 7, giving 896 + 448 = 1344. A decoder with the common
// bias of 132 gives 1372 for the same byte, so it cannot be swapped in.
TEST(MuLawTest, ExpandsByTheSegmentTable)
{
    const struct {
        uint8_t in;
        int16_t out;
    } cases[] = {{255, 0}, {127, 0}, {240, 120}, {224, 368}, {128, 31616}, {0, -31616}, {112, -120}, {200, 1344}};
    for (const auto& c : cases)
        EXPECT_EQ(MuLawToLinear(c.in), c.out) << int(c.in);
}

TEST_F(SoundLoaderTest, AuFilesExpandMuLawAndCopyLinearSamples)
{
    // Encoding 1 is mu-law: each byte grows to a 16-bit sample, so 4 bytes of file become 8 bytes
    // of sound. The four values are silence, a small step and both extremes.
    mMachine.Write("law.au", Au(1, 8000, 1, std::string{char(255), char(240), char(128), char(0)}));
    ASSERT_TRUE(mManager->LoadSoundAt(0, "law"));
    EXPECT_EQ(mManager->GetSampleSize(0), 8u);
    EXPECT_EQ(Format(0).bitsPerSample, 16);
    EXPECT_EQ(Samples(0), U16(0) + U16(120) + U16(31616) + U16(uint16_t(-31616)));

    // Encoding 2 is 8-bit linear and is copied byte for byte, so the loaded size equals the size
    // in the file.
    mMachine.Write("lin.au", Au(2, 11025, 2, Ramp(40)));
    ASSERT_TRUE(mManager->LoadSoundAt(1, "lin"));
    EXPECT_EQ(Samples(1), Ramp(40));
    EXPECT_EQ(Format(1).channels, 2);
    EXPECT_EQ(Format(1).samplesPerSec, 11025u);

    // The header fields are big-endian: the tag at byte 0, the data offset at 4 and the data size
    // at 8, which is where the replace calls aim. The short row keeps 20 bytes of a header that
    // needs 24. In the last two rows the header is complete but points outside the file.
    const struct {
        const char* what;
        std::string file;
    } refused[] = {
        {"encoding 3", Au(3, 8000, 1, Ramp(40))},
        {"not .snd", ".snx" + Au(2, 8000, 1, Ramp(40)).substr(4)},
        {"short header", Au(2, 8000, 1, "").substr(0, 20)},
        {"size past the end", Au(2, 8000, 1, Ramp(40)).replace(8, 4, U32BigEndian(0x7FFFFFFF))},
        {"offset past the end", Au(2, 8000, 1, Ramp(40)).replace(4, 4, U32BigEndian(0xFFFFFF00u))},
    };
    for (const auto& c : refused) {
        mMachine.Write("odd.au", c.file);
        EXPECT_FALSE(mManager->LoadSoundAt(5, "odd")) << c.what;
        EXPECT_EQ(mManager->GetSoundBuffer(5), nullptr) << c.what;
    }
}

TEST_F(SoundLoaderTest, DecodedSoundsAreCachedScrambledWithTheirSourceTime)
{
    const std::string samples = Ramp(30);
    mMachine.Write("sounds/ping.au", Au(2, 8000, 1, samples));
    ASSERT_TRUE(mManager->LoadSoundAt(0, "sounds/ping"));

    const std::string cache = testsupport::ReadFile(CacheFile("sounds/ping"));
    const std::string source = "sounds/ping.au";
    // The time is read through the function under test elsewhere in this file and then compared as
    // raw halves, so the cache must store exactly what a later check will read.
    FileTime t;
    ASSERT_TRUE(GetFileLastWriteTime(source, t));
    // Spells out the cache layout byte by byte. The name has 14 characters, so the dep chunk holds
    // 2 + 14 + 8 = 24 bytes: length, name and time. The RIFF size is 30 + 36, which counts a plain
    // header and the samples but not the dep and xor chunks. The one-byte xor chunk is followed
    // directly by data, without padding. The head is 85 bytes long and the whole file 115.
    const std::string head = "RIFF" + U32(30 + 36) + "WAVE" + FmtChunk(1, 8000, 8).substr(0, 24) + "dep " +
                             U32(uint32_t(source.size()) + 10) + U16(uint16_t(source.size())) + source + U32(t.low) +
                             U32(t.high) + "xor " + U32(1) + char(kSoundCacheKey) + "data" + U32(30);
    ASSERT_EQ(cache.size(), head.size() + 30);
    EXPECT_EQ(cache.substr(0, head.size()), head);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(uint8_t(cache[head.size() + i]), uint8_t(samples[i] ^ char(kSoundCacheKey))) << i;
    // The loaded samples were put back after the scrambled write.
    EXPECT_EQ(Samples(0), samples);
}

TEST_F(SoundLoaderTest, CacheIsUsedWhileTheSourceIsUnchangedAndRedoneWhenItChanges)
{
    namespace fs = std::filesystem;
    const std::string path = mMachine.mDir / "sounds/ping.au";
    mMachine.Write("sounds/ping.au", Au(2, 8000, 1, Ramp(30)));
    ASSERT_TRUE(mManager->LoadSoundAt(0, "sounds/ping"));

    // New samples under the old time: the cache still answers.
    const auto when = fs::last_write_time(path);
    // The new samples have the same length as the old ones, so neither the size nor the header
    // gives the change away and the decision rests on the time alone.
    mMachine.Write("sounds/ping.au", Au(2, 8000, 1, std::string(30, 'z')));
    // Writing the file moved its time on, so the old time has to be put back before the load.
    fs::last_write_time(path, when);
    ASSERT_TRUE(mManager->LoadSoundAt(0, "sounds/ping"));
    EXPECT_EQ(Samples(0), Ramp(30));

    // A new time makes the cache stale: decoded again and cached again.
    fs::last_write_time(path, when + std::chrono::seconds(5));
    ASSERT_TRUE(mManager->LoadSoundAt(0, "sounds/ping"));
    EXPECT_EQ(Samples(0), std::string(30, 'z'));
    // Loads into another id to look at the rewritten cache. A cache that paired the new time with
    // the old samples would answer with the ramp here.
    ASSERT_TRUE(mManager->LoadSoundAt(1, "sounds/ping"));
    EXPECT_EQ(Samples(1), std::string(30, 'z'));
}

TEST(SoundCacheFiles, AKillWhileACacheFileIsWrittenLeavesTheOldFileOrTheNew)
{
    // Large enough that a kill often lands while the bytes go out.
    const uint32_t size = 1u << 20;
    // Two contents without a common sample byte, so a file mixed from both writes, or cut short,
    // equals neither of the whole ones.
    std::vector<uint8_t> samples[2] = {std::vector<uint8_t>(size, 0x11), std::vector<uint8_t>(size, 0x22)};
    PcmFormat format;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    using Writer = bool (*)(const std::string&, const PcmFormat&, std::vector<uint8_t>&);
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer.
    // The bytes are passed as non-const because the scrambling writer works on the caller's
    // samples and puts them back afterwards.
    const struct {
        const char* what;
        Writer write;
    } writers[] = {
        {"the decoded sounds' cache",
         [](const std::string& path, const PcmFormat& f, std::vector<uint8_t>& bytes) {
             // The test does not create source.ogg, so the time stored for it does not change
             // between writes. Without that, equal samples could give different files and the
             // comparison with the whole contents would fail.
             return WriteSoundCacheFile(path, f, "source.ogg", bytes.data(), uint32_t(bytes.size()));
         }},
        {"the music's plain cache",
         [](const std::string& path, const PcmFormat& f, std::vector<uint8_t>& bytes) {
             return WritePlainWavFile(path, f, bytes.data(), uint32_t(bytes.size()));
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        testsupport::TempDir dir;
        const std::string path = dir / "loop.wav";
        // The two contents the file may hold, written whole beforehand.
        std::string whole[2];
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(writer.write(path, format, samples[n]));
            whole[n] = testsupport::ReadFile(path);
        }
        // The round number picks the content, so successive rounds alternate and a write usually
        // replaces the other content rather than its own. A round counts as torn when the file
        // equals neither whole copy.
        const int torn = testsupport::RoundsLeftTornByKills(
            [&](int n) { writer.write(path, format, samples[n % 2]); },
            [&] {
                const std::string now = testsupport::ReadFile(path);
                return now == whole[0] || now == whole[1];
            },
            20, 4000);
        EXPECT_EQ(torn, 0);
    }
}

// Each row breaks one condition for caching: a name of just two characters, a path from the root,
// and a path with a drive letter. The last one also shows that the drive and backslashes are
// mapped to a folder "c:" inside the machine directory.
TEST_F(SoundLoaderTest, OnlyRelativeNamesLongerThanTwoAreCached)
{
    const std::string absolute = mMachine.mDir.Path() + "/snd/a";
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"ab", mMachine.mDir / "ab.au"},
        {absolute, absolute + ".au"},
        {"c:\\snd\\a", mMachine.mDir / "c:/snd/a.au"},
    };
    for (const auto& [name, file] : cases) {
        testsupport::WriteFile(file, Au(2, 8000, 1, Ramp(20)));
        ASSERT_TRUE(mManager->LoadSoundAt(0, name)) << name;
        EXPECT_EQ(Samples(0), Ramp(20)) << name;
    }
    // Checked once after the loop: not even the cache folder may have been made by the three
    // loads.
    EXPECT_FALSE(testsupport::FileExists(mMachine.AppData() + "cached"));
}

TEST_F(SoundLoaderTest, CacheChunksWithoutSourceAndWithALongNameStillLoad)
{
    const std::string data = Ramp(16);
    std::string scrambled = data;
    for (char& c : scrambled)
        c ^= 0x21;
    // A 300-byte name: 255 are read as the name (a file that does not
    // exist, so its time is 0), and the eight bytes after them as the time.
    std::string name(300, '\0');
    // Replaces the first ten of 300 zero bytes, so the name ends at the zero that follows it and
    // the bytes read as the time are zero too.
    name.replace(0, 10, "nosuchfile");
    // The chunk's size is 2 + 300 + 8 = 310 bytes, of which the reader uses 2 + 255 + 8 = 265. The
    // remaining 45 must still be stepped over, or the xor chunk after them would not be found.
    const std::string dep = Chunk("dep ", U16(300) + name + U32(0) + U32(0));
    mMachine.Write("long.wav", Riff(FmtChunk(1, 8000, 8) + dep + Chunk("xor ", "\x21") + Chunk("data", scrambled)));
    ASSERT_TRUE(mManager->LoadSoundAt(0, "long"));
    EXPECT_EQ(Samples(0), data);

    // A source that exists with another time: stale.
    mMachine.Write("src.au", Au(2, 8000, 1, "x"));
    // The stored time halves 1 and 2 cannot match a file written just now. There is no other file
    // for the name "stale", so refusing the WAV makes the whole load fail.
    const std::string stale = Chunk("dep ", U16(6) + "src.au" + U32(1) + U32(2));
    mMachine.Write("stale.wav", Riff(FmtChunk(1, 8000, 8) + stale + Chunk("data", data)));
    EXPECT_FALSE(mManager->LoadSoundAt(1, "stale"));
}

TEST_F(SoundLoaderTest, OnlyARegularFileHasASourceTime)
{
    // Opening a pipe for reading blocks until somebody writes to it, so a time check that opened
    // the file first would hang this test.
    ASSERT_EQ(mkfifo((mMachine.mDir / "pipe").c_str(), 0600), 0);
    mMachine.Write("folder/x", "x");
    // Starts with a value that is not zero, so the next checks prove that a failed call clears the
    // time instead of leaving it as it was.
    FileTime t{1, 1};
    EXPECT_FALSE(GetFileLastWriteTime("pipe", t)); // never opened, so never waited on
    EXPECT_EQ(t, FileTime{});
    EXPECT_FALSE(GetFileLastWriteTime("folder", t));
    EXPECT_FALSE(GetFileLastWriteTime("nothing", t));
    EXPECT_TRUE(GetFileLastWriteTime("folder/x", t));
    EXPECT_NE(t, FileTime{});

    // A cache file naming the pipe as its source reads it as absent.
    const std::string dep = Chunk("dep ", U16(4) + "pipe" + U32(0) + U32(0));
    mMachine.Write("piped.wav", Riff(FmtChunk(1, 8000, 8) + dep + Chunk("data", Ramp(8))));
    // The pipe counts as absent, so its time is zero, equals the zero stored in the chunk, and the
    // cache is accepted.
    EXPECT_TRUE(mManager->LoadSoundAt(0, "piped"));
}

TEST_F(SoundLoaderTest, ReadersFillAnyTarget)
{
    mMachine.Write("mem.wav", PlainWav(1, 8000, 16, Ramp(10)));
    MemoryTarget wav;
    ASSERT_TRUE(ReadWavSound("mem.wav", wav));
    EXPECT_EQ(wav.sampleSize, 10u);
    EXPECT_EQ(std::string(wav.samples.begin(), wav.samples.end()), Ramp(10));

    // A single mu-law byte is enough to show that the target is asked for the expanded size: 240
    // becomes the two bytes of 120.
    mMachine.Write("mem.au", Au(1, 8000, 1, std::string{char(240)}));
    MemoryTarget au;
    ASSERT_TRUE(ReadAuSound("mem.au", au));
    EXPECT_EQ(std::string(au.samples.begin(), au.samples.end()), U16(120));

    MemoryTarget none;
    EXPECT_FALSE(ReadWavSound("no-such.wav", none));
    // A file that cannot be opened must be reported before the target is asked for memory.
    EXPECT_FALSE(none.began);
}

// Adds the fake decoder libraries and a manager with the decoder flag on. The base class has
// already built a manager without it by the time this constructor runs.
class SoundDecoderTest : public SoundLoaderTest {
protected:
    SoundDecoderTest() : mLibs(true, false)
    {
        // Destroyed before its replacement is made. A plain assignment would build the new manager
        // first, and for a moment both would exist.
        mManager.reset();
        fakelibs::FMod().files["tune.ogg"] = fakelibs::MakeSample(kFSoundMono, 22050, 100);
        mManager = std::make_unique<DSoundManager>(FakeWindow(), true);
    }
    // Derived members die before those of the base class, so without this reset the manager would
    // outlive the fake libraries it was built on.
    ~SoundDecoderTest() override { mManager.reset(); }

    fakelibs::ScopedFakeLibraries mLibs;
};

TEST_F(SoundDecoderTest, DecodesThroughTheLibraryAndCaches)
{
    EXPECT_TRUE(fakelibs::FMod().Logged("FSOUND_Init 44100 64 2"));
    ASSERT_TRUE(mManager->LoadSoundAt(0, "tune"));
    const fakelibs::FakeSample& sample = fakelibs::FMod().files["tune.ogg"];
    EXPECT_EQ(Samples(0), std::string(sample.data.begin(), sample.data.end()));
    EXPECT_EQ(Format(0).channels, 1);
    EXPECT_EQ(Format(0).samplesPerSec, 22050u);
    // The fake knows tune.ogg alone, so the logged try for tune.mp3 was a miss from which the load
    // went on to the next format.
    EXPECT_TRUE(fakelibs::FMod().Logged("FSOUND_Sample_Load tune.mp3"));
    EXPECT_TRUE(testsupport::FileExists(CacheFile("tune")));
    // The samples have been copied into the sound buffer by now, so no library handle may stay
    // open after the load.
    for (const auto& s : fakelibs::FMod().samples)
        EXPECT_TRUE(s.freed);
}

TEST_F(SoundDecoderTest, AFailedSampleLockIsAFailedLoad)
{
    // One lock fails and the next works again. The failed load must leave neither a buffer nor a
    // cache file, since a cache written from unread samples would answer the later loads.
    fakelibs::FMod().failLocks = 1;
    EXPECT_FALSE(mManager->LoadSoundAt(0, "tune"));
    EXPECT_EQ(mManager->GetSoundBuffer(0), nullptr);
    EXPECT_FALSE(testsupport::FileExists(CacheFile("tune")));
    EXPECT_TRUE(mManager->LoadSoundAt(0, "tune"));
}

TEST_F(SoundDecoderTest, WithoutTheDecoderFlagNoDecodedFormatIsTried)
{
    mManager = std::make_unique<DSoundManager>(FakeWindow(), false);
    // The assignment destroys the fixture's manager, which may still call the library, so the log
    // is emptied afterwards. What it holds at the end can then come only from the load.
    fakelibs::FMod().log.clear();
    EXPECT_FALSE(mManager->LoadSoundAt(0, "tune"));
    EXPECT_TRUE(fakelibs::FMod().log.empty());
}

} // namespace
