/*
 * Checks the WAV and Ogg Vorbis sources on their own, with no sound device or manager. File images
 * are built in memory, handed to a source through Open, OpenDescr or InitFormat, rewound, drained
 * with Read and compared byte for byte with what went in or with a second pass. Failures are told
 * apart by the code in errSnd_e: 6 for a file that cannot be used, 8 for reading a closed source,
 * 15 for reads that keep failing. Tests over storage files also check who closes the descriptor,
 * and when.
 */
#include "audio/SndError.h"
#include "audio/WaveFile.h"
#include "core/storage/MemStg.h"
#include "core/storage/Stg.h"
#include "tests/audio/AudioTestData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace audiotest;
using Sound::WaveFormat;
using Sound::WaveOggFile_t;
using Sound::WaveWavFile_t;

namespace {

// A memory storage holding named files, for sources over storage files.
class MemFiles {
public:
    // Declare a MemFiles before the sources that read from it: locals are destroyed in reverse
    // order, so each source closes its file before the storage is released.
    MemFiles() : mStg(OpenStorage(nullptr, false)) {}
    ~MemFiles() { mStg->Release(); }

    // Mode 1 opens for writing and mode 0 for reading. The file is closed again here because Open
    // could not open it otherwise.
    void Put(const std::string& name, const Bytes& bytes)
    {
        FileDescr_t* f = mStg->OpenFile(name, 1);
        uint32_t written = 0;
        mStg->WriteFile(f, bytes.data(), uint32_t(bytes.size()), &written);
        mStg->CloseFile(f);
    }
    // The descriptor comes back open. Passing it to OpenDescr also passes on the duty to close it,
    // even when the source refuses the file.
    FileDescr_t* Open(const std::string& name) { return mStg->OpenFile(name, 0); }
    // A closed file can be opened again; an open one cannot.
    bool IsClosed(const std::string& name)
    {
        // The probe closes what it opens, so asking does not change the answer. Any storage error
        // counts as "still open", so ask only about names that were Put before.
        try {
            FileDescr_t* f = mStg->OpenFile(name, 0);
            mStg->CloseFile(f);
            return true;
        } catch (const errStg_e&) {
            return false;
        }
    }
    Stg_t* Storage() { return mStg; }

private:
    Stg_t* mStg;
};

// Reads from the current position until Read reports 0 bytes, so callers rewind first. Only the
// bytes reported in got are kept, which makes a short last piece come out right. The tests vary
// the piece size to show that the result does not depend on where reads are split.
Bytes ReadAll(Sound::WaveFile_t& source, uint32_t piece = 4096)
{
    Bytes out;
    Bytes buffer(piece);
    for (;;) {
        uint32_t got = 0;
        source.Read(buffer.data(), piece, &got);
        if (got == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
}

// Returns the error code, or 0 when the source accepted the bytes. It asserts nothing itself; the
// caller compares the code.
uint32_t ExpectBadFormat(Sound::WaveFile_t& source, const Bytes& bytes)
{
    try {
        source.Open(bytes.data(), uint32_t(bytes.size()));
    } catch (const errSnd_e& e) {
        return e.GetCode();
    }
    return 0;
}

// --- WAV header reader --------------------------------------------------------------------------

TEST(WavSource, OpensWhateverTheChunkOrderAndFormatSize)
{
    const std::vector<int16_t> samples = CountingSamples(101, 2);
    const Bytes data = SampleBytes(samples);
    struct Case {
        const char* name;
        Bytes file;
        // Differs from 16 only for the 14-byte format record, where the field is absent and must
        // read as 0.
        uint16_t expectedBits;
    };
    // The junk and LIST bodies have odd lengths (7 and 3), where RIFF puts a pad byte before the
    // next chunk header. In the last case the second fmt and data chunks carry other values, so
    // taking them by mistake would show in the checks below.
    const Case cases[] = {
        {"fmt then data", Riff({Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("data", data)}), 16},
        {"data then fmt", Riff({Chunk("data", data), Chunk("fmt ", FormatBody(2, 22050, 16))}), 16},
        {"odd chunk before fmt", Riff({Chunk("junk", Bytes(7, 0xEE)), Chunk("fmt ", FormatBody(2, 22050, 16)),
                                       Chunk("data", data)}),
         16},
        {"odd chunk between", Riff({Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("LIST", Bytes(3, 'x')),
                                    Chunk("data", data)}),
         16},
        {"fmt of 14 bytes", Riff({Chunk("fmt ", FormatBody(2, 22050, 16, 14)), Chunk("data", data)}), 0},
        {"fmt of 18 bytes", Riff({Chunk("fmt ", FormatBody(2, 22050, 16, 18)), Chunk("data", data)}), 16},
        {"fmt of 40 bytes", Riff({Chunk("fmt ", FormatBody(2, 22050, 16, 40)), Chunk("data", data)}), 16},
        {"later fmt and data ignored",
         Riff({Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("data", data), Chunk("fmt ", FormatBody(1, 8000, 8)),
               Chunk("data", Bytes(9, 1))}),
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveWavFile_t wav;
        wav.Open(c.file.data(), uint32_t(c.file.size()));
        const WaveFormat& f = wav.GetFormat();
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, 2);
        EXPECT_EQ(f.samplesPerSec, 22050u);
        EXPECT_EQ(f.avgBytesPerSec, 88200u);
        EXPECT_EQ(f.blockAlign, 4);
        EXPECT_EQ(f.bitsPerSample, c.expectedBits); // a 14-byte record ends before the bits
        EXPECT_EQ(f.extraSize, 18); // PCM always shows 18
        EXPECT_EQ(wav.GetDataSize(), data.size());
        // Finding the format can take the reader past the samples, as in the "data then fmt" case,
        // so the position must be put back at their start before reading.
        wav.Rewind();
        EXPECT_EQ(ReadAll(wav, 100), data);
    }
}

TEST(WavSource, RefusesWhatIsNoUsableWave)
{
    const Bytes data = SampleBytes(CountingSamples(10, 1));
    const Bytes fmt = Chunk("fmt ", FormatBody(1, 8000, 16));
    Bytes notRiff = Riff({fmt, Chunk("data", data)});
    // Byte 0 belongs to the RIFF tag; the WAVE tag starts at byte 8, after the 4-byte size.
    notRiff[0] = 'X';
    Bytes notWave = Riff({fmt, Chunk("data", data)});
    notWave[8] = 'X';
    Bytes hugeSkip = Riff({Chunk("junk", Bytes(4, 0)), fmt, Chunk("data", data)});
    // The first chunk's size field is at bytes 16 to 19, low byte first: 12 bytes of RIFF header,
    // then the 4-byte chunk tag. The body starts at 20, and 20 + 0xFFFFFFF0 cut to 32 bits is 4,
    // so a wrapped sum would send the reader back into the file instead of past its end.
    hugeSkip[16] = 0xF0; // the junk chunk claims about 4 GB
    hugeSkip[17] = 0xFF;
    hugeSkip[18] = 0xFF;
    hugeSkip[19] = 0xFF;
    Bytes pastEnd = Riff({Chunk("junk", Bytes(4, 0)), fmt, Chunk("data", data)});
    pastEnd[16] = 200; // claims a little more than the file holds
    // A 12-byte fmt is below the 14 bytes accepted in the test above. The "fmt cut short" chunk
    // states 16 bytes but holds 2.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"short", {'R', 'I', 'F', 'F', 0, 0}},
        {"not riff", notRiff},
        {"not wave", notWave},
        {"no data chunk", Riff({fmt})},
        {"no fmt chunk", Riff({Chunk("data", data)})},
        {"fmt of 12 bytes", Riff({Chunk("fmt ", FormatBody(1, 8000, 16, 12)), Chunk("data", data)})},
        {"fmt cut short", Riff({Bytes{'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0}})},
        {"chunk skipping 4 GB", hugeSkip},
        {"chunk skipping past the end", pastEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveWavFile_t wav;
        EXPECT_EQ(ExpectBadFormat(wav, c.file), 6u);
        uint8_t buffer[4];
        uint32_t got = 0;
        EXPECT_THROW(wav.Read(buffer, 4, &got), errSnd_e); // the failed source holds no file
    }
}

TEST(WavSource, ReadsStopAtTheEndOfTheDataChunk)
{
    const Bytes data = SampleBytes(CountingSamples(50, 1)); // 100 bytes
    const Bytes file = Riff({Chunk("fmt ", FormatBody(1, 8000, 16)), Chunk("data", data),
                             Chunk("tail", Bytes(64, 0x77))});
    WaveWavFile_t wav;
    wav.Open(file.data(), uint32_t(file.size()));
    wav.Rewind();
    Bytes buffer(1000, 0);
    uint32_t got = 0;
    EXPECT_EQ(wav.Read(buffer.data(), 60, &got), 60u);
    EXPECT_EQ(got, 60u);
    // 60 of the 100 bytes are gone, so a request for 500 yields the remaining 40. The WAV source
    // returns a byte count here; the Ogg source returns frames.
    EXPECT_EQ(wav.Read(buffer.data() + 60, 500, &got), 40u);
    EXPECT_EQ(got, 40u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_EQ(buffer[100], 0); // no byte of the following chunk
    // The end of the data is reported as 0 bytes, not as an error, and ReadAll depends on that to
    // stop.
    EXPECT_EQ(wav.Read(buffer.data(), 500, &got), 0u);
    EXPECT_EQ(got, 0u);

    // After a rewind the same bytes come again.
    wav.Rewind();
    // Pieces of 7 bytes split the 2-byte samples, which the WAV source allows.
    EXPECT_EQ(ReadAll(wav, 7), data);
}

TEST(WavSource, ADataChunkClaimingMoreThanTheFileHoldsIsCutToTheFile)
{
    const Bytes data = SampleBytes(CountingSamples(20, 1));
    Bytes file = Riff({Chunk("fmt ", FormatBody(1, 8000, 16)), Chunk("data", data)});
    // The data chunk's size field is the last 4 bytes before the samples.
    size_t sizeAt = file.size() - data.size() - 4;
    // Setting the highest byte turns the true size of 40 into 0x7F000028, about 2 GB. The reported
    // size must be the real one, since a static sound's buffer is created with GetDataSize bytes.
    file[sizeAt + 3] = 0x7F;
    WaveWavFile_t wav;
    wav.Open(file.data(), uint32_t(file.size()));
    EXPECT_EQ(wav.GetDataSize(), data.size());
    wav.Rewind();
    EXPECT_EQ(ReadAll(wav), data);
}

TEST(WavSource, DurationIsExactMilliseconds)
{
    // 2.9 s of 22050 Hz mono 16-bit.
    Bytes file = Wav16(1, 22050, std::vector<int16_t>(63945, 5));
    WaveWavFile_t wav;
    wav.Open(file.data(), uint32_t(file.size()));
    // 63945 samples / 22050 per second = 2.9 s, so the fraction of a second must survive.
    EXPECT_EQ(wav.GetDurationMs(), 2900u);

    // 50 s of stereo: data size x 1000 no longer fits 32 bits.
    Bytes longFile = Wav16(2, 22050, std::vector<int16_t>(size_t(22050) * 2 * 50, 1));
    WaveWavFile_t longWav;
    longWav.Open(longFile.data(), uint32_t(longFile.size()));
    // 4,410,000 bytes x 1000 / 88,200 bytes per second = 50,000. With the product cut to 32 bits
    // the result would be 1304.
    EXPECT_EQ(longWav.GetDurationMs(), 50000u);

    // A sample rate of 0 does not stop the file from opening; the duration must then be 0 instead
    // of a division by zero.
    Bytes noRate = Riff({Chunk("fmt ", FormatBody(1, 0, 16)), Chunk("data", Bytes(10, 0))});
    WaveWavFile_t zero;
    zero.Open(noRate.data(), uint32_t(noRate.size()));
    EXPECT_EQ(zero.GetDurationMs(), 0u);
}

TEST(WavSource, WithoutAFileReadAndRewindRaiseBadInitialization)
{
    WaveWavFile_t wav;
    EXPECT_NO_THROW(wav.Rewind()); // never opened: nothing to rewind
    Bytes file = Wav16(1, 8000, CountingSamples(4, 1));
    wav.Open(file.data(), uint32_t(file.size()));
    wav.Close();
    uint8_t buffer[8];
    uint32_t got = 99;
    try {
        wav.Read(buffer, 8, &got);
        FAIL() << "no error";
    } catch (const errSnd_e& e) {
        EXPECT_EQ(e.GetCode(), 8u);
    }
    // Rewind does nothing on a source that was never opened, but raises an error on one that was
    // opened and then closed.
    EXPECT_THROW(wav.Rewind(), errSnd_e);
}

TEST(WavSource, ADecodedWaveBlockGivesItsRecordAndSamples)
{
    const Bytes samples = SampleBytes(CountingSamples(30, 2));
    Bytes block = Wav16(2, 11025, {}); // borrow a record
    // The format record starts at byte 20, after 12 bytes of RIFF header and 8 of chunk header.
    // Its 16 bytes plus the 2-byte extra size make the 18-byte record InitFormat expects, followed
    // by a 4-byte data size and the samples.
    Bytes record(block.begin() + 20, block.begin() + 20 + 16);
    PutLe16(record, 18);
    Bytes wave = record;
    PutLe32(wave, uint32_t(samples.size()));
    wave.insert(wave.end(), samples.begin(), samples.end());

    WaveWavFile_t wav;
    wav.InitFormat(wave.data(), uint32_t(wave.size()));
    EXPECT_EQ(wav.GetFormat().samplesPerSec, 11025u);
    EXPECT_EQ(wav.GetFormat().channels, 2);
    EXPECT_EQ(wav.GetDataSize(), samples.size());
    wav.Rewind();
    EXPECT_EQ(ReadAll(wav, 33), samples);

    // A block whose size field claims more than it holds reads only what it holds.
    wave[18] = 0xFF;
    // Bytes 18 and 19 are the low half of the size field, so the block now claims 65,535 bytes.
    wave[19] = 0xFF;
    WaveWavFile_t cut;
    cut.InitFormat(wave.data(), uint32_t(wave.size()));
    EXPECT_EQ(cut.GetDataSize(), samples.size());

    WaveWavFile_t tooShort;
    // The record and size field take 18 + 4 = 22 bytes, so 21 is one too few.
    EXPECT_THROW(tooShort.InitFormat(wave.data(), 21), errSnd_e);
}

TEST(WavSource, OpensOverStorageFilesAndClosesThemWhenDoneOrRefused)
{
    const Bytes data = SampleBytes(CountingSamples(64, 2));
    MemFiles files;
    files.Put("good.wav", Riff({Chunk("data", data), Chunk("fmt ", FormatBody(2, 22050, 16))}));
    files.Put("bad.wav", Bytes(40, 'x'));
    {
        WaveWavFile_t wav;
        wav.OpenDescr(files.Open("good.wav"));
        EXPECT_FALSE(files.IsClosed("good.wav"));
        wav.Rewind();
        EXPECT_EQ(ReadAll(wav), data);
    }
    EXPECT_TRUE(files.IsClosed("good.wav"));
    {
        WaveWavFile_t wav;
        EXPECT_THROW(wav.OpenDescr(files.Open("bad.wav")), errSnd_e);
        // The source is still alive at this point, so it is the failed OpenDescr that closed the
        // file, not the destructor.
        EXPECT_TRUE(files.IsClosed("bad.wav")); // a refused file is not left open
    }

    // A folder storage on disk.
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "disk.wav", Wav16(1, 8000, CountingSamples(300, 1)));
    Stg_t* disk = OpenStorage(dir.Path().c_str(), false);
    ASSERT_NE(disk, nullptr);
    {
        WaveWavFile_t wav;
        // The inner scope ends the source, and with it the open file, before the disk storage is
        // released.
        wav.OpenDescr(disk->OpenFile("disk.wav", 0));
        wav.Rewind();
        EXPECT_EQ(ReadAll(wav, 50), SampleBytes(CountingSamples(300, 1)));
    }
    disk->Release();
}

// --- Ogg Vorbis source ----------------------------------------------------------------------------

TEST(OggSource, StereoStreamGivesItsFormatSizeAndSamples)
{
    const Bytes ogg = OggTone(2, 22050, 1.5);
    WaveOggFile_t source;
    source.Open(ogg.data(), uint32_t(ogg.size()));
    const WaveFormat& f = source.GetFormat();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.extraSize, 18);
    // 1.5 s x 22050 = 33075 frames of 4 bytes. The size is that of the decoded samples, not of the
    // Ogg data.
    EXPECT_EQ(source.GetDataSize(), uint32_t(33075 * 4));

    source.Rewind();
    Bytes all = ReadAll(source, 10000);
    EXPECT_EQ(all.size(), source.GetDataSize());
    source.Rewind();
    // A different piece size, still whole 4-byte frames, must decode to the same bytes after a
    // rewind.
    Bytes again = ReadAll(source, 777 * 4);
    EXPECT_EQ(again, all);
}

TEST(OggSource, MonoReadsWholeFramesOnly)
{
    const Bytes ogg = OggTone(1, 22050, 0.5);
    WaveOggFile_t source;
    source.Open(ogg.data(), uint32_t(ogg.size()));
    EXPECT_EQ(source.GetFormat().channels, 1);
    EXPECT_EQ(source.GetFormat().blockAlign, 2);
    EXPECT_EQ(source.GetFormat().bitsPerSample, 16);
    source.Rewind();
    uint8_t buffer[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    uint32_t got = 0;
    // 7 bytes hold 3 whole 2-byte frames, so 6 bytes are written and the seventh keeps its 0xAB
    // filler.
    EXPECT_EQ(source.Read(buffer, 7, &got), 3u); // frames
    EXPECT_EQ(got, 6u);                          // bytes
    EXPECT_EQ(buffer[6], 0xAB);
}

TEST(OggSource, DurationCountsWholeSecondsOnly)
{
    const Bytes ogg = OggTone(1, 22050, 2.9);
    WaveOggFile_t source;
    source.Open(ogg.data(), uint32_t(ogg.size()));
    // 2.9 s is cut to 2 whole seconds, while a WAV of the same length reports 2900.
    EXPECT_EQ(source.GetDurationMs(), 2000u);
}

TEST(OggSource, RefusesWhatIsNoOggVorbisAndClosesTheFile)
{
    MemFiles files;
    files.Put("wave.ogg", Wav16(1, 8000, CountingSamples(100, 1)));
    Bytes cut = OggTone(1, 8000, 0.2);
    // 60 bytes cannot hold the three header packets a Vorbis stream needs before its audio, so
    // this file starts as Ogg but fails during opening.
    cut.resize(60);
    files.Put("cut.ogg", cut);
    for (const char* name : {"wave.ogg", "cut.ogg"}) {
        SCOPED_TRACE(name);
        WaveOggFile_t source;
        try {
            source.OpenDescr(files.Open(name));
            FAIL() << "opened";
        } catch (const errSnd_e& e) {
            EXPECT_EQ(e.GetCode(), 6u);
        }
        EXPECT_TRUE(files.IsClosed(name));
        uint8_t buffer[4];
        uint32_t got = 0;
        EXPECT_THROW(source.Read(buffer, 4, &got), errSnd_e);
    }
    WaveOggFile_t empty;
    EXPECT_THROW(empty.Open(nullptr, 0), errSnd_e);
}

TEST(OggSource, OverAStorageFileTheSourceClosesItAtTheEnd)
{
    MemFiles files;
    files.Put("tone.ogg", OggTone(2, 22050, 0.3));
    {
        WaveOggFile_t source;
        source.OpenDescr(files.Open("tone.ogg"));
        EXPECT_FALSE(files.IsClosed("tone.ogg"));
        source.Rewind();
        EXPECT_EQ(ReadAll(source).size(), source.GetDataSize());
    }
    EXPECT_TRUE(files.IsClosed("tone.ogg"));
}

TEST(OggSource, SeekCallbackFailsOutsideTheFileAndForUnknownOrigins)
{
    const Bytes ogg = OggTone(1, 8000, 0.3);
    const int64_t size = int64_t(ogg.size());
    WaveOggFile_t source;
    source.Open(ogg.data(), uint32_t(ogg.size()));
    void* self = &source;
    // Origins follow the C convention: 0 from the start, 1 from the current position, 2 from the
    // end. The successful seeks build on each other: 10, then 10 + 5 = 15, then size - 4.
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, 10, 0), 0);
    EXPECT_EQ(WaveOggFile_t::OggTellCallback(self), 10);
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, 5, 1), 0);
    EXPECT_EQ(WaveOggFile_t::OggTellCallback(self), 15);
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, -4, 2), 0);
    EXPECT_EQ(WaveOggFile_t::OggTellCallback(self), size - 4);
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, size + 1, 0), -1);
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, -1, 0), -1);
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, 1, 2), -1);
    // The low 32 bits of 2^33 are all zero, so an offset narrowed to 32 bits would pass as a seek
    // to the start.
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, int64_t(1) << 33, 0), -1);
    EXPECT_EQ(WaveOggFile_t::OggSeekCallback(self, 0, 3), -1);
    // A failed seek leaves the position where it was.
    EXPECT_EQ(WaveOggFile_t::OggTellCallback(self), size - 4);

    // The source still decodes from the start afterwards.
    source.Rewind();
    // The callbacks moved the file position the decoder itself reads from, so this read shows that
    // Rewind recovers from that.
    uint8_t buffer[64];
    uint32_t got = 0;
    source.Read(buffer, 64, &got);
    EXPECT_EQ(got, 64u);
}

TEST(OggSource, ReadsThatKeepFailingEndInAnErrorInsteadOfLoopingForEver)
{
    MemFiles files;
    files.Put("tone.ogg", OggTone(2, 22050, 3.0));
    WaveOggFile_t source;
    // The raw descriptor is kept so the test can break it later; the source still closes it.
    FileDescr_t* file = files.Open("tone.ogg");
    source.OpenDescr(file);
    source.Rewind();
    // From now on every read of the storage file fails.
    MemFileBuffer_t* body = file->mMem;
    file->mMem = nullptr;
    Bytes buffer(4096);
    uint32_t code = 0;
    try {
        // 3 s of stereo is 264,600 bytes, about 65 reads of 4096, so the limit is far beyond the
        // normal end. Early reads may still succeed from data already buffered. A quiet end leaves
        // code at 0 and fails the check below.
        for (int i = 0; i < 10000; ++i) {
            uint32_t got = 0;
            source.Read(buffer.data(), uint32_t(buffer.size()), &got);
            if (got == 0)
                break;
        }
    } catch (const errSnd_e& e) {
        code = e.GetCode();
    }
    // The body goes back before the source closes the descriptor and the storage is released, so
    // both find it as it was.
    file->mMem = body;
    EXPECT_EQ(code, 15u);
}

} // namespace
