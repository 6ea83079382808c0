/*
 * Checks an assembled folder of game data and gathers what is wrong with it, reading the files
 * through the game's own readers where it can, so that a finding reflects what those readers
 * accept. Run is the way in: it hands the program folder and one shared Report to check after
 * check, and these append findings instead of stopping the run. Names from the data go through
 * Resolve to a file on disk, and then to a decoder or parser whose answer is a problem text, empty
 * when there is none. The manifest is read by a resource manager that also remembers line numbers.
 * The two text checks share the one TextTable instance, so each frees it before loading and again
 * before leaving. Print sorts the findings by file and line at the end.
 */
#include "tools/datalint/Datalint.h"
#include "tools/datalint/LayoutLint.h"
#include "tools/datalint/UiLint.h"
#include "tools/datalint/StoryLint.h"
#include "tools/datalint/LayoutSolver.h"
#include "tools/datalint/LintFiles.h"
#include "tools/datalint/LoopJoin.h"
#include "tools/datalint/MapLint.h"
#include "tools/datalint/GreatTreeLint.h"
#include "tools/datalint/MenuLint.h"
#include "tools/datalint/MemoryLint.h"
#include "tools/datalint/ParticleLint.h"
#include "tools/datalint/PopupLint.h"
#include "tools/datalint/PuzzleLint.h"
#include "tools/datalint/ISpyLint.h"
#include "tools/datalint/JewelGameLint.h"
#include "tools/datalint/CampaignLint.h"
#include "tools/datalint/SoundLint.h"

#include "audio/SoundDescr.h"
#include "audio/SoundLoader.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "core/XMLParser.h"
#include "framework/resources/ResourceManager.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"
#include "graphics/AppServices.h"
#include "graphics/ImageLib.h"
#include "graphics/fonts/FontData.h"
#include "platform/files/Files.h"
#include "platform/codecs/OggVorbis.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace datalint {

using namespace files;

namespace {

// Paths are relative to the program folder. They serve both to open the files and as the file
// names shown in findings.
constexpr const char* kManifest = "properties/resources.xml";
constexpr const char* kDescrFolder = "sounddescr";
constexpr const char* kWaveFolder = "sounds";
constexpr const char* kTextTable = "termins.txt";
// Files bigger than this are not data the game reads whole; nothing is
// read past it, so a stray huge file cannot stall the check.
constexpr std::uintmax_t kMaxTextFileBytes = 64u << 20;
} // namespace

namespace files {

// Folds the ASCII letters A to Z and leaves other bytes alone, so the result does not depend on
// the locale and bytes of multi-byte characters pass unchanged. The name, key and group
// comparisons that ignore case call this on both sides.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Strips spaces and tabs, but no CR or LF; callers pass text from Lines, where the line end is
// already gone. Text made of blanks alone gives an empty string.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Puts exactly one separator after a folder that lacks it: "data" and "a.txt" give "data/a.txt",
// and so does "data/". An empty folder returns the relative name as it is, since adding a slash
// would turn it into an absolute path.
std::string Join(const std::string& dir, const std::string& rel)
{
    if (dir.empty())
        return rel;
    std::string path = dir;
    if (path.back() != '/')
        path += '/';
    path += rel;
    return path;
}

// The file a name resolves to the way the game opens it (either separator,
// any letter case), or empty when no regular file is there.
std::string Resolve(const std::string& programDir, const std::string& rel)
{
    const std::string path = platform::DiskPath(Join(programDir, rel));
    // The error_code overload keeps a missing file or an unreadable folder from throwing; both
    // simply count as not found.
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::string();
    return path;
}

// Reads in binary mode so that CR LF pairs arrive untouched, which the line end check depends on.
// The size is asked for first, so a file over the limit fails before any of it is read; one of
// exactly 64 MiB is still accepted.
bool ReadWhole(const std::string& path, std::string& out)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || size > kMaxTextFileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Looks at no more than the first 4096 bytes. A file that cannot be opened yields zero bytes and
// so returns false, which leaves it to the caller's ReadWhole to report the failure.
bool HasNulInHead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    // Only the gcount() bytes really read are searched; the rest of the array is uninitialised
    // when the file is shorter than the buffer.
    return std::find(head, head + in.gcount(), '\0') != head + in.gcount();
}

// The lines of a text as a reader of it counts them: split at LF, with the
// CR of a CR LF taken off.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The loop ends once start reaches the end of the text, so a final LF adds no empty line:
    // "a\r\nb\r\n" gives "a" and "b". Blank lines in between are kept, and index i therefore
    // stands for line i + 1, which the checks rely on when they report.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The 1-based line of the last "key=..." line whose key matches (ignoring
// case), or 0.
int LineOfKey(const std::vector<std::string>& lines, const std::string& key)
{
    int found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto eq = lines[i].find('=');
        if (eq != std::string::npos && Lower(Trim(lines[i].substr(0, eq))) == Lower(key))
            found = static_cast<int>(i + 1);
    }
    return found;
}

// Returns the extension in lower case with its dot, or an empty string. Callers use the empty
// result as "no extension given" and then try extensions of their own.
std::string Extension(const std::string& rel)
{
    const auto slash = rel.find_last_of("/\\");
    const auto dot = rel.find_last_of('.');
    // A dot ahead of the last separator belongs to a folder name: "v1.2/readme" has no extension,
    // while "v1.2/readme.TXT" gives ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return Lower(rel.substr(dot));
}

// Knows '/' alone as separator, which fits the names FilesUnder produces. A file directly in the
// program folder has no first folder and gives an empty string, so it matches no folder rule.
std::string FirstFolder(const std::string& rel)
{
    const auto slash = rel.find('/');
    return slash == std::string::npos ? std::string() : Lower(rel.substr(0, slash));
}

// Text files are those of the text extensions and the files without one
// (sound descriptions, font descriptors).
bool IsTextFile(const std::string& rel)
{
    static const std::set<std::string> kText = {"", ".txt", ".xml", ".ini", ".set", ".anim", ".spr"};
    return kText.count(Extension(rel)) != 0;
}

// Ini-style files: "key=value" lines the ini reader or the description reader
// take apart. Font descriptors are commands, the manifest XML.
bool IsKeyValueFile(const std::string& rel)
{
    // The folder decides before the extension does: sound descriptions count whatever their
    // extension, and a ".txt" below "fonts" does not. Elsewhere a file without an extension is
    // text but not key=value.
    if (FirstFolder(rel) == kDescrFolder)
        return true;
    if (FirstFolder(rel) == "fonts")
        return false;
    const std::string ext = Extension(rel);
    return ext == ".txt" || ext == ".ini" || ext == ".set" || ext == ".anim" || ext == ".spr";
}

} // namespace files

namespace {
// --- Decoding -------------------------------------------------------------------------------------------

// Takes the bytes a sound reader hands over, with their format.
class KeepTarget : public Korvo::SoundTarget {
public:
    void SetSampleSize(uint32_t) override {}
    // Gives the reader a zeroed buffer of the announced size to write into. The buffer stays owned
    // by this object, and the pointer holds until mBytes is assigned again.
    uint8_t* Begin(const Korvo::PcmFormat& format, uint32_t bytes) override
    {
        mFormat = format;
        mBytes.assign(bytes, 0);
        return mBytes.data();
    }
    bool End() override { return true; }

    // The bytes as 16-bit samples (8-bit ones are unsigned, centred on 128).
    void Samples(std::vector<int16_t>& out) const
    {
        // Clearing first means that a depth other than 8 or 16 bits leaves the result empty
        // instead of holding earlier samples.
        out.clear();
        if (mFormat.bitsPerSample == 8) {
            // Moves the unsigned range onto the signed 16-bit one: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            for (uint8_t b : mBytes)
                out.push_back(static_cast<int16_t>((b - 128) * 256));
        } else if (mFormat.bitsPerSample == 16) {
            // The low byte comes first, as WAVE files store it, so the bytes 0x34 0x12 give
            // 0x1234. The bound i + 1 drops an odd last byte instead of reading past the end.
            for (std::size_t i = 0; i + 1 < mBytes.size(); i += 2)
                out.push_back(static_cast<int16_t>(mBytes[i] | mBytes[i + 1] << 8));
        }
    }

    Korvo::PcmFormat mFormat;
    std::vector<uint8_t> mBytes;
};

// A read position over bytes held elsewhere. It does not own the string, which has to outlive
// every stream opened on it. MemRead and MemSeek keep pos between 0 and the size.
struct MemorySource {
    const std::string* bytes = nullptr;
    std::size_t pos = 0;
};

// Follows the contract of fread: it returns the number of whole items copied, not bytes. With 10
// bytes left, an item size of 4 and a count of 5, it copies 8 bytes, moves pos by 8 and returns 2.
std::size_t MemRead(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto* src = static_cast<MemorySource*>(source);
    // Guards the division by size below.
    if (size == 0)
        return 0;
    const std::size_t left = src->bytes->size() - src->pos;
    const std::size_t whole = std::min(count, left / size);
    std::memcpy(buffer, src->bytes->data() + src->pos, whole * size);
    src->pos += whole * size;
    return whole;
}

// Follows fseek: origin 0 counts from the start, 1 from the current position, and other values
// from the end.
int MemSeek(void* source, int64_t offset, int origin)
{
    auto* src = static_cast<MemorySource*>(source);
    const int64_t size = static_cast<int64_t>(src->bytes->size());
    int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(src->pos) : size;
    const int64_t target = base + offset;
    // Seeking exactly to the end is allowed, as a decoder does to learn the length. A target
    // outside the data returns -1 and leaves pos where it was, which keeps the subtraction in
    // MemRead from wrapping round.
    if (target < 0 || target > size)
        return -1;
    src->pos = static_cast<std::size_t>(target);
    return 0;
}

// Nothing to release: the bytes belong to DecodeOgg, which frees them when it returns.
int MemClose(void*) { return 0; }

long MemTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }

// Decodes a whole Ogg Vorbis file; empty when it decodes, else what failed.
// The samples (16-bit, channels interleaved) go to `samples` when given.
std::string DecodeOgg(const std::string& path, int& channels, std::vector<int16_t>* samples)
{
    // Declared ahead of the stream on purpose: locals are destroyed in reverse order, so the
    // stream goes first, while the bytes and the source it reads from still exist.
    std::string bytes;
    if (!ReadWhole(path, bytes))
        return "cannot be read";
    MemorySource source{&bytes, 0};
    platform::OggCallbacks callbacks;
    callbacks.read = MemRead;
    callbacks.seek = MemSeek;
    callbacks.close = MemClose;
    callbacks.tell = MemTell;
    platform::OggVorbisStream stream;
    if (stream.Open(&source, callbacks) != 0)
        return "is not an Ogg Vorbis stream";
    platform::OggStreamInfo info;
    // More than two channels is refused here, so on success `channels` is 1 or 2. On the failures
    // up to this point it keeps the caller's value.
    if (!stream.Info(&info) || info.channels < 1 || info.channels > 2)
        return "has no mono or stereo stream";
    channels = info.channels;
    std::vector<char> buffer(16384);
    int64_t total = 0;
    // Decodes to the very end even when no samples are wanted, since damage in the middle of a
    // file shows only when that part is decoded.
    for (;;) {
        int section = 0;
        const long got = stream.Read(buffer.data(), static_cast<int>(buffer.size()), &section);
        // A negative count is an error and zero is the end of the stream. On damage, the samples
        // decoded so far stay in the caller's vector, so the vector means something only when the
        // returned text is empty.
        if (got < 0)
            return "has a damaged stream";
        if (got == 0)
            break;
        total += got;
        // Joins two bytes, low one first, into a sample. The casts to uint8_t matter: a plain char
        // may be signed, and a negative low byte would set all the upper bits of the result.
        // Samples are appended, so the caller clears the vector beforehand.
        if (samples != nullptr)
            for (long i = 0; i + 1 < got; i += 2)
                samples->push_back(static_cast<int16_t>(static_cast<uint8_t>(buffer[i]) |
                                                        static_cast<uint8_t>(buffer[i + 1]) << 8));
    }
    // A stream with valid headers but no audio opens and ends without an error, so it needs a test
    // of its own.
    if (total == 0)
        return "holds no samples";
    return std::string();
}

} // namespace

namespace files {
// The order of the extensions is the order of preference: the first file that exists wins and
// later ones are not looked at. The result carries the relative name with its extension, from
// which the decode functions pick a decoder, and the disk path; both are empty when nothing is
// found.
SoundFile FindSound(const std::string& programDir, const std::string& name,
                    std::initializer_list<const char*> extensions)
{
    for (const char* ext : extensions) {
        const std::string rel = name + ext;
        const std::string path = Resolve(programDir, rel);
        if (!path.empty())
            return {rel, path};
    }
    return {};
}

// Returns an empty string when the file decodes, else a phrase that completes a sentence such as
// "sound 'x' file 'y' ...". The choice goes by extension alone, so an ".ogg" file holding WAVE
// data is reported as not being an Ogg Vorbis stream. The decoded audio is thrown away.
std::string DecodeSound(const SoundFile& file)
{
    const std::string ext = Extension(file.rel);
    KeepTarget target;
    int channels = 0;
    if (ext == ".wav")
        return Korvo::ReadWavSound(file.path, target) ? std::string() : "is not a PCM WAVE file";
    if (ext == ".au")
        return Korvo::ReadAuSound(file.path, target) ? std::string() : "is not an AU file";
    if (ext == ".ogg")
        return DecodeOgg(file.path, channels, nullptr);
    return "has no decoder here";
}

// Like DecodeSound, but keeps the audio as interleaved 16-bit samples, and takes ".ogg" and ".wav"
// only. `channels` and `samples` are to be used only when the returned text is empty.
std::string DecodeSamples(const SoundFile& file, int& channels, std::vector<int16_t>& samples)
{
    samples.clear();
    const std::string ext = Extension(file.rel);
    if (ext == ".ogg")
        return DecodeOgg(file.path, channels, &samples);
    if (ext != ".wav")
        return "has no decoder here";
    KeepTarget target;
    if (!Korvo::ReadWavSound(file.path, target))
        return "is not a PCM WAVE file";
    channels = target.mFormat.channels;
    target.Samples(samples);
    return std::string();
}

// Works in two steps, so that a missing picture and a broken one get different messages: first it
// looks for a file the name could mean, then it has the game's image library load it. Returns an
// empty string when both succeed.
std::string ImageProblem(const std::string& programDir, const std::string& rel)
{
    static const char* const kExtensions[] = {".tga", ".jpg", ".png", ".gif", ".j2k", ".jp2"};
    bool found = !Resolve(programDir, rel).empty();
    // Extensions are tried only for a name that has none; "a.png" is not looked for as
    // "a.png.tga".
    if (!found && Extension(rel).empty()) {
        for (const char* ext : kExtensions)
            found = found || !Resolve(programDir, rel + ext).empty();
    }
    // A picture may also come from its alpha companion alone.
    const auto slash = rel.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : rel.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
    // For "images/leaf" the companions are "images/_leaf" and "images/leaf_", each tried as it
    // stands and then with the picture extensions. The underscore goes before the file name, not
    // before the folder, which is why the path is split above.
    for (const std::string& companion : {dir + "_" + base, rel + "_"}) {
        if (found)
            break;
        found = !Resolve(programDir, companion).empty();
        if (!found && Extension(companion).empty())
            for (const char* ext : kExtensions)
                found = found || !Resolve(programDir, companion + ext).empty();
    }
    if (!found)
        return "not found";
    // Takes the name from the data and not the file found above, so the library does its own
    // lookup of extensions and companions.
    std::unique_ptr<Korvo::ImageLib::Image> image = Korvo::ImageLib::GetImage(Join(programDir, rel), true);
    if (image == nullptr || image->GetBits() == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return "does not decode";
    return std::string();
}

} // namespace files

namespace {
// --- Manifest -------------------------------------------------------------------------------------------

// The game's resource manager, noting on which line each record and group
// was read.
class LintManager : public Korvo::ResourceManager {
public:
    LintManager() : ResourceManager(nullptr) {}

    // Lets the base class read the record first and notes the line only on success. The line has
    // to be taken now, since the parser's position moves on with the next element.
    bool ParseCommonResource(Korvo::XMLElement* element, BaseRes* res, ResMap& resMap) override
    {
        const bool ok = ResourceManager::ParseCommonResource(element, res, resMap);
        if (ok && mXMLParser != nullptr)
            mRecordLines[res] = mXMLParser->GetCurrentLineNum();
        return ok;
    }

    bool ParseResources() override
    {
        // emplace keeps the first entry, so a group that is read more than once keeps the line of
        // its first appearance. The name is stored in lower case because GroupLine looks it up
        // that way.
        if (mXMLParser != nullptr)
            mGroupLines.emplace(Lower(mCurResGroup), mXMLParser->GetCurrentLineNum());
        return ResourceManager::ParseResources();
    }

    int RecordLine(const BaseRes* res) const
    {
        auto it = mRecordLines.find(res);
        return it == mRecordLines.end() ? 0 : it->second;
    }

    // Returns 0 for a group that was not read. CheckManifest uses that both as the line of a
    // finding and as the test for a missing group.
    int GroupLine(const std::string& group) const
    {
        auto it = mGroupLines.find(Lower(group));
        return it == mGroupLines.end() ? 0 : it->second;
    }

private:
    // Keyed by the address of the record, so entries are good only while the manager still holds
    // its records; CheckManifest keeps the manager alive through all its lookups.
    std::map<const BaseRes*, int> mRecordLines;
    std::map<std::string, int> mGroupLines;
};

const char* KindName(int type)
{
    switch (type) {
    case Korvo::ResourceManager::ResType_Image:
        return "an image";
    case Korvo::ResourceManager::ResType_Sound:
        return "a sound";
    default:
        return "a font";
    }
}

// The kind a resource name's prefix asks for, or -1.
int KindOfName(const std::string& name)
{
    // rfind with position 0 can match only at the start, which makes it a prefix test that does
    // not search the whole name.
    if (name.rfind("IMAGE_", 0) == 0)
        return Korvo::ResourceManager::ResType_Image;
    if (name.rfind("SOUND_", 0) == 0)
        return Korvo::ResourceManager::ResType_Sound;
    if (name.rfind("FONT_", 0) == 0)
        return Korvo::ResourceManager::ResType_Font;
    // Names without a known prefix set no expectation, and CheckManifest then leaves out the kind
    // comparison.
    return -1;
}

// Splits the manager's "<text> on Line <n> in File '<name>'" into text and line.
void SplitManagerError(const std::string& error, std::string& text, int& line)
{
    text = error;
    line = 0;
    const auto at = error.rfind(" on Line ");
    if (at != std::string::npos) {
        line = numbers::LeadingInt(std::string_view(error).substr(at + 9));
        text = error.substr(0, at);
        return;
    }
    // Without a line number the file part is still cut off, as the report names the file itself,
    // and the line stays 0.
    const auto in = error.rfind(" in File '");
    if (in != std::string::npos)
        text = error.substr(0, in);
}

void CheckFont(const std::string& programDir, const LintManager& manager,
               const Korvo::ResourceManager::FontRes& font, int line, Report& report)
{
    // The order of these cases matters: a system font has no file, "!ref:" names another font of
    // the manifest, and other paths starting with '!' are not files either. Only after those may
    // mPath be looked up on disk.
    if (font.mSysFont)
        return;
    if (font.mPath.rfind("!ref:", 0) == 0) {
        // Skips the five characters of "!ref:", so "!ref:FONT_A" looks for "FONT_A" among the
        // fonts read from the manifest.
        const std::string ref = font.mPath.substr(5);
        if (manager.mFontMap.find(ref) == manager.mFontMap.end())
            report.Error(kManifest, line, "font '" + font.mId + "' refers to the unknown font '" + ref + "'");
        return;
    }
    if (font.mPath.rfind('!', 0) == 0)
        return;
    // With an image given, the font is a picture plus a widths file, and mPath names the widths.
    // Both are checked, so one font can give two findings. Without an image, mPath is a
    // descriptor, which is loaded further down.
    if (!font.mImagePath.empty()) {
        const std::string problem = ImageProblem(programDir, font.mImagePath);
        if (!problem.empty())
            report.Error(kManifest, line, "font '" + font.mId + "' image '" + font.mImagePath + "' " + problem);
        if (Resolve(programDir, font.mPath).empty())
            report.Error(kManifest, line, "font '" + font.mId + "' widths file '" + font.mPath + "' not found");
        return;
    }
    if (Resolve(programDir, font.mPath).empty()) {
        report.Error(kManifest, line, "font '" + font.mId + "' file '" + font.mPath + "' not found");
        return;
    }
    // The error text is global, so an earlier failure has to be cleared, or its message could be
    // taken for this font's. It is cleared again at the end, so that later code does not find this
    // one.
    Korvo::ClearLastFatalError();
    Korvo::FontData data;
    if (!data.Load(nullptr, Join(programDir, font.mPath))) {
        std::string message = "font '" + font.mId + "' file '" + font.mPath + "' does not load";
        // The descriptor reader's text: a header naming the file, then what
        // failed on which line and the command; kept on one line.
        std::string why = Korvo::GetLastFatalError();
        const auto header = why.find('\n');
        why = header == std::string::npos ? std::string() : why.substr(header + 1);
        std::string flat;
        for (char c : why) {
            if (c == '\r' || c == '\n') {
                if (!flat.empty() && flat.back() != ' ')
                    flat += ' ';
            } else {
                flat += c;
            }
        }
        if (!Trim(flat).empty())
            message += ": " + Trim(flat);
        report.Error(kManifest, line, message);
    }
    Korvo::ClearLastFatalError();
}

void CheckRecordFiles(const std::string& programDir, const LintManager& manager, Report& report)
{
    using RM = Korvo::ResourceManager;
    for (const RM::ResMap* map : {&manager.mImageMap, &manager.mSoundMap, &manager.mFontMap}) {
        for (const auto& [id, res] : *map) {
            const int line = manager.RecordLine(res.get());
            // mType decides which record class the casts below assume. Fonts go first, because
            // their paths have rules of their own for a leading '!'.
            if (res->mType == RM::ResType_Font) {
                CheckFont(programDir, manager, static_cast<const RM::FontRes&>(*res), line, report);
                continue;
            }
            if (res->mPath.rfind('!', 0) == 0)
                continue;
            if (res->mType == RM::ResType_Image) {
                const auto& image = static_cast<const RM::ImageRes&>(*res);
                // An image may name up to three files, the picture and two for its alpha; the
                // unused ones are empty. Each is checked by itself, so a finding names the exact
                // path that fails.
                for (const std::string* path : {&image.mPath, &image.mAlphaImage, &image.mAlphaGridImage}) {
                    if (path->empty())
                        continue;
                    const std::string problem = ImageProblem(programDir, *path);
                    if (!problem.empty())
                        report.Error(kManifest, line, "image '" + id + "' file '" + *path + "' " + problem);
                }
            } else {
                // The order differs from that of sound descriptions: here ".wav" wins over ".ogg".
                // An ".mp3" is found as well, but DecodeSound has no decoder for it and the
                // finding says so.
                const SoundFile file = FindSound(programDir, res->mPath, {".wav", ".mp3", ".ogg", ".au"});
                if (file.path.empty()) {
                    report.Error(kManifest, line, "sound '" + id + "' file '" + res->mPath + "' not found");
                    continue;
                }
                const std::string problem = DecodeSound(file);
                if (!problem.empty())
                    report.Error(kManifest, line, "sound '" + id + "' file '" + file.rel + "' " + problem);
            }
        }
    }
}

// --- Text keys ------------------------------------------------------------------------------------------

// Data values that are text keys: the key name, in the files below a folder.
struct DataKeyRule {
    // Matched against the first folder below the program folder, and `key` against the part before
    // '='; both comparisons ignore case.
    const char* folder;
    const char* key;
};
// UI description files name their widgets' labels by "Caption"; stage files
// name their levels by "Name".
constexpr DataKeyRule kDataKeyRules[] = {
    {"ui", "Caption"},
    {"stages", "Name"},
};

// Lookups in code: the text table's GetText (the method or the free
// function) with a literal key on the same line. HasText only asks whether
// an optional text is there, so it needs no entry. Keys built at run time
// ("User%d") are not seen.
const std::regex& CodeKeyPattern()
{
    // Capture 1 is the text between the quotes, where a backslash takes the next character with it
    // so that an escaped quote does not end the key. The \b lets "table.GetText(" match but not
    // "MyGetText(". The regex is static because building one is slow and ScanCode uses it for
    // every line.
    static const std::regex pattern(R"re(\bGetText\s*\(\s*"((?:[^"\\]|\\.)*)")re");
    return pattern;
}

void ScanCode(const std::string& dir, const TextTable& keys, Report& report)
{
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string ext = Lower(it->path().extension().string());
        if (it->is_regular_file(error) && (ext == ".cpp" || ext == ".h"))
            files.push_back(it->path());
    }
    if (error) {
        report.Error(dir, 0, "source folder cannot be read");
        return;
    }
    // Directory iteration has no set order; sorting makes the findings come out the same on each
    // run and each machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string text;
        if (!ReadWhole(file.string(), text))
            continue;
        const std::vector<std::string> lines = Lines(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // One line can hold several lookups, and each match is checked. The iterator refers
            // into `line`, which stays in `lines` for as long as the loop runs.
            for (std::sregex_iterator m(line.begin(), line.end(), CodeKeyPattern()), end; m != end; ++m) {
                const std::string key = (*m)[1].str();
                if (!keys.HasText(key))
                    report.Error(file.string(), static_cast<int>(i + 1),
                                 "text key '" + key + "' is not in " + kTextTable);
            }
        }
    }
}

} // namespace

namespace files {
// Returns paths relative to the program folder, sorted. The whole tree is walked even when one
// folder is wanted, because that folder may be spelled in any letter case on disk. An error ends
// the walk without a message, and a missing folder gives an empty list, so callers for whom that
// matters test for it.
std::vector<std::string> FilesUnder(const std::string& programDir, const std::string& folder)
{
    std::vector<std::string> rels;
    std::error_code error;
    const fs::path root(programDir);
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // generic_string uses '/' on every platform, which FirstFolder needs. The relative path is
        // worked out from the names alone, without following links.
        const std::string rel = it->path().lexically_relative(root).generic_string();
        if (folder.empty() || FirstFolder(rel) == Lower(folder))
            rels.push_back(rel);
    }
    std::sort(rels.begin(), rels.end());
    return rels;
}

} // namespace files

// --- Report ---------------------------------------------------------------------------------------------

void Report::Error(const std::string& file, int line, const std::string& message)
{
    mFindings.push_back({file, line, message});
}

void Report::Warn(const std::string& file, int line, const std::string& message)
{
    mWarnings.push_back({file, line, message});
}

void Report::Print(std::ostream& out, const std::string& prefix) const
{
    // By file and line, so that a long report reads like the files do.
    auto print = [&out, &prefix](std::vector<Finding> sorted, const char* what) {
        // The vector is taken by value, so sorting leaves the stored findings as they were. The
        // stable sort keeps findings on the same line in the order in which the checks made them.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Finding& a, const Finding& b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
        for (const Finding& f : sorted) {
            // Names from the data are relative and get the prefix; names that begin with '/', as
            // source files under an absolute code folder do, are printed unchanged.
            const bool relative = !f.file.empty() && f.file.front() != '/';
            out << (relative ? Join(prefix, f.file) : f.file) << ':' << f.line << ": " << what << f.message << '\n';
        }
    };
    print(mFindings, "");
    print(mWarnings, "warning: ");
}

// The id ranges are half open: 0 to 11 belong to "Init", 12 and 13 to "TitleScreen", and 14
// onwards to "Game". Ids are positions in the resource table, so inserting a name near its start
// shifts later ones, and these limits have to move with it.
std::string ExpectedGroupOfId(int id)
{
    if (id < 12)
        return "Init";
    if (id < 14)
        return "TitleScreen";
    return "Game";
}

// --- Checks ---------------------------------------------------------------------------------------------

void CheckTextFile(const std::string& programDir, const std::string& rel, Report& report)
{
    // A file with NUL bytes is no text the game reads (the program itself
    // has no extension either); its head is enough to tell, whatever its size.
    const std::string path = Join(programDir, rel);
    // Comes before ReadWhole so that a large binary file is passed over quietly instead of being
    // reported as unreadable for its size.
    if (HasNulInHead(path))
        return;
    std::string text;
    if (!ReadWhole(path, text)) {
        report.Error(rel, 0, "cannot be read as a text file");
        return;
    }
    // The head showed no more than the first 4096 bytes; a NUL further in also marks the file as
    // binary.
    if (text.find('\0') != std::string::npos)
        return;
    int line = 1;
    bool lineEndReported = false;
    for (std::size_t i = 0; i < text.size() && !lineEndReported; ++i) {
        // A CR is fine only with an LF right after it, so one at the very end of the text counts
        // as lone. The matching test for LF looks one character back, and a proper CR LF passes
        // both.
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
            report.Error(rel, line, "line ends in a lone CR; lines end in CR LF");
            lineEndReported = true;
        } else if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            report.Error(rel, line, "line ends in a lone LF; lines end in CR LF");
            lineEndReported = true;
        }
        if (text[i] == '\n')
            ++line;
    }
    if (!IsKeyValueFile(rel))
        return;
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const std::string trimmed = Trim(l);
        // Blank lines, section headers and lines starting with ';' or '#' are left out, so an '='
        // within a remark is not taken for a key.
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[' || trimmed[0] == '#')
            continue;
        const auto eq = l.find('=');
        // "Key= 5" is reported, while "Key=" with nothing after it is not; the size test keeps the
        // index inside the line.
        if (eq != std::string::npos && eq + 1 < l.size() && (l[eq + 1] == ' ' || l[eq + 1] == '\t'))
            report.Error(rel, static_cast<int>(i + 1),
                         "blank after '=' of key '" + Trim(l.substr(0, eq)) + "'; the value keeps it");
    }
}

void CheckTextFiles(const std::string& programDir, Report& report)
{
    for (const std::string& rel : FilesUnder(programDir, ""))
        if (IsTextFile(rel))
            CheckTextFile(programDir, rel, report);
}

void CheckManifest(const std::string& programDir, const ResourceTable& resources, Report& report)
{
    using RM = Korvo::ResourceManager;
    const std::string manifest = Resolve(programDir, kManifest);
    if (manifest.empty()) {
        report.Error(kManifest, 0, "not found");
        return;
    }
    LintManager manager;
    // After a failed parse the records are incomplete, and going on would report resources as
    // missing that merely come after the error. The parse error is therefore the only finding.
    if (!manager.ParseResourcesFile(manifest)) {
        std::string text;
        int line = 0;
        SplitManagerError(manager.GetErrorText(), text, line);
        report.Error(kManifest, line, text);
        return;
    }

    for (std::size_t id = 0; id < resources.names.size(); ++id) {
        const std::string& name = resources.names[id];
        const std::string group = ExpectedGroupOfId(static_cast<int>(id));
        const int kind = KindOfName(name);
        const RM::BaseRes* found = nullptr;
        // The name is looked for in all three maps and not just in the one its prefix suggests, so
        // a sound declared under an IMAGE_ name is reported as the wrong kind instead of as
        // missing.
        for (const RM::ResMap* map : {&manager.mImageMap, &manager.mSoundMap, &manager.mFontMap}) {
            auto it = map->find(name);
            if (it != map->end())
                found = it->second.get();
        }
        const std::string what = "resource id " + std::to_string(id) + " '" + name + "'";
        if (found == nullptr) {
            // A missing record has no line of its own, so the finding points at the group it
            // belongs in, or at 0 when that group was not read either.
            report.Error(kManifest, manager.GroupLine(group), what + " is missing from group '" + group + "'");
            continue;
        }
        const int line = manager.RecordLine(found);
        if (kind >= 0 && found->mType != kind)
            report.Error(kManifest, line, what + " is " + KindName(found->mType) + ", not " + KindName(kind));
        if (Lower(found->mResGroup) != Lower(group))
            report.Error(kManifest, line, what + " is in group '" + found->mResGroup + "', not '" + group + "'");
    }
    // Needs its own test because ExpectedGroupOfId does not return this group, so the loop over
    // the ids would not notice its absence.
    if (manager.GroupLine("Vostrel") == 0)
        report.Error(kManifest, 1, "the group 'Vostrel' is missing");

    CheckRecordFiles(programDir, manager, report);
}

void CheckSoundDescriptions(const std::string& programDir, Report& report)
{
    const std::vector<std::string> rels = FilesUnder(programDir, kDescrFolder);
    if (rels.empty()) {
        // An empty list also covers a missing folder. Without this finding the loop would have
        // nothing to do and the check would pass.
        report.Error(kDescrFolder, 0, "no sound descriptions");
        return;
    }
    for (const std::string& rel : rels) {
        std::string text;
        if (!ReadWhole(Join(programDir, rel), text)) {
            report.Error(rel, 0, "cannot be read");
            continue;
        }
        Sound::SoundDescr_t descr;
        const bool groupOk = descr.ParseText(text.data(), text.size());
        const std::vector<std::string> lines = Lines(text);
        if (!groupOk) {
            // ParseText gives one answer for both cases, so the line lookup tells them apart: 0
            // means that there is no Group line, another number that its value is not known. The
            // check goes on either way, since the wave can still be tested.
            const int line = LineOfKey(lines, "Group");
            if (line == 0)
                report.Error(rel, 1, "no Group line");
            else
                report.Error(rel, line, "Group is not one of Dialog, Effect, World, Music, Interf");
        }
        if (!descr.HasWaveName() || descr.GetWaveName().empty()) {
            report.Error(rel, 1, "no WaveName line");
            continue;
        }
        // Non-streamed Dialog sounds read the dialog wave storage, which the
        // game never sets: such a description plays nothing.
        if (groupOk && descr.GetGroup() == Sound::kGroupDialog && !descr.HasFlag(Sound::kFlagIsStreamed))
            report.Error(rel, LineOfKey(lines, "Group"),
                         "a Dialog sound that is not streamed plays nothing (no dialog wave storage)");
        // Descriptions load "<wave>.ogg" first, then "<wave>.wav".
        const std::string wave = Join(kWaveFolder, descr.GetWaveName());
        const SoundFile file = FindSound(programDir, wave, {".ogg", ".wav"});
        const int waveLine = LineOfKey(lines, "WaveName");
        if (file.path.empty()) {
            report.Error(rel, waveLine, "wave '" + descr.GetWaveName() + "' not found in " + kWaveFolder);
            continue;
        }
        // Music plays again from its start.
        const std::string problem =
            groupOk && descr.GetGroup() == Sound::kGroupMusic ? LoopJoinProblem(file) : DecodeSound(file);
        if (!problem.empty())
            report.Error(rel, waveLine, "wave file '" + file.rel + "' " + problem);
    }
}

void CheckTextKeys(const std::string& programDir, const std::vector<std::string>& codeDirs, Report& report)
{
    const std::string table = Resolve(programDir, kTextTable);
    if (table.empty()) {
        report.Error(kTextTable, 0, "not found");
        return;
    }
    // The game's own table, read afresh so that no earlier run's keys stay.
    TextTable::Free();
    // The reference is taken after Free, so it belongs to the instance that is loaded next. From
    // here on, each way out frees the table again, so no later check starts with these keys.
    const TextTable& keys = TextTable::Instance();
    if (!TextTable::Instance().Load(table)) {
        report.Error(kTextTable, 1, "does not read as a text table");
        TextTable::Free();
        return;
    }

    for (const std::string& dir : codeDirs)
        ScanCode(dir, keys, report);

    for (const DataKeyRule& rule : kDataKeyRules) {
        for (const std::string& rel : FilesUnder(programDir, rule.folder)) {
            if (!IsKeyValueFile(rel))
                continue;
            std::string text;
            if (!ReadWhole(Join(programDir, rel), text))
                continue;
            const std::vector<std::string> lines = Lines(text);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const auto eq = lines[i].find('=');
                if (eq == std::string::npos || Lower(Trim(lines[i].substr(0, eq))) != Lower(rule.key))
                    continue;
                const std::string key = Trim(lines[i].substr(eq + 1));
                // An empty value names no text and is left alone. The key's name is compared
                // without case, but the text key is passed to HasText as written, apart from
                // blanks at its ends.
                if (!key.empty() && !keys.HasText(key))
                    report.Error(rel, static_cast<int>(i + 1), "text key '" + key + "' is not in " + kTextTable);
            }
        }
    }
    TextTable::Free();
}

void CheckTextFormats(const std::string& programDir, Report& report)
{
    const std::string table = Resolve(programDir, kTextTable);
    if (table.empty())
        return; // the text key check reports the missing table
    TextTable::Free();
    TextTable& texts = TextTable::Instance();
    std::string whole;
    // The file is read twice: the table supplies the texts, and the raw text supplies line numbers
    // for the findings. A table that does not load is already reported by CheckTextKeys, so
    // nothing is added here.
    if (!texts.Load(table) || !ReadWhole(table, whole)) {
        TextTable::Free();
        return;
    }
    const std::vector<std::string> lines = Lines(whole);
    // Wants the key right before '=' with its exact case and returns the first such line. A line
    // written as "Key = text" is not matched and gives 0, so the finding then has no line number.
    auto lineOf = [&lines](const std::string& key) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (Trim(lines[i]).rfind(key + "=", 0) == 0)
                return static_cast<int>(i + 1);
        return 0;
    };
    // Makes a list of conversion letters readable: "ds" becomes "%d %s".
    auto shown = [](const std::string& conversions) {
        std::string text;
        for (char c : conversions)
            text += std::string(text.empty() ? "" : " ") + "%" + c;
        return text.empty() ? std::string("no placeholder") : text;
    };
    for (const TextFormatKey& format : kTextFormatKeys) {
        if (!texts.HasText(format.key))
            continue; // a missing key shows as itself, which holds no placeholder to fill
        const std::string holds = FormatPlaceholders(texts.GetText(format.key));
        // Compared as whole strings, so number, kind and order all count: a text holding "sd" does
        // not fit a format filled with "ds", as the arguments are passed in a fixed order.
        if (holds != format.placeholders)
            report.Error(kTextTable, lineOf(format.key),
                         std::string("text '") + format.key + "' is a format filled with " +
                             shown(format.placeholders) + ", but holds " + shown(holds));
    }
    TextTable::Free();
}

void Run(const Options& options, Report& report)
{
    std::error_code error;
    // Without the folder nearly every check would report its own missing files, so one finding
    // replaces them all.
    if (!fs::is_directory(options.programDir, error)) {
        report.Error(options.programDir, 0, "program folder not found (was the data assembled?)");
        return;
    }
    // The order of the checks hardly shows in the output, because Print sorts by file and line; it
    // decides only between findings on the same line.
    CheckTextFiles(options.programDir, report);
    CheckManifest(options.programDir, options.resources, report);
    CheckSoundDescriptions(options.programDir, report);
    // This check and the next one also get the source folders, since sound names and text keys
    // occur in code as well as in data.
    CheckPlayedSounds(options.programDir, options.codeDirs, report);
    CheckTextKeys(options.programDir, options.codeDirs, report);
    CheckTextFormats(options.programDir, report);
    CheckUiFiles(options.programDir, report);
    CheckMenuPopupFiles(options.programDir, report);
    CheckUiFallbackFont(options.programDir, report);
    CheckLayouts(options.programDir, report);
    CheckLayoutPlay(options.programDir, report, options.playFigures);
    CheckTilesets(options.programDir, report);
    CheckSprites(options.programDir, report);
    CheckMusicList(options.programDir, report);
    CheckStageLists(options.programDir, report);
    CheckMap(options.programDir, report);
    CheckMainMenu(options.programDir, report);
    CheckCharacters(options.programDir, report);
    CheckBackgrounds(options.programDir, report);
    CheckJewels(options.programDir, report);
    CheckClothes(options.programDir, report);
    CheckParticleScenes(options.programDir, report);
    CheckPopupFiles(options.programDir, report);
    CheckStoryFiles(options.programDir, report);
    CheckPuzzles(options.programDir, report);
    CheckGreatTree(options.programDir, report);
    CheckHiddenObjectRooms(options.programDir, report);
    CheckJewelGame(options.programDir, report);
    CheckMemories(options.programDir, report);
    CheckCampaign(options.programDir, report);
}

} // namespace datalint
