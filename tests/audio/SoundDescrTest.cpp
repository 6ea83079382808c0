/*
 * Feeds small sound descriptions and waves to the parser, the description list and the wave cache,
 * and compares what comes out with exact values. Text goes through ParseText into a SoundDescr_t,
 * LoadAll or LoadAllFrom gathers valid descriptions under their names, and LoadWave turns a wave
 * name into a shared block of bytes. The storages in use are global to the library: a test sets
 * them before it loads, and what LoadWave returns depends on which one is set at that moment.
 * Several wave tests overwrite a file after loading it, so that the bytes they get back tell
 * whether the storage was read again. The last test runs the same list code over the real data
 * folder.
 */
#include "audio/SndError.h"
#include "audio/SoundDescr.h"
#include "audio/SoundLib.h"
#include "audio/WaveFile.h"
#include "tests/audio/AudioTestData.h"
#include "tests/audio/SoundLibTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace audiotest;
using namespace Sound;

namespace {

// The verdict travels with the description because a refused text still leaves a description whose
// fields the tests inspect.
struct Parsed {
    bool valid;
    std::unique_ptr<SoundDescr_t> descr;
};

Parsed ParseOf(const std::string& text)
{
    auto d = std::make_unique<SoundDescr_t>();
    // The length is passed explicitly, so an empty text is a call with zero bytes and gives an
    // ordinary verdict of false.
    bool valid = d->ParseText(text.data(), text.size());
    return {valid, std::move(d)};
}

// Reads four bytes with the lowest first, whatever the machine's own order: 22 56 00 00 (hex)
// gives 0x22 + 0x56 * 256 = 34 + 22016 = 22050.
uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before its shift, since a value of 0x80 or more moved up
    // 24 bits does not fit a signed int. The lower three bytes cannot reach that bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

// ---------------------------------------------------------------- line rules

TEST(SoundDescrParse, KeysIgnoreCaseAndTheLastLineWins)
{
    // WaveName and Volume each come twice in different case, so the second value must replace the
    // first: -100 gives way to -250. The tabs, trailing spaces and carriage return around "second"
    // must not end up in the name.
    Parsed p = ParseOf("wavename = first\n"
                       "VOLUME=-100\n"
                       "\tWaveName\t=\tsecond  \r\n"
                       "volume = -250\n"
                       "group=effect\n"
                       "MinTime=5\nMaxTime=7\n");
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.descr->GetWaveName(), "second");
    EXPECT_EQ(p.descr->GetVolume(), -250);
    EXPECT_EQ(p.descr->GetGroup(), kGroupEffect);
    EXPECT_EQ(p.descr->GetMinTime(), 5);
    EXPECT_EQ(p.descr->GetMaxTime(), 7);
}

TEST(SoundDescrParse, OnlyAValidLastGroupMakesTheDescriptionValid)
{
    // The verdict and the group are checked together: a description without a usable group is
    // refused, and its group then reads kGroupNone.
    struct Case {
        const char* text;
        bool valid;
        int32_t group;
    };
    // An unknown group name does not leave the earlier one standing: Music followed by Drums ends
    // as none and is refused, while Nonsense followed by interf recovers, because the later line
    // decides.
    const Case cases[] = {
        {"Group=Music\n", true, kGroupMusic},
        {"Group = Music\nGroup = Drums\n", false, kGroupNone},
        {"Group=Nonsense\nGroup=interf\n", true, kGroupInterf},
        {"WaveName=x\n", false, kGroupNone},
        {"Group=\n", false, kGroupNone},
        {"Group World\n", false, kGroupNone}, // no '=': skipped
        {"", false, kGroupNone},
    };
    for (const Case& c : cases) {
        Parsed p = ParseOf(c.text);
        EXPECT_EQ(p.valid, c.valid) << c.text;
        EXPECT_EQ(p.descr->GetGroup(), c.group) << c.text;
    }
}

TEST(SoundDescrParse, AFlagOfZeroNeverClearsAndOtherValuesSet)
{
    // Flags gather over the lines: "isloop=0" does not undo the earlier 1. Numbers are read from
    // their leading digits, so "2x" counts as 2 and sets its flag, "abc" counts as 0 and sets
    // nothing, and -3 sets because it is not zero.
    Parsed p = ParseOf("IsLoop=1\nisloop=0\nIsStreamed=0\nIs3D=-3\nDelAfterPlay=2x\nPlayIfPlay=abc\n"
                       "LoadOnStart=0\nMuteAfterMaxDistance=1\nPlayOnStart=1\nGroup=Dialog\n");
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.descr->GetFlags(),
              uint32_t(kFlagIsLoop | kFlagIs3D | kFlagDelAfterPlay | kFlagMuteAfterMaxDistance | kFlagPlayOnStart));
}

TEST(SoundDescrParse, ThreeDParametersHaveTheirDefaultsAndPartialVectorsKeepTheRest)
{
    Parsed fresh = ParseOf("Group=World\n");
    // A reference into the description, so `fresh` has to outlive the checks below.
    const platform::DS3DBufferParams& d = fresh.descr->Get3DParams();
    // DirectSound's 3D buffer structure counts its own bytes in its first field: three vectors of
    // 12 bytes and seven fields of 4 make 36 + 28 = 64.
    EXPECT_EQ(d.size, 64u);
    EXPECT_EQ(d.insideConeAngle, 0u);
    EXPECT_EQ(d.outsideConeAngle, 360u);
    EXPECT_FLOAT_EQ(d.coneOrientation.y, 1.0f);
    EXPECT_FLOAT_EQ(d.minDistance, 0.1f);
    EXPECT_FLOAT_EQ(d.maxDistance, 15.0f);
    EXPECT_EQ(d.mode, 0u);

    // Vectors are filled from the left and stop at the first part that is no number. Position
    // gives two numbers, so z keeps 0; in "3,x,9" the 9 is not reached and y keeps its default of
    // 1. A single number may carry a tail or an exponent: "2.5m" is 2.5 and "1e2" is 100.
    Parsed p = ParseOf("Position = 1.5, -2\n"
                       "ConeOrientation=3,x,9\n"
                       "InsideConeAngle=30\nOutsideConeAngle=90\nConeOutsideVolume=-500\n"
                       "MinDistance=2.5m\nMaxDistance=1e2\nMode=1\nGroup=World\n");
    const platform::DS3DBufferParams& q = p.descr->Get3DParams();
    EXPECT_FLOAT_EQ(q.position.x, 1.5f);
    EXPECT_FLOAT_EQ(q.position.y, -2.0f);
    EXPECT_FLOAT_EQ(q.position.z, 0.0f);
    EXPECT_FLOAT_EQ(q.coneOrientation.x, 3.0f); // stops at the missing second number
    EXPECT_FLOAT_EQ(q.coneOrientation.y, 1.0f);
    EXPECT_EQ(q.insideConeAngle, 30u);
    EXPECT_EQ(q.outsideConeAngle, 90u);
    EXPECT_EQ(q.coneOutsideVolume, -500);
    EXPECT_FLOAT_EQ(q.minDistance, 2.5f);
    EXPECT_FLOAT_EQ(q.maxDistance, 100.0f);
    EXPECT_EQ(q.mode, 1u);
}

TEST(SoundDescrParse, CommentsBlankLinesAndEmptyValues)
{
    // A semicolon starts a comment only as the very first character of a line. An empty value is
    // ignored rather than stored, so "kept" survives the bare "WaveName=", and ConnectToModel is
    // accepted without setting a flag.
    Parsed p = ParseOf("; WaveName=commented\n"
                       "   ;Volume=-900\n" // not a comment: its key is ";Volume"
                       "\n   \n"
                       "WaveName=kept\n"
                       "WaveName=\n"
                       "ConnectToModel=1\n"
                       "Group=Effect\n");
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.descr->GetWaveName(), "kept");
    EXPECT_EQ(p.descr->GetVolume(), 0);
    EXPECT_EQ(p.descr->GetFlags(), 0u);
}

TEST(SoundDescrParse, OutlandishNumbersStayInRangeAndFinite)
{
    Parsed p = ParseOf("Volume=99999999999999999999\nMinTime=-99999999999\n"
                       "MinDistance=inf\nMaxDistance=1e999\nPosition=nan,-1e999,0x10\nGroup=World\n");
    // Whole numbers too large for 32 bits stop at the nearest limit instead of wrapping round to
    // some other volume or time.
    EXPECT_EQ(p.descr->GetVolume(), INT32_MAX);
    EXPECT_EQ(p.descr->GetMinTime(), INT32_MIN);
    const platform::DS3DBufferParams& q = p.descr->Get3DParams();
    // A single value that is no number becomes 0 and replaces the default of 0.1, unlike a vector
    // part, which leaves the default in place.
    EXPECT_FLOAT_EQ(q.minDistance, 0.0f); // no number at all
    EXPECT_TRUE(std::isfinite(q.maxDistance));
    EXPECT_FLOAT_EQ(q.position.x, 0.0f); // "nan" is no number: the vector stops there
    EXPECT_TRUE(std::isfinite(q.position.y));
}

TEST(SoundGroups, NamesAndPercents)
{
    // Names match whole, after trimming and without regard to case: "Interf" is 4, but the longer
    // "Interface" is unknown and gives 6, the same answer as an empty name.
    EXPECT_EQ(ParseSoundGroup("Dialog"), 0);
    EXPECT_EQ(ParseSoundGroup("  effect "), 1);
    EXPECT_EQ(ParseSoundGroup("WORLD"), 2);
    EXPECT_EQ(ParseSoundGroup("music"), 3);
    EXPECT_EQ(ParseSoundGroup("Interf"), 4);
    EXPECT_EQ(ParseSoundGroup("Interface"), 6);
    EXPECT_EQ(ParseSoundGroup(""), 6);

    // The volume is 2000 * log10(percent / 100), in hundredths of a decibel, cut towards zero: 40
    // percent gives -795.88 and so -795, not -796. Zero and below have no logarithm and take the
    // floor of -10000; anything above 100 is held at 0.
    const std::pair<int32_t, int32_t> volumes[] = {{50, -602}, {85, -141}, {40, -795}, {25, -1204}, {0, -10000},
                                                   {-3, -10000}, {100, 0}, {150, 0}, {1, -4000}};
    for (auto [percent, volume] : volumes)
        EXPECT_EQ(PercentToVolume(percent), volume) << percent;
}

// ---------------------------------------------------------------- the list

class SoundDescrListTest : public SoundLibFixture {};

TEST_F(SoundDescrListTest, LoadAllKeepsValidFilesUnderTheirNamesAndFindsThemInAnyCase)
{
    SoundStore descrs;
    descrs.PutText("Background", "WaveName=music/menu\nGroup=Music\nIsLoop=1\n");
    descrs.PutText("click.txt", "WaveName=ui/click\nGroup=Interf\n");
    descrs.PutText("nogroup", "WaveName=ui/click\n");
    SetDescrStorage(descrs.Storage());

    SoundDescrList_t list;
    list.LoadAll();
    // Three files are stored but "nogroup" has no valid group, so it is left out of the map and
    // Find gives null for it below.
    EXPECT_EQ(list.GetMap().size(), 2u);
    SoundDescr_t* music = list.Find("BACKGROUND");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music, list.Find("background"));
    // The name is kept in lower case although the file is called "Background"; this is what lets a
    // lookup in any case reach the same object.
    EXPECT_EQ(music->GetName(), "background");
    EXPECT_TRUE(music->HasFlag(kFlagIsLoop));
    ASSERT_NE(list.Find("Click.TXT"), nullptr); // the extension is part of the name
    EXPECT_EQ(list.Find("click"), nullptr);
    EXPECT_EQ(list.Find("nogroup"), nullptr);
}

namespace {

// A storage whose listing is scripted, so that it can list one name twice
// (as a case-sensitive disk does for "Boom" and "boom") with different
// files behind each.
class ScriptedStg : public MemStg_t {
public:
    ScriptedStg() : MemStg_t(nullptr, "Mem") {}
    // Returned exactly as written, duplicates included, whatever mask or options the caller
    // passes.
    std::vector<std::string> listing;
    // For a listed name, the real files its successive openings reach, in order. Names are
    // compared with their case here.
    std::map<std::string, std::deque<std::string>> behind;

    void ListFiles(const std::string&, bool, bool, StgNameList& out) override
    {
        out.insert(out.end(), listing.begin(), listing.end());
    }
    FileDescr_t* OpenFile(const std::string& path, int write) override
    {
        auto it = behind.find(path);
        // Writes, names without a script and names whose queue has run out go to the plain memory
        // storage under the path as given.
        if (write || it == behind.end() || it->second.empty())
            return MemStg_t::OpenFile(path, write);
        // Copied before the pop, which destroys the string that front() refers to.
        std::string real = it->second.front();
        it->second.pop_front();
        return MemStg_t::OpenFile(real, write);
    }
};

} // namespace

TEST_F(SoundDescrListTest, TheFirstOfEqualNamesWinsAndOpenedFilesAreClosed)
{
    // Created with new and given up through Release at the end of the test, not through delete.
    auto* stg = new ScriptedStg;
    auto put = [&](const std::string& name, const std::string& text) {
        FileDescr_t* f = stg->MemStg_t::OpenFile(name, 1);
        uint32_t n = 0;
        stg->WriteFile(f, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), &n);
        stg->CloseFile(f);
    };
    put("boom1", "WaveName=first\nGroup=Effect\n");
    put("boom2", "WaveName=second\nGroup=Effect\n");
    put("bad", "WaveName=x\n");
    // The refused file comes first, to show that it does not stop the load. The first "boom" then
    // opens boom1 and the second opens boom2, so the wave name tells which of the two was kept.
    stg->listing = {"bad", "boom", "boom"};
    stg->behind["boom"] = {"boom1", "boom2"};

    SoundDescrList_t list;
    list.LoadAllFrom(stg);
    ASSERT_NE(list.Find("Boom"), nullptr);
    EXPECT_EQ(list.Find("boom")->GetWaveName(), "first");
    // Of three listed entries one remains: "bad" has no group, and the second "boom" meets a name
    // already taken.
    EXPECT_EQ(list.GetMap().size(), 1u);
    // Every file was closed again: each opens once more.
    for (const char* name : {"boom1", "boom2", "bad"}) {
        FileDescr_t* f = stg->MemStg_t::OpenFile(name, 0);
        stg->CloseFile(f);
    }
    stg->Release();
}

TEST_F(SoundDescrListTest, NoDescriptionStorageGivesAnEmptyList)
{
    // No description storage is set in this test, so LoadAll has nothing to list and must return
    // quietly.
    SoundDescrList_t list;
    list.LoadAll();
    EXPECT_TRUE(list.GetMap().empty());
}

// ---------------------------------------------------------------- the wave cache

class SoundDescrWaveTest : public SoundLibFixture {
protected:
    void SetUp() override
    {
        SoundLibFixture::SetUp();
        // The WAV is stereo and the Ogg tone mono, so the channel count of a loaded block also
        // shows which of the two song files was taken.
        mWav = Wav16(2, 22050, CountingSamples(500, 2));
        mOgg = OggTone(1, 22050, 0.5);
        mWaves.Put("fx/beep.wav", mWav);
        mWaves.Put("music/song.ogg", mOgg);
        mWaves.Put("music/song.wav", mWav); // the Ogg file is preferred
        SetWaveStorage(mWaves.Storage());
    }

    // The text needs a valid Group line, or the expectation in here fails before the test reaches
    // its own subject.
    std::unique_ptr<SoundDescr_t> Descr(const std::string& text)
    {
        auto d = std::make_unique<SoundDescr_t>();
        EXPECT_TRUE(d->ParseText(text.data(), text.size()));
        return d;
    }

    SoundStore mWaves;
    Bytes mWav;
    Bytes mOgg;
};

TEST_F(SoundDescrWaveTest, AWavWaveIsCachedAsItsFile)
{
    auto d = Descr("WaveName=fx/beep\nGroup=Effect\n");
    d->LoadWave();
    ASSERT_NE(d->GetCachedWave(), nullptr);
    // The cache holds the whole file byte for byte, header included, not just its samples.
    EXPECT_EQ(*d->GetCachedWave(), mWav);
    EXPECT_EQ(d->GetWaveKind(), kWaveWav);
    EXPECT_FALSE(d->IsDecoded());
}

TEST_F(SoundDescrWaveTest, ANonStreamedOggWaveIsDecodedWholeIntoAWaveBlock)
{
    auto d = Descr("WaveName=music/song\nGroup=Music\n");
    d->LoadWave();
    ASSERT_TRUE(d->IsDecoded());
    EXPECT_EQ(d->GetWaveKind(), kWaveOgg);

    // A second decoder over the same Ogg bytes supplies the expected length and samples, so no
    // decoded data has to be written into the test.
    WaveOggFile_t reference;
    reference.Open(mOgg.data(), uint32_t(mOgg.size()));
    uint32_t n = reference.GetDataSize();
    ASSERT_GT(n, 0u);
    const WaveBytes& block = *d->GetCachedWave();
    // The block is an 18-byte format header, a 4-byte data length at offset 18 and then the
    // samples, which start at 22. Stopping here on a wrong size also keeps the indexing below in
    // bounds.
    ASSERT_EQ(block.size(), 22u + n);
    EXPECT_EQ(Le16(&block[0]), 1);      // PCM
    EXPECT_EQ(Le16(&block[2]), 1);      // mono
    EXPECT_EQ(Le32(&block[4]), 22050u); // rate
    // One channel of 16 bits makes 2 bytes per frame.
    EXPECT_EQ(Le16(&block[12]), 2);     // block align
    EXPECT_EQ(Le16(&block[14]), 16);
    EXPECT_EQ(Le16(&block[16]), 18);
    EXPECT_EQ(Le32(&block[18]), n);

    // The block plays back as the stream decodes.
    WaveWavFile_t fromBlock;
    fromBlock.InitFormat(block.data(), uint32_t(block.size()));
    fromBlock.Rewind();
    Bytes a(n), b(n);
    uint32_t got = 0;
    fromBlock.Read(a.data(), n, &got);
    EXPECT_EQ(got, n);
    reference.Rewind();
    uint32_t total = 0;
    // One Read may return fewer bytes than asked for, so the stream is drained piece by piece. A
    // read of nothing ends the loop; otherwise a short stream would spin here for ever.
    while (total < n) {
        uint32_t part = 0;
        reference.Read(b.data() + total, n - total, &part);
        if (part == 0)
            break;
        total += part;
    }
    EXPECT_EQ(a, b);
}

TEST_F(SoundDescrWaveTest, AStreamedDescriptionWithLoadOnStartCachesTheFileImage)
{
    SoundStore descrs;
    descrs.PutText("music", "WaveName=music/song\nGroup=Music\nIsStreamed=1\nLoadOnStart=1\n");
    SetDescrStorage(descrs.Storage());
    SoundDescrList_t list;
    // No LoadWave call follows: LoadOnStart makes LoadAll itself fetch the wave. As the
    // description is streamed, the cache keeps the compressed file and leaves decoding for later.
    list.LoadAll();
    SoundDescr_t* d = list.Find("music");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetCachedWave(), nullptr);
    EXPECT_EQ(*d->GetCachedWave(), mOgg);
    EXPECT_FALSE(d->IsDecoded());
}

TEST_F(SoundDescrWaveTest, WavesThatCannotBeFoundOrRead)
{
    // No such wave in either form.
    auto missing = Descr("WaveName=fx/none\nGroup=Effect\n");
    // A wave that is not there is no error: the call returns and the cache stays empty.
    missing->LoadWave();
    EXPECT_EQ(missing->GetCachedWave(), nullptr);

    // Dialog waves come from the dialog wave storage, which is not set.
    auto dialog = Descr("WaveName=fx/beep\nGroup=Dialog\n");
    dialog->LoadWave();
    EXPECT_EQ(dialog->GetCachedWave(), nullptr);
    // The same description succeeds once a storage is set, so an earlier miss must not be
    // remembered.
    SetDialogWaveStorage(mWaves.Storage());
    dialog->LoadWave();
    EXPECT_NE(dialog->GetCachedWave(), nullptr);

    // An Ogg file that does not decode: errSnd_e 6, and nothing useless kept.
    mWaves.Put("fx/broken.ogg", Bytes(300, 0x55));
    auto broken = Descr("WaveName=fx/broken\nGroup=Effect\n");
    try {
        broken->LoadWave();
        ADD_FAILURE() << "no error";
    } catch (const errSnd_e& e) {
        EXPECT_EQ(e.GetCode(), 6u);
    }
    EXPECT_EQ(broken->GetCachedWave(), nullptr);
}

TEST_F(SoundDescrWaveTest, ANewWaveNameDropsTheCacheButNotWhatOthersStillHold)
{
    auto d = Descr("WaveName=music/song\nGroup=Music\n");
    d->LoadWave();
    SharedWave held = d->GetCachedWave(); // as a playing sound holds it
    ASSERT_NE(held, nullptr);
    // A copy of the bytes, not another share of the block, so that a change to the held block
    // would show in the later comparison.
    const WaveBytes before = *held;

    d->SetWaveName("MUSIC/SONG"); // the same name in another case: nothing happens
    EXPECT_EQ(d->GetCachedWave(), held);

    // The description gives up its share of the old block, and `held` alone now keeps it alive.
    // The decoded mark goes with it, since it described that block.
    d->SetWaveName("fx/beep");
    EXPECT_EQ(d->GetCachedWave(), nullptr);
    EXPECT_FALSE(d->IsDecoded());
    EXPECT_EQ(*held, before); // still whole for whoever plays it

    d->LoadWave(); // Ogg to WAV: the WAV file image, played as WAV
    EXPECT_EQ(*d->GetCachedWave(), mWav);
    EXPECT_EQ(d->GetWaveKind(), kWaveWav);
    EXPECT_FALSE(d->IsDecoded());

    // A null name clears the wave name, and LoadWave without a name then loads nothing and raises
    // no error.
    d->SetWaveName(nullptr);
    EXPECT_FALSE(d->HasWaveName());
    d->LoadWave();
    EXPECT_EQ(d->GetCachedWave(), nullptr);
}

// A wave is read once: loaded again, by the same description or another,
// it is the kept wave (the storage's changed file is not read), until the
// storage changes.
TEST_F(SoundDescrWaveTest, AWaveLoadedOnceIsKeptUntilTheStorageChanges)
{
    auto first = Descr("WaveName=fx/beep\nGroup=Effect\n");
    first->LoadWave();
    const Bytes changed = Wav16(1, 22050, CountingSamples(20, 1));
    // Replaces the file behind the library's back; getting mWav after this proves that the kept
    // wave was used.
    mWaves.Put("fx/beep.wav", changed);

    auto other = Descr("WaveName=FX/BEEP\nGroup=Interf\n");
    other->LoadWave();
    ASSERT_NE(other->GetCachedWave(), nullptr);
    // Pointers are compared, not contents: both descriptions share one block, although their
    // groups and the case of their wave names differ.
    EXPECT_EQ(other->GetCachedWave(), first->GetCachedWave());
    // Only this description's share goes. The library still keeps the wave, so the next LoadWave
    // gives the old bytes again.
    first->FreeCachedWave();
    first->LoadWave();
    EXPECT_EQ(*first->GetCachedWave(), mWav);
    EXPECT_EQ(first->GetWaveKind(), kWaveWav);

    SoundStore moved;
    moved.Put("fx/beep.wav", changed);
    // Setting another storage ends the keeping, so the same name is now read from the new
    // storage's file.
    SetWaveStorage(moved.Storage());
    first->FreeCachedWave();
    first->LoadWave();
    EXPECT_EQ(*first->GetCachedWave(), changed);
    // `moved` is local and about to be destroyed, so the fixture's store is made current again
    // first.
    SetWaveStorage(mWaves.Storage());
}

// The waves played by name through one description are read when asked,
// before any plays: the storage's own files, not those of its folders.
TEST_F(SoundDescrWaveTest, KeepWavesReadsEveryWaveOfTheStorageBeforeItPlays)
{
    SoundStore descrs;
    descrs.PutText("base", "WaveName=click\nGroup=Interf\n");
    mWaves.Put("click.wav", mWav);
    mWaves.Put("Chime.WAV", mWav);
    SetDescrStorage(descrs.Storage());
    SoundDescrList_t list;
    list.LoadAll();
    // Reads the waves through "base", which has to lend its wave name while that happens; the
    // checks below see the name restored and no wave left in its cache.
    list.KeepWaves("base", mWaves.Storage());
    SoundDescr_t* base = list.Find("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetWaveName(), "click"); // its own name given back
    EXPECT_EQ(base->GetCachedWave(), nullptr);

    const Bytes changed = Wav16(1, 22050, CountingSamples(20, 1));
    // Both files change after the keeping and before the first play, so the old bytes can only
    // come from the kept waves. "chime" also has to find "Chime.WAV", whose name and extension
    // differ in case.
    mWaves.Put("click.wav", changed);
    mWaves.Put("Chime.WAV", changed);
    for (const char* name : {"click", "chime"}) {
        base->SetWaveName(name);
        base->LoadWave();
        ASSERT_NE(base->GetCachedWave(), nullptr) << name;
        EXPECT_EQ(*base->GetCachedWave(), mWav) << name;
    }
    base->SetWaveName("fx/beep"); // below the storage's own folder: not kept
    base->LoadWave();
    EXPECT_EQ(*base->GetCachedWave(), mWav);
    // Playing fx/beep above read and kept it, so this change comes too late for the second
    // description.
    mWaves.Put("fx/beep.wav", changed);
    auto later = Descr("WaveName=fx/beep\nGroup=Effect\n");
    later->LoadWave();
    EXPECT_EQ(*later->GetCachedWave(), mWav); // kept since it was played
}

TEST_F(SoundDescrWaveTest, TheGroupVolumeFollowsTheStoredPercentOfItsGroup)
{
    SetGroupVolume(kGroupEffect, 50);
    SetGroupVolume(kGroupMusic, 85);
    SetGroupVolume(kGroupDialog, 25);
    // World and Interf have no percent of their own here and follow Effect: 50 percent gives -602
    // for all three. Music at 85 and Dialog at 25 use theirs, giving -141 and -1204.
    const std::pair<const char*, int32_t> cases[] = {
        {"Group=Effect\n", -602}, {"Group=World\n", -602},  {"Group=Interf\n", -602},
        {"Group=Music\n", -141},  {"Group=Dialog\n", -1204},
    };
    for (auto [text, volume] : cases) {
        auto d = Descr(text);
        d->UpdateGroupVolume();
        EXPECT_EQ(d->GetGroupVolume(), volume) << text;
    }
}

// ---------------------------------------------------------------- shipped descriptions

TEST(ShippedSoundDescriptions, EveryFileInTheFolderIsAValidDescription)
{
    std::string folder = KORVO_DATA_DIR;
    folder += "/sounddescr";
    Stg_t* storage = OpenStorage(folder.c_str(), false);
    ASSERT_NE(storage, nullptr);
    StgNameList names;
    storage->ListFiles("*.*", true, false, names);
    SoundDescrList_t list;
    list.LoadAllFrom(storage);
    // Equal counts mean that no file was refused and that no two names differ only in case, as
    // either would leave the map smaller than the listing.
    EXPECT_EQ(list.GetMap().size(), names.size());

    SoundDescr_t* base = list.Find("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetGroup(), kGroupInterf);
    SoundDescr_t* music = list.Find("Background");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetGroup(), kGroupMusic);
    // The menus' tune loops while its screens show; a chained track of the
    // board still ends, for the library plays it once.
    EXPECT_TRUE(music->HasFlag(kFlagIsLoop));
    storage->Release();
}
