// Loading the records of a group, handing the loaded objects out by id, and
// unloading groups again.
#include "framework/resources/ResourceManager.h"

#include "audio/SoundManager.h"
#include "core/SysInfo.h"
#include "framework/app/KorvoAppBase.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/SysFont.h"
#include "graphics/fonts/ImageFont.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Korvo {

namespace {

// Tells whether a record holds its object, judged by the field its type fills: either pointer of
// the shared image, a sound id other than -1, or a font pointer. LoadNextResource uses it to skip
// records and the lookups use it to decide what to hand out. A type outside the three counts as
// not loaded.
bool IsLoaded(const ResourceManager::BaseRes* res)
{
    switch (res->mType) {
    case ResourceManager::ResType_Image: {
        const SharedImageRef& image = static_cast<const ResourceManager::ImageRes*>(res)->mImage;
        return image.mSharedImage != nullptr || image.mUnsharedImage != nullptr;
    }
    case ResourceManager::ResType_Sound:
        return static_cast<const ResourceManager::SoundRes*>(res)->mSoundId != -1;
    case ResourceManager::ResType_Font:
        return static_cast<const ResourceManager::FontRes*>(res)->mFont != nullptr;
    default:
        return false;
    }
}

// A record made in code may carry any grid; loading takes a side below one
// cell as one cell, so nothing divides by zero.
int CellsAlong(int count)
{
    // For example 0 and -3 both become 1, while 4 stays 4.
    return std::max(count, 1);
}

// Cuts the tags at commas, blanks, carriage returns, line feeds and tabs.
std::vector<std::string> SplitTags(const std::string& tags)
{
    // Neighbouring separators yield no empty tags: for "a, b" the comma stores "a", the blank
    // finds an empty piece and stores nothing, and the end of the text stores "b".
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : tags) {
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    // The last tag has no separator after it, so it is stored here.
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

// --- Loading -----------------------------------------------------------------------------------------

void ResourceManager::StartLoadResources(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    mCurResGroup = group;
    // The subscript creates an empty list for a name no record uses, so loading an unknown group
    // ends at once without an error. Map entries stay where they are when others are added, so the
    // pointer survives later manifests that bring new groups.
    mCurResGroupList = &mResGroupMap[group];
    mCurResGroupListItr = mCurResGroupList->begin();
}

// Each call loads at most one record and answers with the result of its DoLoad method, so true
// means one more object is there. Program records and loaded ones are passed over within the same
// call. After an error, calls answer false until StartLoadResources clears it.
bool ResourceManager::LoadNextResource()
{
    if (mHasFailed || mCurResGroupList == nullptr)
        return false;
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        // Moved on first: a record that fails is not tried again by the next call.
        BaseRes* res = *mCurResGroupListItr++;
        if (res->mFromProgram || IsLoaded(res))
            continue;
        switch (res->mType) {
        case ResType_Image:
            return DoLoadImage(static_cast<ImageRes*>(res));
        case ResType_Sound:
            return DoLoadSound(static_cast<SoundRes*>(res));
        case ResType_Font:
            return DoLoadFont(static_cast<FontRes*>(res));
        default:
            break;
        }
    }
    return false;
}

// The loop ends on false both at the end of the group and on a failure, so the error flag has to
// decide afterwards. After a failure the group is not entered in mLoadedGroups, but the records
// loaded before it keep their objects.
bool ResourceManager::LoadResources(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    StartLoadResources(group);
    while (LoadNextResource()) {
    }
    if (mHasFailed)
        return false;
    mLoadedGroups.insert(group);
    return true;
}

// Counts from the type maps and not from the group list, so asking neither creates a group entry
// nor moves the loader's place.
int ResourceManager::GetNumResources(const std::string& group)
{
    int count = 0;
    for (const ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        if (group.empty()) {
            count += static_cast<int>(map->size());
            continue;
        }
        for (const auto& [id, res] : *map)
            if (res->mResGroup == group && !res->mFromProgram)
                ++count;
    }
    return count;
}

// Does nothing here; subclasses may override it. The DoLoad methods call it last and only on
// success, when the record already holds its object. An image that GetImage loads on demand passes
// through it as well.
void ResourceManager::ResourceLoadedHook(BaseRes*) {}

// Fetches the image from the application, adds the alpha files if this call created it, and then
// applies the record's settings to it. The settings go onto the shared image itself, so where two
// records share one, the record loaded later decides its rows and columns.
bool ResourceManager::DoLoadImage(ImageRes* res)
{
    bool isNew = false;
    SharedImageRef ref;
    if (mApp != nullptr) {
        // An image made from an alpha file alone takes the record's colour.
        ImageLib::ScopedAlphaOnlyColor alphaColor(res->mAlphaColor);
        ref = mApp->GetSharedImage(res->mPath, res->mVariant, &isNew);
    }
    MemoryImage* image = ref.GetDDImage();
    if (image == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));

    // A shared image gets its alpha files once, from the record that loaded it.
    if (isNew) {
        // Both helpers overwrite the alpha byte, so when a record names both files the grid wins
        // wherever its cells reach.
        if (!res->mAlphaImage.empty() && !LoadAlphaImage(res, image))
            return false;
        if (!res->mAlphaGridImage.empty() && !LoadAlphaGridImage(res, image))
            return false;
    }

    image->CommitBits();
    // Stored only after the alpha files succeeded, so a record that failed there still counts as
    // not loaded.
    res->mImage = ref;
    image->mPurge = res->mPurgeBits;

    DDImage* ddImage = dynamic_cast<DDImage*>(image);
    if (res->mDDSurface) {
        image->CommitBits();
        // An opaque image on a surface is marked for purging even when the record did not ask for
        // it; one with alpha keeps the record's own choice.
        if (!image->mHasAlpha) {
            if (ddImage != nullptr)
                ddImage->mSurfaceWanted = true;
            image->mPurge = true;
        }
    }

    if (res->mPalletize) {
        if (ddImage != nullptr && ddImage->mSurface != nullptr)
            image->mPalletized = true; // palettised again when the image is rebuilt
        else
            image->Palletize();
    }

    // The flags are added and never cleared here, so those set through another record sharing this
    // image remain.
    if (res->mA4R4G4B4)
        image->mTextureFlags |= 4;
    if (res->mA8R8G8B8)
        image->mTextureFlags |= 8;
    if (res->mMinimizeSubdivisions)
        image->mTextureFlags |= 1;

    if (res->mAnimInfo.mAnimType != AnimNone) {
        // The image owns its animation data, so the old object is freed first. It gets a copy,
        // which leaves the record's own data untouched for a later load.
        delete image->mAnimInfo;
        image->mAnimInfo = new AnimInfo(res->mAnimInfo);
    }

    image->mRows = CellsAlong(res->mRows);
    image->mCols = CellsAlong(res->mCols);

    // Comes last because the alpha and palette steps above work on the bits. It asks the image's
    // flag, not the record's, since the surface branch may have set it.
    if (image->mPurge)
        image->PurgeBits();

    ResourceLoadedHook(res);
    return true;
}

// Replaces the alpha of every pixel with the lowest byte of the matching pixel in the alpha file
// and keeps the colour. A pixel 0xFF102030 with an alpha pixel 0x00808080 becomes 0x80102030. Both
// pictures must have the same size, as one index runs through both.
bool ResourceManager::LoadAlphaImage(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::GetImage(res->mAlphaImage, true);
    if (alpha == nullptr || alpha->mBits == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mAlphaImage.c_str()));
    if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight)
        return Fail(StrFormat("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                              res->mAlphaImage.c_str()));

    uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));
    // Multiplied as size_t because an int would overflow: 50000 by 50000 gives 2500000000, above
    // the int limit of 2147483647.
    const std::size_t count = std::size_t(image->mWidth) * std::size_t(image->mHeight);
    for (std::size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | ((alpha->mBits[i] & 0xFF) << 24);
    image->BitsChanged();
    return true;
}

// Lays one cell-sized alpha picture over every cell of the image's grid, so all cells get the same
// alpha shape.
bool ResourceManager::LoadAlphaGridImage(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> grid = ImageLib::GetImage(res->mAlphaGridImage, true);
    if (grid == nullptr || grid->mBits == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mAlphaGridImage.c_str()));

    const int rows = CellsAlong(res->mRows);
    const int cols = CellsAlong(res->mCols);
    // The division drops the remainder: an image 103 wide with 4 columns has cells of 25, and its
    // last 3 pixel columns keep the alpha they had.
    const int cellWidth = image->mWidth / cols;
    const int cellHeight = image->mHeight / rows;
    // A grid finer than the image has cells of no pixels, which no grid
    // image can match.
    if (grid->mWidth != cellWidth || grid->mHeight != cellHeight || cellWidth < 1 || cellHeight < 1)
        return Fail(StrFormat("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                              res->mAlphaGridImage.c_str()));

    uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));
    const std::size_t width = std::size_t(image->mWidth);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            for (int y = 0; y < cellHeight; ++y) {
                // Start of line y of the cell within the whole image. With an image 100 wide and
                // cells of 25 by 25, row 1, column 2, y 3 gives (25 + 3) * 100 + 50 = 2850.
                uint32_t* dest = bits + (std::size_t(row) * cellHeight + y) * width + std::size_t(col) * cellWidth;
                const uint32_t* src = grid->mBits + std::size_t(y) * cellWidth;
                for (int x = 0; x < cellWidth; ++x)
                    dest[x] = (dest[x] & 0x00FFFFFF) | ((src[x] & 0xFF) << 24);
            }
        }
    }
    image->BitsChanged();
    return true;
}

// Loads the file into a free slot of the sound manager; the slot number becomes the record's sound
// id. The id is stored only after the file loaded, so a failed record stays at -1.
bool ResourceManager::DoLoadSound(SoundRes* res)
{
    SoundManager* sounds = mApp != nullptr ? mApp->mSoundManager : nullptr;
    if (sounds == nullptr)
        return Fail(StrFormat("Failed to load sound: %s", res->mPath.c_str()));
    const int id = sounds->GetFreeSoundId();
    if (id < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSoundAt(static_cast<unsigned int>(id), res->mPath))
        return Fail(StrFormat("Failed to load sound: %s", res->mPath.c_str()));
    // A volume of 0 is a real setting and is applied; only negative values are skipped.
    if (res->mVolume >= 0)
        sounds->SetBaseVolume(static_cast<unsigned int>(id), res->mVolume);
    if (res->mPanning != 0)
        sounds->SetBasePan(static_cast<unsigned int>(id), res->mPanning);
    res->mSoundId = id;
    ResourceLoadedHook(res);
    return true;
}

// Makes the font in one of four ways, tried in this order: a system font, a font drawn from an
// image file, a copy of another record's font, or a font read from the path. The record receives
// its pointers only at the end, so a failure leaves it unloaded.
bool ResourceManager::DoLoadFont(FontRes* res)
{
    // These own the new objects until the record takes them. Locals are destroyed in reverse
    // order, which would free the image before the font, hence the explicit resets in the failure
    // branch below.
    std::unique_ptr<Font> font;
    std::unique_ptr<Image> fontImage;

    if (res->mSysFont) {
        bool bold = res->mBold;
        bool simulateBold = false;
        // On Windows 9x the font is created without bold and asked to simulate it instead.
        if (IsWin9x()) {
            simulateBold = bold;
            bold = false;
        }
        auto sysFont = std::make_unique<SysFont>(res->mPath, res->mSize, bold, res->mItalic, res->mUnderline);
        sysFont->mSimulateBold = simulateBold;
        sysFont->mDrawShadow = res->mShadow;
        font = std::move(sysFont);
    } else if (!res->mImagePath.empty()) {
        fontImage.reset(mApp != nullptr ? mApp->GetImage(res->mImagePath, true) : nullptr);
        if (fontImage == nullptr)
            return Fail(StrFormat("Failed to load image: %s", res->mImagePath.c_str()));
        font = std::make_unique<ImageFont>(fontImage.get(), res->mPath);
    } else if (res->mPath.rfind("!ref:", 0) == 0) {
        // Drops the five characters of the prefix: "!ref:Title" gives "Title". GetFont does not
        // load, so the referenced font has to be loaded before this record's turn comes.
        const std::string refId = res->mPath.substr(5);
        Font* refFont = GetFont(refId);
        if (refFont == nullptr) {
            std::string message = "Ref font not found: ";
            message += refId;
            return Fail(message);
        }
        // A duplicate, because each record owns and deletes its own font.
        font.reset(refFont->Duplicate());
    } else {
        font = std::make_unique<ImageFont>(mApp, res->mPath);
    }

    // System fonts skip this block; a duplicated image font is checked and gets its tags like a
    // new one.
    if (ImageFont* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        if (imageFont->mFontData == nullptr || !imageFont->mFontData->mInitialized) {
            // The font goes before the image it would draw from; neither
            // stays with the record.
            font.reset();
            fontImage.reset();
            return Fail(StrFormat("Failed to load font: %s", res->mPath.c_str()));
        }
        if (!res->mTags.empty()) {
            for (const std::string& tag : SplitTags(res->mTags))
                imageFont->AddTag(tag);
            // Runs once, after the last tag was added.
            imageFont->Prepare();
        }
    }

    res->mImage = fontImage.release();
    res->mFont = font.release();
    ResourceLoadedHook(res);
    return true;
}

// --- Lookup ------------------------------------------------------------------------------------------

SharedImageRef ResourceManager::GetImageThrow(const std::string& id)
{
    auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        ImageRes* res = static_cast<ImageRes*>(it->second.get());
        if (IsLoaded(res))
            return res->mImage;
        if (mAllowMissingProgramResources && res->mFromProgram)
            return SharedImageRef();
    }
    // Reached for an unknown id and for a record that is not loaded. Recording the error also
    // stops LoadNextResource until the next StartLoadResources. If an earlier error is still
    // recorded, the exception carries that text instead of this one.
    Fail(StrFormat("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

// Answers -1 instead of throwing only for a program record while mAllowMissingProgramResources is
// set, so callers using that setting must expect it.
int ResourceManager::GetSoundThrow(const std::string& id)
{
    auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        SoundRes* res = static_cast<SoundRes*>(it->second.get());
        if (IsLoaded(res))
            return res->mSoundId;
        if (mAllowMissingProgramResources && res->mFromProgram)
            return -1;
    }
    Fail(StrFormat("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

// The pointer still belongs to the record and must not be deleted by the caller. It is null only
// for a program record while missing ones are allowed.
Font* ResourceManager::GetFontThrow(const std::string& id)
{
    auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        FontRes* res = static_cast<FontRes*>(it->second.get());
        if (IsLoaded(res))
            return res->mFont;
        if (mAllowMissingProgramResources && res->mFromProgram)
            return nullptr;
    }
    Fail(StrFormat("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

// An unknown id gives an empty reference and records no error, but a failed load does record one.
// The loader's place in its group is not touched; it later passes over the image as already
// loaded.
SharedImageRef ResourceManager::GetImage(const std::string& id)
{
    auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return SharedImageRef();
    ImageRes* res = static_cast<ImageRes*>(it->second.get());
    if (IsLoaded(res))
        return res->mImage;
    if (!res->mFromProgram && DoLoadImage(res))
        return res->mImage;
    return SharedImageRef();
}

Font* ResourceManager::GetFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    if (it == mFontMap.end())
        return nullptr;
    return static_cast<FontRes*>(it->second.get())->mFont;
}

// --- Unloading ---------------------------------------------------------------------------------------

void ResourceManager::DeleteMap(ResMap& resMap, const std::string& group)
{
    // Calls DeleteResource on records whether or not they are loaded and removes none from the
    // map, so the group can be loaded again.
    for (auto& [id, res] : resMap)
        if (group.empty() || res->mResGroup == group)
            res->DeleteResource();
}

int ResourceManager::DeleteResources(const std::string& group)
{
    DeleteMap(mImageMap, group);
    DeleteMap(mSoundMap, group);
    DeleteMap(mFontMap, group);
    return static_cast<int>(mLoadedGroups.erase(group));
}

} // namespace Korvo
