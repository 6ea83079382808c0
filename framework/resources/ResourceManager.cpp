// The manager's state, its error recorder and the manifest reader.
#include "framework/resources/ResourceManager.h"

#include "audio/SoundManager.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "core/XMLParser.h"
#include "framework/app/KorvoAppBase.h"
#include "graphics/Font.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Korvo {

namespace {

// The pointer leads into the record's own map, so it is good only until mXMLAttributes is changed.
// Null means absent; an attribute written with an empty value still gives a pointer.
const std::u16string* FindAttribute(const ResourceManager::BaseRes* res, const char16_t* name)
{
    auto it = res->mXMLAttributes.find(name);
    return it != res->mXMLAttributes.end() ? &it->second : nullptr;
}

// Presence alone counts, whatever the value: nopal="false" switches the option on just as nopal=""
// does.
bool HasAttribute(const ResourceManager::BaseRes* res, const char16_t* name)
{
    return FindAttribute(res, name) != nullptr;
}

bool IsSpace(char c)
{
    // isspace is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Leading white space, an optional sign, then the decimal digits up to the
// first other character; no digits read as 0. Values beyond an int stop at
// its limits rather than wrapping.
int ReadDecimal(const std::string& text) { return numbers::LeadingInt(text); }

// Cut at every ',' and each piece read as above: "" gives one 0 and a
// trailing comma adds a 0.
std::vector<int> ReadDecimalList(const std::string& text)
{
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // After a trailing comma start equals text.size(), which substr accepts and answers with
        // an empty piece. So "10,20," is read as 10, 20 and 0.
        values.push_back(ReadDecimal(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                   : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// A hexadecimal number as "%x" reads it: white space, a sign, "0x", digits.
// False without a digit (the caller's value stays). Longer numbers keep
// their last eight digits.
bool ReadHex(const std::string& text, uint32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The "0x" is skipped only when a hex digit follows it. In "0xZ" the 0 itself is then read as
    // the number and the scan stops at the x, giving 0 and true.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    if (i >= text.size() || HexDigitValue(text[i]) < 0)
        return false;
    uint32_t value = 0;
    // Each digit shifts the earlier ones up by four bits and the top ones fall out: "123456789"
    // ends as 0x23456789.
    for (; i < text.size() && HexDigitValue(text[i]) >= 0; ++i)
        value = (value << 4) | uint32_t(HexDigitValue(text[i]));
    // The negation wraps in unsigned arithmetic, so "-1" gives 0xFFFFFFFF.
    out = negative ? uint32_t(0) - value : value;
    return true;
}

// A decimal integer as "%d" reads it; false without a digit.
bool ReadInt(const std::string& text, int& out)
{
    numbers::NumberScanner scanner(text);
    return scanner.ReadInt(out) != numbers::NumberStatus::NoNumber;
}

// A floating-point number as "%lf" reads it; false without one.
bool ReadDouble(const std::string& text, double& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod leaves end at start when it converted nothing, which tells text without a number from
    // a written 0.
    if (end == start)
        return false;
    out = value;
    return true;
}

// Whether the animation's total time, as AnimInfo::Compute will sum it,
// stays within an int: the frames it will have, each with its own delay or
// the frame delay.
bool AnimationTimeFits(const AnimInfo& anim, int numCels, int beginDelay, int endDelay)
{
    // The sums are done in 64 bits, because the products and totals tested here may be just the
    // ones that do not fit an int.
    const int64_t cels = std::max(numCels, 1);
    int64_t frames = cels;
    // Ping-pong over 5 cells has 2 * 5 - 2 = 8 frames and ignores the frame map. A single cell
    // would come out as 0 frames, so it takes the other counts instead.
    if (anim.mAnimType == AnimPingPong && cels > 1)
        frames = 2 * cels - 2;
    else if (!anim.mFrameMap.empty())
        frames = static_cast<int64_t>(anim.mFrameMap.size());
    const int64_t frameDelay = std::max(anim.mFrameDelay, 1);

    // With no delays of their own all frames last equally long, and one product replaces the loop.
    if (anim.mPerFrameDelay.empty() && beginDelay <= 0 && endDelay <= 0)
        return frames * frameDelay <= INT_MAX;

    int64_t total = 0;
    // Example: 3 frames, frame delay 100, per-frame list {50}, end delay 200. Frame 0 takes 50,
    // frame 1 has no entry and falls back to 100, frame 2 takes 200: 350 in all. The end delay is
    // applied after the begin delay, so it wins when there is a single frame.
    for (int64_t i = 0; i < frames; ++i) {
        int64_t delay = i < static_cast<int64_t>(anim.mPerFrameDelay.size()) ? anim.mPerFrameDelay[i] : 0;
        if (i == 0 && beginDelay > 0)
            delay = beginDelay;
        if (i == frames - 1 && endDelay > 0)
            delay = endDelay;
        total += delay < 1 ? frameDelay : delay;
        if (total > INT_MAX)
            return false;
    }
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // With a start position of 0, rfind can match only at the very beginning and does not search
    // the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// --- Records ---------------------------------------------------------------------------------------

void ResourceManager::ImageRes::DeleteResource()
{
    mImage.Release();
}

// The sound manager may be absent by the time a record is deleted, so it is checked before use.
// Setting the id to -1 makes a second call release nothing.
void ResourceManager::SoundRes::DeleteResource()
{
    if (mSoundId >= 0 && gKorvoAppBase != nullptr && gKorvoAppBase->mSoundManager != nullptr)
        gKorvoAppBase->mSoundManager->ReleaseSound(static_cast<unsigned int>(mSoundId));
    mSoundId = -1;
}

// The manager's destructor calls DeleteResource and then destroys the record, so the clean-up runs
// twice. That works because DeleteResource sets both pointers to null and deleting null does
// nothing.
ResourceManager::FontRes::~FontRes()
{
    FontRes::DeleteResource();
}

void ResourceManager::FontRes::DeleteResource()
{
    // The font may draw from the image: it goes first.
    delete mFont;
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

// --- The manager -----------------------------------------------------------------------------------

ResourceManager::ResourceManager(KorvoAppBase* app) : mApp(app) {}

// Each record lets go of its resource before the map that owns it is cleared. The group lists hold
// plain pointers to those records, which dangle from then on, so nothing may read the lists
// between the two steps.
ResourceManager::~ResourceManager()
{
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& [id, res] : *map)
            res->DeleteResource();
        map->clear();
    }
    mCurResGroupList = nullptr;
    mParseResGroupList = nullptr;
    mResGroupMap.clear();
}

bool ResourceManager::Fail(const std::string& message)
{
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = message;
    if (mXMLParser != nullptr) {
        const int line = mXMLParser->GetCurrentLineNum();
        if (line > 0) {
            mError += " on Line ";
            mError += std::to_string(line);
        }
        const std::string file = mXMLParser->GetFileName();
        if (!file.empty()) {
            mError += " in File '";
            mError += file;
            mError += "'";
        }
    }
    return false;
}

// --- Reading a manifest --------------------------------------------------------------------------

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    // Each manifest gets a fresh parser, but mHasFailed is not cleared: after an earlier failure
    // this method answers false even when the new file reads well.
    mXMLParser = std::make_unique<XMLParser>();
    // Comments come as elements: none may stand inside a resource element.
    mXMLParser->mAllowComments = true;

    if (!mXMLParser->OpenFile(fileName)) {
        std::string message = "Resource file not found: ";
        message += fileName;
        Fail(message);
    } else {
        XMLElement element;
        bool foundRoot = false;
        // Anything before the first start element is passed over, and that element must be the
        // root. A file with no start element leaves foundRoot false.
        while (!mXMLParser->HasFailed()) {
            if (!mXMLParser->NextElement(&element))
                break;
            if (element.mType == XMLElement::TYPE_START) {
                foundRoot = element.mValue == u"ResourceManifest";
                break;
            }
        }
        if (mXMLParser->HasFailed())
            Fail(WStringToString(mXMLParser->GetErrorText()));
        else if (!foundRoot)
            Fail("Expecting ResourceManifest tag");
        else
            DoParseResources();
    }

    // The section readers answer false or just stop when the parser fails, without recording why;
    // its error is picked up here. This has to come before the parser is freed, because Fail asks
    // it for the line and file. If an error is already recorded, Fail keeps that one.
    if (mXMLParser->HasFailed())
        Fail(WStringToString(mXMLParser->GetErrorText()));
    mXMLParser.reset();
    mParseResGroupList = nullptr;
    return !mHasFailed;
}

// Runs after the root's start tag. ParseResources consumes each section up to its end tag, so the
// next element here is another section or the root's own end, which matches neither branch. True
// also comes back when the parser broke off; the caller checks for that.
bool ResourceManager::DoParseResources()
{
    if (mXMLParser->HasFailed())
        return false;
    XMLElement element;
    while (mXMLParser->NextElement(&element)) {
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue != u"Resources") {
                std::string message = "Invalid Section '";
                message += WStringToString(element.mValue);
                message += "'";
                return Fail(message);
            }
            auto id = element.mAttributes.find(u"id");
            mCurResGroup = id != element.mAttributes.end() ? WStringToString(id->second) : std::string();
            // The list is created the first time an id is met, so two Resources sections with the
            // same id add to one group.
            mParseResGroupList = &mResGroupMap[mCurResGroup];
            if (mCurResGroup.empty())
                return Fail("No id specified.");
            if (!ParseResources())
                return false;
        } else if (element.mType == XMLElement::TYPE_TEXT) {
            std::string message = "Element Not Expected '";
            message += WStringToString(element.mValue);
            message += "'";
            return Fail(message);
        }
    }
    return true;
}

// Reads one section up to its end tag. Every resource element takes its own end tag with it, so an
// end seen at the top of the loop can only be the section's. Element types other than start, text
// and end are skipped there.
bool ResourceManager::ParseResources()
{
    XMLElement element;
    if (!mXMLParser->NextElement(&element))
        return false;
    for (;;) {
        if (element.mType == XMLElement::TYPE_START) {
            bool ok;
            if (element.mValue == u"Image")
                ok = ParseImageResource(&element);
            else if (element.mValue == u"Sound")
                ok = ParseSoundResource(&element);
            else if (element.mValue == u"Font")
                ok = ParseFontResource(&element);
            else if (element.mValue == u"SetDefaults")
                ok = ParseSetDefaults(&element);
            else {
                std::string message = "Invalid Section '";
                message += WStringToString(element.mValue);
                message += "'";
                return Fail(message);
            }
            if (!ok)
                return false;
            if (!mXMLParser->NextElement(&element))
                return false;
            // A resource element must be empty: whatever stands between its start and its end is
            // refused.
            if (element.mType != XMLElement::TYPE_END)
                return Fail("Unexpected element found.");
        } else if (element.mType == XMLElement::TYPE_TEXT) {
            std::string message = "Element Not Expected '";
            message += WStringToString(element.mValue);
            message += "'";
            return Fail(message);
        } else if (element.mType == XMLElement::TYPE_END) {
            return true;
        }
        if (!mXMLParser->NextElement(&element))
            return false;
    }
}

// On true the map owns res; on false the caller still does. All common fields are filled before
// the id is tested for a duplicate, because RegisterRecord copies them from the rejected record.
bool ResourceManager::ParseCommonResource(XMLElement* element, BaseRes* res, ResMap& resMap)
{
    mHadAlreadyDefinedError = false;

    auto pathAttr = element->mAttributes.find(u"path");
    if (pathAttr == element->mAttributes.end() || pathAttr->second.empty())
        return Fail("No path specified.");

    // The attributes as written: the reader's mark of a self-closing tag is
    // none of them.
    res->mXMLAttributes.clear();
    for (const std::u16string& name : element->mAttributeOrder) {
        auto it = element->mAttributes.find(name);
        if (it != element->mAttributes.end())
            res->mXMLAttributes[name] = it->second;
    }
    res->mFromProgram = false;

    const std::string path = WStringToString(pathAttr->second);
    // A path starting with '!' is a marker and not a file, so the default directory is not put
    // before it. Otherwise "ball" under the default "images/" becomes "images/ball".
    if (!path.empty() && path[0] == '!') {
        res->mPath = path;
        res->mFromProgram = path == "!program";
    } else {
        res->mPath = mDefaultPath + path;
    }

    auto idAttr = element->mAttributes.find(u"id");
    if (idAttr != element->mAttributes.end())
        res->mId = mDefaultIdPrefix + WStringToString(idAttr->second);
    else
        res->mId = mDefaultIdPrefix + GetFileName(res->mPath, true);
    res->mResGroup = mCurResGroup;

    // try_emplace adds a slot only for a new id and leaves a record already there untouched, so
    // one look-up both tests and reserves.
    auto [slot, inserted] = resMap.try_emplace(res->mId);
    if (!inserted) {
        mHadAlreadyDefinedError = true;
        return Fail("Resource already defined.");
    }
    slot->second.reset(res);
    if (mParseResGroupList != nullptr)
        mParseResGroupList->push_back(res);
    return true;
}

// Returns the record whose attributes are to be read next: the new one, or the one already
// registered when redefinitions are allowed. Null means the error stands, and the unique_ptr then
// frees the new record.
ResourceManager::BaseRes* ResourceManager::RegisterRecord(XMLElement* element, std::unique_ptr<BaseRes> res,
                                                          ResMap& resMap)
{
    // Taken before parsing, since afterwards a failure from earlier could not be told from the
    // duplicate's own.
    const bool failedBefore = mHasFailed;
    BaseRes* fresh = res.get();
    if (ParseCommonResource(element, fresh, resMap)) {
        res.release(); // the map owns it now
        return fresh;
    }
    if (!(mHadAlreadyDefinedError && mAllowAlreadyDefinedResources))
        return nullptr;

    // A redefinition replaces the path and the attributes of the record
    // already registered, which keeps its group and its place in the list.
    // Only the error of this redefinition is forgotten, never an earlier one.
    if (!failedBefore) {
        mError.clear();
        mHasFailed = false;
    }
    // The look-up must succeed: the duplicate error arises only when this id is in the map. Values
    // are copied because the new record dies on return.
    BaseRes* existing = resMap.find(fresh->mId)->second.get();
    existing->mPath = fresh->mPath;
    existing->mXMLAttributes = fresh->mXMLAttributes;
    existing->mFromProgram = fresh->mFromProgram;
    return existing;
}

bool ResourceManager::ParseImageResource(XMLElement* element)
{
    BaseRes* res = RegisterRecord(element, std::make_unique<ImageRes>(), mImageMap);
    // The cast holds because mImageMap is given ImageRes records here; the sound and font readers
    // pair their maps and types likewise.
    return res != nullptr && ReadImageAttributes(static_cast<ImageRes*>(res));
}

bool ResourceManager::ParseSoundResource(XMLElement* element)
{
    BaseRes* res = RegisterRecord(element, std::make_unique<SoundRes>(), mSoundMap);
    if (res == nullptr)
        return false;
    ReadSoundAttributes(static_cast<SoundRes*>(res));
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement* element)
{
    BaseRes* res = RegisterRecord(element, std::make_unique<FontRes>(), mFontMap);
    return res != nullptr && ReadFontAttributes(static_cast<FontRes*>(res));
}

// Most options are only ever switched on or overwritten here, so for a redefined record those that
// its new element leaves out keep their earlier values.
bool ResourceManager::ReadImageAttributes(ImageRes* res)
{
    // Dereferences the look-up without a test, so it may be called only after HasAttribute has
    // confirmed the name.
    auto text = [res](const char16_t* name) { return WStringToString(*FindAttribute(res, name)); };

    if (HasAttribute(res, u"nopal"))
        res->mPalletize = false;
    if (HasAttribute(res, u"a4r4g4b4"))
        res->mA4R4G4B4 = true;
    if (HasAttribute(res, u"a8r8g8b8"))
        res->mA8R8G8B8 = true;
    if (HasAttribute(res, u"ddsurface"))
        res->mDDSurface = true;
    if (HasAttribute(res, u"nobits"))
        res->mPurgeBits = true;
    // Without an app the image counts as 2D, so "nobits2d" applies and "nobits3d" does not.
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    if (HasAttribute(res, u"nobits3d") && is3D)
        res->mPurgeBits = true;
    if (HasAttribute(res, u"nobits2d") && !is3D)
        res->mPurgeBits = true;
    if (HasAttribute(res, u"minsubdivide"))
        res->mMinimizeSubdivisions = true;
    if (HasAttribute(res, u"alphaimage"))
        res->mAlphaImage = mDefaultPath + text(u"alphaimage");
    // Text without a hex digit leaves mAlphaColor as it was.
    if (HasAttribute(res, u"alphacolor"))
        ReadHex(text(u"alphacolor"), res->mAlphaColor);
    if (HasAttribute(res, u"variant"))
        res->mVariant = text(u"variant");
    if (HasAttribute(res, u"alphagrid"))
        res->mAlphaGridImage = mDefaultPath + text(u"alphagrid");
    if (HasAttribute(res, u"rows"))
        res->mRows = ReadDecimal(text(u"rows"));
    if (HasAttribute(res, u"cols"))
        res->mCols = ReadDecimal(text(u"cols"));
    // Loading divides the image into this grid and the animation has a frame
    // per cell along the longer side: a grid without cells is no grid.
    if (res->mRows < 1 || res->mCols < 1 || res->mRows > kMaxCellsPerSide || res->mCols > kMaxCellsPerSide) {
        // The record stays registered after the failure, so it is given a usable grid of one cell.
        // Text without digits, such as rows="x", reads as 0 and ends up here too.
        res->mRows = 1;
        res->mCols = 1;
        return Fail("Invalid rows or cols.");
    }

    int animType = AnimNone;
    if (HasAttribute(res, u"anim")) {
        const std::string name = StringToLower(text(u"anim"));
        if (name == "none")
            animType = AnimNone;
        else if (name == "once")
            animType = AnimOnce;
        else if (name == "loop")
            animType = AnimLoop;
        else if (name == "pingpong")
            animType = AnimPingPong;
        else
            return Fail("Invalid animation type.");
    }
    res->mAnimInfo.mAnimType = animType;
    // The delays and the frame map are read only for an animated image; without "anim" they have
    // no effect.
    if (animType == AnimNone)
        return true;

    // The longer side gives the cell count: 1 row and 8 columns make 8 cells, and so do 4 rows and
    // 8 columns.
    const int numCels = std::max(res->mRows, res->mCols);
    int beginDelay = 0;
    int endDelay = 0;
    if (HasAttribute(res, u"framedelay"))
        res->mAnimInfo.mFrameDelay = ReadDecimal(text(u"framedelay"));
    if (HasAttribute(res, u"begindelay"))
        beginDelay = ReadDecimal(text(u"begindelay"));
    if (HasAttribute(res, u"enddelay"))
        endDelay = ReadDecimal(text(u"enddelay"));
    // An empty piece reads as 0, which the time check counts as the frame delay: "50,,80" with a
    // frame delay of 100 comes to 230 for three frames.
    if (HasAttribute(res, u"perframedelay"))
        res->mAnimInfo.mPerFrameDelay = ReadDecimalList(text(u"perframedelay"));
    if (HasAttribute(res, u"framemap"))
        res->mAnimInfo.mFrameMap = ReadDecimalList(text(u"framemap"));
    // The total time is an int; delays that would overflow it are refused
    // before they are summed.
    if (!AnimationTimeFits(res->mAnimInfo, numCels, beginDelay, endDelay)) {
        // Delays already stored are dropped as well, so that the refused values do not remain in
        // the record.
        res->mAnimInfo = AnimInfo();
        return Fail("Animation too long.");
    }
    res->mAnimInfo.Compute(numCels, beginDelay, endDelay);
    return true;
}

void ResourceManager::ReadSoundAttributes(SoundRes* res)
{
    // ReadDouble writes only on success, so a volume without a number keeps the record's value.
    if (const std::u16string* volume = FindAttribute(res, u"volume"))
        ReadDouble(WStringToString(*volume), res->mVolume);
    if (const std::u16string* pan = FindAttribute(res, u"pan"))
        ReadInt(WStringToString(*pan), res->mPanning);
}

bool ResourceManager::ReadFontAttributes(FontRes* res)
{
    if (const std::u16string* image = FindAttribute(res, u"image"))
        res->mImagePath = WStringToString(*image);
    if (const std::u16string* tags = FindAttribute(res, u"tags"))
        res->mTags = WStringToString(*tags);

    if (!StartsWith(res->mPath, "!sys:")) {
        res->mSysFont = false;
        return true;
    }
    res->mSysFont = true;
    // Drops the five characters of "!sys:", leaving the bare font name: "!sys:Serif" becomes
    // "Serif". The default directory was never added, as the path began with '!'.
    res->mPath = res->mPath.substr(5);
    const std::u16string* size = FindAttribute(res, u"size");
    res->mSize = size != nullptr ? ReadDecimal(WStringToString(*size)) : 0;
    // A missing size, one without digits, zero and negative sizes are all refused here.
    if (res->mSize < 1)
        return Fail("SysFont needs point size");
    // These four are assigned either way, so a redefinition that leaves out "bold" makes the font
    // plain again.
    res->mBold = HasAttribute(res, u"bold");
    res->mItalic = HasAttribute(res, u"italic");
    res->mShadow = HasAttribute(res, u"shadow");
    res->mUnderline = HasAttribute(res, u"underline");
    return true;
}

// Both lengths are checked before either default changes, so a refused element alters nothing. The
// defaults apply to the elements that follow, later sections included, until another SetDefaults
// replaces them.
bool ResourceManager::ParseSetDefaults(XMLElement* element)
{
    auto path = element->mAttributes.find(u"path");
    auto prefix = element->mAttributes.find(u"idprefix");
    if ((path != element->mAttributes.end() && path->second.size() > kMaxDefaultLength) ||
        (prefix != element->mAttributes.end() && prefix->second.size() > kMaxDefaultLength))
        return Fail("SetDefaults value too long.");
    // A trailing slash is removed and one is added, so "images" and "images/" both give "images/"
    // and a file name can be appended directly.
    if (path != element->mAttributes.end())
        mDefaultPath = RemoveTrailingSlash(WStringToString(path->second)) + "/";
    if (prefix != element->mAttributes.end())
        mDefaultIdPrefix = RemoveTrailingSlash(WStringToString(prefix->second));
    return true;
}

} // namespace Korvo
